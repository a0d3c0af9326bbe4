#include "engine/threads/grid_pipeline.h"

namespace quillmere {

GridPipeline::GridPipeline(std::vector<const GridTask*> tasks, MakeGrid make, bool look_ahead)
    : tasks_(std::move(tasks)), make_(std::move(make)), look_ahead_(look_ahead)
{
}

GridPipeline::~GridPipeline() { stop(); }

void GridPipeline::stop()
{
    next_ = tasks_.size();
    if (ahead_.valid())
        ahead_ = {};  // the future of std::async waits for its thread as it goes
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
    ahead_ = std::async(std::launch::async, [this, task] {
        // The library keeps buffers per thread; hand them back when the grid is made.
        struct ThreadEnd {
            ~ThreadEnd() { vips_thread_shutdown(); }
        } end;
        return make_(*task);
    });
}

}  // namespace quillmere
