#include "engine/threads/grid_pipeline.h"

#include <memory>

#include "engine/threads/spare_threads.h"

namespace quillmere {

GridPipeline::GridPipeline(NextTask next_task, MakeGrid make, bool look_ahead)
    : next_task_(std::move(next_task)), make_(std::move(make)), look_ahead_(look_ahead)
{
}

GridPipeline::~GridPipeline() { stop(); }

void GridPipeline::stop()
{
    stopped_ = true;
    if (ahead_.valid()) {
        ahead_.wait();
        ahead_ = {};
    }
}

vips::VImage GridPipeline::take()
{
    if (!ahead_.valid())
        make_ahead();
    vips::VImage grid = ahead_.get();
    if (look_ahead_)
        make_ahead();
    return grid;
}

void GridPipeline::make_ahead()
{
    std::optional<GridTask> task = stopped_ ? std::nullopt : next_task_();
    if (!task)
        return;
    const auto making = std::make_shared<std::packaged_task<vips::VImage()>>(
        [this, task = std::move(*task)] { return make_(task); });
    ahead_ = making->get_future();
    run_on_spare_thread([making] { (*making)(); });
}

}  // namespace quillmere
