#pragma once

#include <vips/vips8>

#include "engine/job/job_params.h"
#include "engine/plan/job_plan.h"
#include "engine/plan/layout.h"

namespace quillmere {

// One planned grid, finished and ready to save or show: its photos composed
// into cells, covered by its watermark if it has one, then upscaled.
vips::VImage make_grid(const GridTask& task, const JobParams& params, Layout layout);

}  // namespace quillmere
