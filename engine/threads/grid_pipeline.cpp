#include "engine/threads/grid_pipeline.h"

#include <memory>

#include "engine/threads/spare_threads.h"

namespace quillmere {

GridPipeline::GridPipeline(std::vector<const GridTask*> tasks, MakeGrid make, bool look_ahead)
    : tasks_(std::move(tasks)), make_(std::move(make)), look_ahead_(look_ahead)
{
}

GridPipeline::~GridPipeline() { stop(); }

void GridPipeline::stop()
{
    next_ = tasks_.size();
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
    if (next_ == tasks_.size())
        return;
    const GridTask* task = tasks_[next_++];
    const auto making = std::make_shared<std::packaged_task<vips::VImage()>>([this, task] { return make_(*task); });
    ahead_ = making->get_future();
    run_on_spare_thread([making] { (*making)(); });
}

}  // namespace quillmere
