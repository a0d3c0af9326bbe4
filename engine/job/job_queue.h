#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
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

// Raised by the front end, read by the worker while it plans and checks, and
// before each folder and each grid.
using CancelFlag = std::atomic<bool>;

// What a step throws when a raised cancel flag stops it half-way and what it
// did so far proves nothing (a check cut short): the job ends cancelled.
class JobCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled by user."; }
};

// Throws JobCancelled once `cancel` (which may be null) is raised.
inline void throw_if_cancelled(const CancelFlag* cancel)
{
    if (cancel && cancel->load())
        throw JobCancelled();
}

}  // namespace quillmere
