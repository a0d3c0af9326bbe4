#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/watermark_pools.h"
#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/plan/grid_spec.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// A job settled before its first pixel: what its grids look like, its
// watermarks and every grid of its plan. The plan's watermarks point into
// `pools`, so a prepared job is moved, never copied.
struct PreparedJob {
    PreparedJob() = default;
    PreparedJob(PreparedJob&&) = default;
    PreparedJob& operator=(PreparedJob&&) = default;

    GridSpec grid_spec;
    bool watermarking = false;  // whether a watermark folder was given
    WatermarkPools pools;       // empty without watermarking, or when the folder has no images
    JobPlan plan;
};

// Checks the grid's options and the watermark folder, lists the watermarks
// and plans the job from `seed`; the plan's own checks (check_plan()) are
// the caller's, once it knows the plan has grids. Throws InvalidOptions as
// those checks do, and std::runtime_error for a watermark folder that cannot
// be listed. `report` hears how far the walk has got (plan_job()). Once
// `cancel` is raised the walk stops at its next folder and the plan is
// incomplete: the caller must drop it.
PreparedJob prepare_job(const JobParams& params, std::uint64_t seed, const CancelFlag* cancel = nullptr,
                        const PlanningReport& report = {});

// "Planning: 1,234 folders, 56,789 photos…": the status of a job whose walk
// has got as far as `so_far`.
std::string planning_text(const PlanningMessage& so_far);

// Why a job of `params` whose plan `plan` has no grid makes none, as its log
// says it: "No grids to create. " and the cause, folder by folder.
std::string no_grids_text(const JobPlan& plan, const JobParams& params);

// Throws InvalidOptions unless grid `asked` (from 1) is one of the plan's `total`.
void check_preview_grid(int asked, int total);

// `target` as a user names it: below the output folder when it lies there.
std::filesystem::path shown_target(const std::filesystem::path& target, const std::string& output_path);

}  // namespace quillmere
