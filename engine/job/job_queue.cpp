/*
 * Hands messages between threads through one deque guarded by a mutex; a condition variable wakes
 * a taker that waits.
 */
#include "engine/job/job_queue.h"

namespace quillmere {

void JobQueue::put(JobMessage message)
{
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }
    arrived_.notify_one();
}

std::optional<JobMessage> JobQueue::try_take()
{
    std::lock_guard lock(mutex_);
    if (messages_.empty())
        return std::nullopt;
    JobMessage message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

std::optional<JobMessage> JobQueue::take_for(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate is tested under the lock, so a spurious wakeup, or a message another taker got
    // first, never leads to front() on an empty deque.
    if (!arrived_.wait_for(lock, timeout, [this] { return !messages_.empty(); }))
        return std::nullopt;
    JobMessage message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

}  // namespace quillmere
