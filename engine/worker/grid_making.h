#pragma once

#include <vips/vips8>

#include "engine/plan/grid_spec.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// One planned grid, finished and ready to save or show: its photos composed
// into cells, covered by its watermark if it has one, then upscaled.
vips::VImage make_grid(const GridTask& task, const GridSpec& grid_spec);

}  // namespace quillmere
