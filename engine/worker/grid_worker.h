#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <vips/vips8>

#include "engine/files/watermark_pools.h"
#include "engine/grid/layout.h"
#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/pixels/rgb_image.h"

namespace quillmere {

struct FolderPlan;

// Carries out one job on a thread of its own and reports everything as
// messages on the job queue; made for one job and never reused.
//
// Contract with the front end:
// - every job ends with exactly one DoneMessage, and nothing follows it;
// - an ErrorMessage comes at most once, right before a DoneMessage marked cancelled;
// - the cancel flag is read only before each folder and before each grid, so
//   the grid in progress is always finished (and saved) first;
// - with watermarking on, no watermark serves two grids of one job.
class GridWorker : public std::enable_shared_from_this<GridWorker> {
public:
    GridWorker(JobParams params, std::shared_ptr<JobQueue> queue, std::shared_ptr<CancelFlag> cancel);

    // Runs run() once on a background thread that does not keep the process
    // alive: the thread holds its own reference to the worker, so the caller
    // may drop it at any time. The worker must be owned by a shared_ptr.
    void start();
    bool is_alive() const { return running_; }

    // The whole job, on the calling thread. Never throws.
    void run();

    // Columns and rows for 2, 4, 6 or 8 images per grid. Throws
    // std::invalid_argument "Images per grid must be 2, 4, 6, or 8." otherwise.
    static Layout _pick_layout(int img_per_grid);

    // One grid: a total_w x total_h RGB canvas of color `bg`, each image of
    // `group` stretched with Lanczos3 into its cell. Throws for a color that
    // does not read (before any file is opened), a source that does not decode
    // (naming it), or cells below one pixel; never returns a partial grid.
    static vips::VImage compose_grid(const PathList& group, int cols, int rows, int total_w, int total_h, int gap,
                                     const std::string& bg);

    // `base_img` covered by the watermark file stretched over all of it and
    // blended through its alpha. A file without alpha covers the grid.
    static vips::VImage apply_watermark(const vips::VImage& base_img, const std::filesystem::path& watermark_img_path);

    // The entries of `candidates` not used by this job yet, in order.
    PathList _available_candidates(const PathList& candidates) const;

    // The first entry of `candidates` not used yet, now marked used; nothing
    // when every entry is used.
    std::optional<std::filesystem::path> _choose_unique_wm(const PathList& candidates);

    void log(std::string text);
    void progress(int done, int total);
    void preview_result(RgbImage image);
    void _send_done(int done, int total, bool cancelled = false);

private:
    enum class Ending { finished, stopped };  // stopped: the job has sent its "done"

    void run_job();
    Ending make_folder_grids(const FolderPlan& folder, const std::filesystem::path& output_folder);
    vips::VImage upscaled(vips::VImage grid) const;
    void end_cancelled();

    JobParams params_;
    std::shared_ptr<JobQueue> queue_;
    std::shared_ptr<CancelFlag> cancel_;
    std::atomic<bool> running_ = false;

    std::set<std::filesystem::path> used_watermarks;
    int global_index;

    // Job state that the failure handler reports.
    int done_ = 0;
    int total_tasks_ = 0;
    Layout layout_;
    bool watermarking_ = false;
    WatermarkPools pools_;
};

}  // namespace quillmere
