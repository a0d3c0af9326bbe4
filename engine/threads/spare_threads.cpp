#include "engine/threads/spare_threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quillmere {

namespace {

// One thread of the stock and the task handed to it.
struct SpareThread {
    std::function<void()> task;  // guarded by the stock's mutex; empty while idle
    std::condition_variable handed;
};

class Stock {
public:
    void run(std::function<void()> task)
    {
        std::unique_lock lock(mutex_);
        if (!idle_.empty()) {
            SpareThread* thread = idle_.back();
            idle_.pop_back();
            thread->task = std::move(task);
            thread->handed.notify_one();
            return;
        }
        ++started_;
        // Each thread owns its record; the stock only lends it out.
        std::thread([this, first = std::move(task)]() mutable { serve(std::move(first)); }).detach();
    }

    int started()
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }

    int idle()
    {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(idle_.size());
    }

private:
    void serve(std::function<void()> task)
    {
        SpareThread self;
        for (;;) {
            task();
            task = {};
            std::unique_lock lock(mutex_);
            idle_.push_back(&self);
            self.handed.wait(lock, [&] { return static_cast<bool>(self.task); });
            task = std::move(self.task);
            self.task = {};
        }
    }

    std::mutex mutex_;
    std::vector<SpareThread*> idle_;
    int started_ = 0;
};

// Never destroyed: its threads wait on it until the process ends.
Stock& stock()
{
    static Stock* const stock = new Stock;
    return *stock;
}

}  // namespace

void run_on_spare_thread(std::function<void()> task) { stock().run(std::move(task)); }

int spare_threads_started() { return stock().started(); }

int spare_threads_idle() { return stock().idle(); }

}  // namespace quillmere
