#pragma once

#include <vips/vips8>

#include "engine/files/watermark_pools.h"
#include "engine/job/job_queue.h"
#include "engine/plan/grid_spec.h"

namespace quillmere {

// One grid as `grid_spec` describes it, before any watermark or upscale: its
// canvas in the background color, each image of `group` made into its cell
// (make_cell()), cells filling the top row left to right, then the bottom
// row. Throws UnreadableImage naming a source that does not decode; never
// returns a partial grid. `cancel` stops it as make_cell() says.
vips::VImage compose_grid(const PathList& group, const GridSpec& grid_spec, const CancelFlag* cancel = nullptr);

}  // namespace quillmere
