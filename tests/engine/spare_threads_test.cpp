#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/threads/spare_threads.h"
#include "engine/worker/grid_worker.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Runs `task` on a spare thread and gives the future of its end.
std::future<void> on_spare_thread(std::function<void()> task)
{
    const auto ended = std::make_shared<std::promise<void>>();
    std::future<void> future = ended->get_future();
    run_on_spare_thread([task = std::move(task), ended] {
        task();
        ended->set_value();
    });
    return future;
}

TEST(SpareThreads, ATaskThatWaitsForAnotherNeverLocksUpAndEndedThreadsServeAgain)
{
    std::promise<void> second_ran;
    std::future<void> first = on_spare_thread([&] {
        // The second task is handed out while the first waits for it.
        on_spare_thread([&] { second_ran.set_value(); }).wait();
    });
    ASSERT_EQ(first.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    second_ran.get_future().get();

    // Once the threads are idle again, every later task is served by one of
    // them: none starts a thread of its own.
    const auto all_idle = [] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (spare_threads_idle() < spare_threads_started() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return spare_threads_idle() == spare_threads_started();
    };
    ASSERT_TRUE(all_idle());
    const int started = spare_threads_started();
    for (int task = 0; task < 20; ++task) {
        on_spare_thread([] {}).wait();
        ASSERT_TRUE(all_idle());
    }
    EXPECT_EQ(spare_threads_started(), started);
}

TEST(SpareThreads, AJobStartsItsThreadsOnceNotForEveryGridOrPhoto)
{
    TempDir dir;
    write_images(dir / "few", 4, 64);
    write_images(dir / "many", 48, 64);
    JobParams params;
    params.output_path = (dir / "out").string();
    params.images_per_grid = 2;
    params.total_w = 64;
    params.total_h = 128;

    params.input_path = (dir / "few").string();
    run_job_lines(params);
    const int after_two_grids = spare_threads_started();
    params.input_path = (dir / "many").string();
    const std::vector<std::string> lines = run_job_lines(params);
    EXPECT_EQ(lines.back(), "done: 24/24");
    // A grid asks for four threads (the grid made ahead, the second lane,
    // a decoder for each photo). A thread that has just ended its task may
    // not be idle yet when the next is handed out, so a few more can start,
    // but never one for every grid.
    EXPECT_LE(spare_threads_started() - after_two_grids, 6);
}

}  // namespace
