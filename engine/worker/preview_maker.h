#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/job/rgb_image.h"
#include "engine/plan/grid_spec.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// One grid of a previewed plan, asked for by its place.
struct PreviewRequest {
    JobParams params;            // the job as a run would take it; its seed settles the plan
    std::uint64_t plan_id = 0;   // requests with the same id share one plan, made once
    int grid = 1;                // the grid's place in the plan, counted from 1
    int most_shown_width = 0;    // a grid wider than this comes with a copy this wide; 0: none
};

// What became of a request that was not replaced before it was done.
struct PreviewOutcome {
    std::uint64_t plan_id = 0;
    int grid = 1;
    int total = 0;            // the plan's grids; 0 when it has none or could not be made
    std::string name;         // the file the grid is saved as, below the output folder
    RgbImage image;           // the grid exactly as a run makes it before saving; empty on failure
    RgbImage shown;           // the grid resampled to the request's most shown width, when wider; else empty
    std::string error;        // why there is no image; empty on success
    std::vector<std::string> notes;  // warnings of the planning, for the log, with the plan's first outcome
};

// A grid of the plan, made as the run makes it, as plain pixels.
using PreviewGridMaker = std::function<RgbImage(const GridTask& task, const GridSpec& grid_spec, const CancelFlag& cancel)>;

// The engine's own grid path: make_grid() read back as pixels.
RgbImage make_preview_grid(const GridTask& task, const GridSpec& grid_spec, const CancelFlag& cancel);

// Makes the grids a user pages through, one at a time, on a thread of its
// own. A plan is walked and settled once per plan id, exactly as a run with
// the same options and seed settles it, and then each asked grid is made by
// the run's own path. Only the newest request waits: a request replaces one
// that has not begun. One for another plan also stops the work in progress
// for an older plan, whose outcome is dropped; a grid of the same plan is
// finished, since a user paging back will want it.
class PreviewMaker {
public:
    // `ready` is called on the maker's thread after each outcome is stored.
    explicit PreviewMaker(std::function<void()> ready = {}, PreviewGridMaker make = make_preview_grid);
    // Stops the work in progress and waits for the thread, which ends within
    // a strip of rows of the grid or at the walk's next folder.
    ~PreviewMaker();

    PreviewMaker(const PreviewMaker&) = delete;
    PreviewMaker& operator=(const PreviewMaker&) = delete;

    void request(PreviewRequest request);
    // Drops the waiting request and stops the work in progress, whose
    // outcome is dropped; the plan made last is forgotten.
    void stop();

    // The oldest outcome not taken yet. Never waits.
    std::optional<PreviewOutcome> take_outcome();

    // How many grids it has begun to make.
    int grids_begun() const;

private:
    struct Plan;

    void work_loop();
    PreviewOutcome carry_out(const PreviewRequest& request, const CancelFlag& cancel);

    std::function<void()> ready_;
    PreviewGridMaker make_;
    // Touched by the maker's thread only.
    std::unique_ptr<Plan> plan_;

    mutable std::mutex mutex_;
    std::condition_variable woken_;
    std::optional<PreviewRequest> waiting_;
    std::uint64_t working_plan_id_ = 0;        // of the request in progress
    std::shared_ptr<CancelFlag> working_cancel_;  // raised to stop the request in progress
    bool forget_plan_ = false;
    std::deque<PreviewOutcome> outcomes_;
    int grids_begun_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last, so that it starts once everything it uses is built
};

}  // namespace quillmere
