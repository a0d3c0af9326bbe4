#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <span>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/job/rgb_image.h"
#include "engine/plan/grid_spec.h"
#include "engine/plan/job_plan.h"
#include "engine/plan/plan_checks.h"
#include "engine/worker/prepared_job.h"
#include "engine/worker/run_record.h"

namespace quillmere {

class GridPipeline;
class UnreadableImage;

// Carries out one job on a thread of its own and reports everything as
// messages on the job queue; made for one job and never reused. The plan
// settles every grid (its number, target, photos and watermark) before the
// first pixel; the worker then makes and saves the grids in plan order.
//
// Contract with the front end:
// - every job ends with exactly one DoneMessage, and nothing follows it;
// - an ErrorMessage comes at most once, right before a DoneMessage marked cancelled;
// - the cancel flag is read before each folder the plan walks and often in
//   its checks, so a cancel while planning ends the job within a moment,
//   before anything is written; then before each folder and each grid, and
//   while a grid's photos are read: a cancel then drops the grid in progress
//   unsaved, so even a huge photo stops within a strip of rows; every grid
//   saved before stays;
// - while it plans, a PlanningMessage tells how far the walk has got: after
//   the first folder, then at most every tenth of a second, and at its end;
// - with watermarking on, no watermark serves two grids of one job;
// - every check that needs no pixel (the grid's options, the watermark
//   folder, the plan's numbers and targets) is made before anything is
//   written; a job refused there sends an ErrorMessage of kind
//   invalid_options or refused, and nothing is written when the plan would
//   replace a file the job reads;
// - every random choice (folder shuffles, watermark pools) follows the job's
//   seed: the one given, or one drawn at the start;
// - with skip_unreadable, a grid whose photo cannot be read is left out with a
//   "⚠ Skipped grid" line, and the grids after it take the numbers it left
//   free; each keeps its planned watermark, so the left-out grid's goes unused,
//   and a text mark's {number} is the number it is saved under;
// - with a size limit, a grid that does not fit even at the lowest quality
//   is saved at that quality, and a "⚠ Too large" line names it;
// - with a record_path, a run that got past its checks writes the list of the
//   grids it saved when it ends, however it ends (RunRecord).
class GridWorker : public std::enable_shared_from_this<GridWorker> {
public:
    GridWorker(JobParams params, std::shared_ptr<JobQueue> queue, std::shared_ptr<CancelFlag> cancel);

    // Runs run() once on a background thread that does not keep the process
    // alive: the thread holds its own reference to the worker, so the caller
    // may drop it at any time. The worker must be owned by a shared_ptr.
    void start();

    // Whether the thread that start() began is still working.
    bool is_alive() const { return running_; }

    // The job it was given; the thread only reads it.
    const JobParams& params() const { return params_; }

    // Waits until the thread that start() began has finished its job and let
    // go of the image library; returns at once when none runs.
    void join();

    // The whole job, on the calling thread. Never throws.
    void run();

private:
    enum class Ending { finished, stopped };  // stopped: the job has sent its "done"
    // What this process does with a grid of the plan.
    enum class Turn : unsigned char {
        made,    // make and save it
        kept,    // its file is there and the job keeps existing files
        others,  // another shard's
    };

    Turn turn_of(long long place, const PlannedFolder& folder, int g);
    // Whether a grid keeps its planned number whatever is skipped before it:
    // when shards or an earlier run make the grids around it.
    bool numbers_fixed() const;
    void keep_grid(const PlannedFolder& folder, int g);
    // Removes what a killed earlier run left while writing the grids of
    // `folder` that this one makes (`turns`, the folder's).
    void remove_stale_temporaries(const PlannedFolder& folder, std::span<const Turn> turns) const;

    void run_job();
    Ending make_folder_grids(const PlannedFolder& folder, const GridSpec& grid_spec, GridPipeline& grids);
    // Leaves out the grid of `task` for its unreadable photo, as the job
    // allows; false when the failure must stop the job instead.
    bool skip_grid(const GridTask& task, const UnreadableImage& error);
    // Where a grid is saved once the grids skipped before it have left their numbers free.
    std::filesystem::path target_of(const PlannedFolder& folder, const GridTask& task, long long number);
    void end_cancelled();
    // Writes the record, once, if the job keeps one.
    void write_record();
    void mark_ended();

    void log(std::string text);
    void progress(int done, int total);
    void send_done(int done, int total, bool cancelled = false);

    JobParams params_;
    std::shared_ptr<JobQueue> queue_;
    std::shared_ptr<CancelFlag> cancel_;

    std::mutex state_mutex_;
    std::condition_variable ended_;
    std::atomic<bool> running_ = false;

    // Job state that the failure handler reports.
    bool writing_ = false;  // whether the job got past its checks to its first write
    int done_ = 0;  // saved or kept
    int kept_ = 0;
    int total_tasks_ = 0;  // this process's grids
    std::vector<Turn> turns_;  // of the plan's grids, in plan order
    std::size_t next_place_ = 0;  // of the next folder's first grid in the plan
    std::optional<std::size_t> preview_place_;  // of the grid a preview starts at, until it is reached
    std::vector<std::string> skipped_photos_;
    std::optional<RunRecord> record_;

    PreparedJob job_;
    std::optional<TargetGuard> target_guard_;  // once the plan is checked
};

}  // namespace quillmere
