#pragma once

#include <stdexcept>
#include <string>

#include "engine/files/watermark_pools.h"
#include "engine/job/job_params.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// A plan that would destroy what the job reads. what() names the files and
// what to do.
class PlanRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Refuses a watermark folder that is given but is no folder, so a mistyped
// one never runs a job without watermarks: throws InvalidOptions naming it.
void check_watermark_folder(const std::string& watermark_path);

// Refuses, before anything is made or written, a run whose plan could not be
// carried out as planned or would destroy what the job reads. File numbers
// beyond the largest one throw InvalidOptions; an output folder that is a
// folder of the input tree, or a target that is one of the job's photos or
// watermarks (by file identity, so links and other spellings of a path are
// caught), throw PlanRefused. Each with one line that names the cause and
// what to do. A preview writes no grid, so nothing is checked for it.
void check_plan(const JobPlan& plan, const JobParams& params, const WatermarkPools& pools);

// The same refusal for a grid that takes a file name other than its planned
// one (a number that a skipped grid left free): throws when `target` is one
// of the job's photos or watermarks (PlanRefused).
void check_moved_target(const std::filesystem::path& target, const JobPlan& plan, const WatermarkPools& pools);

}  // namespace quillmere
