#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <vips/vips8>

#include "engine/plan/job_plan.h"

namespace quillmere {

// Makes the grids of a job in plan order, one ahead: while the caller encodes
// and saves grid k, grid k+1 is made on a spare thread (spare_threads.h), so both cores
// work. At most two grids are in flight, the one taken and the one ahead.
// Nothing of this shows to the caller: grids come out in order, and a failure
// in making a grid reaches the caller only when it takes that grid, after
// everything before it has been saved and reported. After such a failure
// the next grid is made when it is taken, not ahead.
class GridPipeline {
public:
    // The next grid to make in plan order, or nothing after the last.
    using NextTask = std::function<std::optional<GridTask>()>;
    using MakeGrid = std::function<vips::VImage(const GridTask&)>;

    // Without `look_ahead` each grid is made only when it is taken: for a
    // preview, which mostly takes just the first.
    GridPipeline(NextTask next_task, MakeGrid make, bool look_ahead = true);

    // Waits for the grid in the making, if any, and drops it.
    ~GridPipeline();
    GridPipeline(const GridPipeline&) = delete;
    GridPipeline& operator=(const GridPipeline&) = delete;

    // The next grid in plan order, waiting for it if need be, and the start
    // of the one after. Throws what making the grid threw.
    vips::VImage take();

    // Waits for the grid in the making, if any, and drops it; nothing more
    // is made.
    void stop();

private:
    void make_ahead();

    NextTask next_task_;
    MakeGrid make_;
    bool look_ahead_;
    bool stopped_ = false;  // nothing more is made
    struct Ahead;
    std::shared_ptr<Ahead> ahead_;  // the grid in the making, if any
};

}  // namespace quillmere
