#include "engine/threads/grid_pipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include "engine/threads/spare_threads.h"

namespace quillmere {

// The grid being made ahead, handed over under a lock: the maker moves its
// grid or its failure in and keeps nothing of it, so whatever the grid or
// the failure holds is let go of by the taker alone.
struct GridPipeline::Ahead {
    std::mutex mutex;
    std::condition_variable made;
    bool done = false;                 // guarded by mutex
    std::optional<vips::VImage> grid;  // guarded by mutex
    std::exception_ptr failure;        // guarded by mutex

    // Waits until the grid is made; the lock is held on return.
    std::unique_lock<std::mutex> finished()
    {
        std::unique_lock lock(mutex);
        made.wait(lock, [this] { return done; });
        return lock;
    }
};

GridPipeline::GridPipeline(NextTask next_task, MakeGrid make, bool look_ahead)
    : next_task_(std::move(next_task)), make_(std::move(make)), look_ahead_(look_ahead)
{
}

GridPipeline::~GridPipeline() { stop(); }

void GridPipeline::stop()
{
    stopped_ = true;
    if (ahead_) {
        ahead_->finished();
        ahead_.reset();
    }
}

vips::VImage GridPipeline::take()
{
    if (!ahead_)
        make_ahead();
    std::optional<vips::VImage> grid;
    std::exception_ptr failure;
    {
        const std::unique_lock lock = ahead_->finished();
        grid = std::move(ahead_->grid);
        failure = std::move(ahead_->failure);
    }
    ahead_.reset();
    if (failure)
        std::rethrow_exception(failure);
    if (look_ahead_)
        make_ahead();
    return std::move(*grid);
}

void GridPipeline::make_ahead()
{
    std::optional<GridTask> task = stopped_ ? std::nullopt : next_task_();
    if (!task)
        return;
    ahead_ = std::make_shared<Ahead>();
    run_on_spare_thread([this, task = std::move(*task), ahead = ahead_] {
        std::optional<vips::VImage> grid;
        std::exception_ptr failure;
        try {
            grid = make_(task);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(ahead->mutex);
        ahead->grid = std::move(grid);
        ahead->failure = std::move(failure);
        ahead->done = true;
        ahead->made.notify_all();
    });
}

}  // namespace quillmere
