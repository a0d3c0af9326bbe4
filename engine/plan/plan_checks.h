#pragma once

#include "engine/job/job_params.h"
#include "engine/plan/job_plan.h"
#include "engine/plan/layout.h"

namespace quillmere {

// Refuses, before anything is made or written, a plan that could not be
// carried out as planned or would destroy what the job reads: cells above
// the pixel limit; and, for a run, file numbers beyond the largest one, an
// output folder that is a folder of the input tree, or a target that is one
// of the job's photos or watermarks (by file identity, so links and other
// spellings of a path are caught). Throws std::runtime_error with one line
// that names the cause and what to do.
void check_plan(const JobPlan& plan, const JobParams& params, const CellGeometry& cells, const WatermarkPools& pools);

// The same refusal for a grid that takes a file name other than its planned
// one (a number that a skipped grid left free): throws when `target` is one
// of the job's photos or watermarks.
void check_moved_target(const std::filesystem::path& target, const JobPlan& plan, const WatermarkPools& pools);

}  // namespace quillmere
