/*
 * Runs two lanes that draw indices from one shared counter. Failures are kept per index, and
 * first_failure, which starts at `count` and only falls, both stops later indices and picks the
 * failure to rethrow.
 */
#include "engine/threads/side_by_side.h"

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <vector>

#include "engine/threads/spare_threads.h"

namespace quillmere {

void for_each_side_by_side(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> first_failure = count;
    const auto lower_first_failure = [&](std::size_t failed) {
        std::size_t seen = first_failure;
        // A failed exchange reloads `seen`: with 5 stored, 3 replaces it and 7 leaves it.
        while (failed < seen && !first_failure.compare_exchange_weak(seen, failed)) {
        }
    };
    const auto lane = [&] {
        for (std::size_t i; (i = next++) < count && i < first_failure;) {
            try {
                work(i);
            } catch (...) {
                failures[i] = std::current_exception();
                lower_first_failure(i);
            }
        }
    };
    if (count > 1) {
        // The other lane holds its promise, so it outlives the set_value() that wakes this one.
        const auto other_done = std::make_shared<std::promise<void>>();
        const std::future<void> other = other_done->get_future();
        // `lane` is held by reference, so this function must not return before the other lane has
        // ended.
        run_on_spare_thread([&lane, other_done] {
            lane();
            other_done->set_value();
        });
        lane();
        other.wait();
    } else {
        lane();
    }
    if (first_failure < count)
        std::rethrow_exception(failures[first_failure]);
}

}  // namespace quillmere
