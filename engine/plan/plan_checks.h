#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/files/file_identity.h"
#include "engine/files/watermark_pools.h"
#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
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

// Keeps a job from writing over a file it reads. The identities of the job's
// photos and watermarks are gathered once, the first time a target is found
// there already, so that every later target costs one status query of its
// own, however many grids a re-run over earlier output moves. It points into
// the plan and the pools it is made with, which must outlive it.
class TargetGuard {
public:
    TargetGuard(const JobPlan& plan, const WatermarkPools& pools) : plan_(&plan), pools_(&pools) {}

    // Throws PlanRefused when one of `targets`, each a file that exists, is
    // one of the job's photos or watermarks (by file identity, so links and
    // other spellings of a path are caught), naming both.
    void refuse_read_files(const std::vector<std::filesystem::path>& targets, const CancelFlag* cancel = nullptr);

    // The same for a grid that takes a file name other than its planned one
    // (a number that a skipped grid left free).
    void check_moved_target(const std::filesystem::path& target, const CancelFlag* cancel = nullptr);

    // Whether `file` names one of the job's photos or watermarks.
    bool reads(const std::filesystem::path& file, const CancelFlag* cancel = nullptr);

private:
    // Whether `file` is one of the job's photos or watermarks.
    bool is_read(const FileIdentity& file, const CancelFlag* cancel);

    const JobPlan* plan_;
    const WatermarkPools* pools_;
    std::optional<std::vector<FileIdentity>> read_;  // sorted, once gathered
};

// Refuses, before anything is made or written, a job whose plan could not be
// carried out as planned or would destroy what the job reads. File numbers
// beyond the largest one throw InvalidOptions; an output folder that is a
// folder of the input tree, a target that is one of the job's photos or
// watermarks or no regular file (a folder, a device, a FIFO), and a list of
// grids or a preview file that is one of the job's photos or watermarks,
// throw PlanRefused. Each with one line that names the cause and what to do.
// A preview writes no grid, so its grids' targets are not checked.
// Returns the guard for the rest of the run, with what the checks gathered.
// Once `cancel` is raised the checks stop at the next folder or file they
// look at and throw JobCancelled; so does the guard.
TargetGuard check_plan(const JobPlan& plan, const JobParams& params, const WatermarkPools& pools,
                       const CancelFlag* cancel = nullptr);

}  // namespace quillmere
