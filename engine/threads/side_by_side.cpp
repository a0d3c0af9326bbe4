#include "engine/threads/side_by_side.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include <vips/vips8>

namespace quillmere {

void for_each_side_by_side(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> first_failure = count;
    const auto lower_first_failure = [&](std::size_t failed) {
        std::size_t seen = first_failure;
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
        std::thread other([&] {
            lane();
            // The image library keeps buffers per thread; hand them back.
            vips_thread_shutdown();
        });
        lane();
        other.join();
    } else {
        lane();
    }
    if (first_failure < count)
        std::rethrow_exception(failures[first_failure]);
}

}  // namespace quillmere
