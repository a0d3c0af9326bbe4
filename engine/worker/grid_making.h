#pragma once

#include <vips/vips8>

#include "engine/job/job_queue.h"
#include "engine/plan/grid_spec.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// One planned grid, finished and ready to save or show: its photos composed
// into cells, covered by its watermark if it has one, upscaled, then its
// text drawn if it has one.
// Raising `cancel` stops the reading of its sources within a strip of rows,
// and the grid then fails.
vips::VImage make_grid(const GridTask& task, const GridSpec& grid_spec, const CancelFlag* cancel = nullptr);

}  // namespace quillmere
