#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "engine/job/job_message.h"

namespace quillmere {

// Unbounded first-in-first-out channel from the worker to the front end.
// put() never blocks and never fails; any thread may take.
class JobQueue {
public:
    void put(JobMessage message);

    // The oldest message, or nothing when the queue is empty. Never waits.
    std::optional<JobMessage> try_take();

    // Like try_take(), but waits up to `timeout` for a message to arrive.
    std::optional<JobMessage> take_for(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<JobMessage> messages_;
};

// Raised by the front end, read by the worker before each folder and each grid.
using CancelFlag = std::atomic<bool>;

}  // namespace quillmere
