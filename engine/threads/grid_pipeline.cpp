#include "engine/threads/grid_pipeline.h"

namespace quillmere {

GridPipeline::GridPipeline(NextTask next_task, MakeGrid make, bool look_ahead)
    : next_task_(std::move(next_task)), make_(std::move(make)), look_ahead_(look_ahead)
{
}

GridPipeline::~GridPipeline() { stop(); }

void GridPipeline::stop()
{
    stopped_ = true;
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
    std::optional<GridTask> task = stopped_ ? std::nullopt : next_task_();
    if (!task)
        return;
    ahead_ = std::async(std::launch::async, [this, task = std::move(*task)] {
        // The library keeps buffers per thread; hand them back when the grid is made.
        struct ThreadEnd {
            ~ThreadEnd() { vips_thread_shutdown(); }
        } end;
        return make_(task);
    });
}

}  // namespace quillmere
