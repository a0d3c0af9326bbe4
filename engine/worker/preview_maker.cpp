/*
 * Serves preview requests on one background thread. request() fills a single waiting slot;
 * work_loop() empties it, runs carry_out() without the lock, then queues the outcome for
 * take_outcome() and calls `ready_`. `mutex_` guards what the threads share, while `plan_` belongs
 * to the maker's thread alone, which is why stop() only sets a flag and the loop drops the plan.
 */
#include "engine/worker/preview_maker.h"

#include <algorithm>
#include <new>
#include <vips/vips8>

#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/library/library_image.h"
#include "engine/library/vips_errors.h"
#include "engine/plan/plan_checks.h"
#include "engine/worker/grid_making.h"
#include "engine/worker/prepared_job.h"
#include "engine/worker/rgb_images.h"

namespace quillmere {

// A plan as the maker keeps it between requests.
struct PreviewMaker::Plan {
    std::uint64_t id = 0;
    PreparedJob job;
    std::string error;                   // why the plan has no grid to show
    std::vector<std::string> notes;      // for the first outcome of the plan
};

namespace {

// Runs `work` and returns its failure as text, empty on success. std::bad_alloc is caught ahead of
// its base std::exception to get its own wording.
template <typename Work>
std::string failure_of(Work&& work)
{
    try {
        work();
        return {};
    } catch (const std::bad_alloc&) {
        return "Out of memory.";
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace

RgbImage make_preview_grid(const GridTask& task, const GridSpec& grid_spec, const CancelFlag& cancel)
{
    return with_vips_context("Cannot make the preview",
                             [&] { return to_rgb_image(make_grid(task, grid_spec, &cancel)); });
}

// libvips keeps data per thread, so a thread it did not start must call vips_thread_shutdown()
// itself before it ends.
PreviewMaker::PreviewMaker(std::function<void()> ready, PreviewGridMaker make)
    : ready_(std::move(ready)), make_(std::move(make)), thread_([this] {
          work_loop();
          vips_thread_shutdown();
      })
{
}

PreviewMaker::~PreviewMaker()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (working_cancel_)
            working_cancel_->store(true);
    }
    woken_.notify_all();
    // The lock is released by now, as the thread needs `mutex_` to come back from its work and see
    // `stopping_`.
    thread_.join();
}

void PreviewMaker::request(PreviewRequest request)
{
    {
        const std::lock_guard lock(mutex_);
        // `working_plan_id_` keeps its old value between requests; it counts only while
        // `working_cancel_` is set.
        if (working_cancel_ && working_plan_id_ != request.plan_id)
            working_cancel_->store(true);
        waiting_ = std::move(request);
    }
    woken_.notify_all();
}

void PreviewMaker::stop()
{
    {
        const std::lock_guard lock(mutex_);
        waiting_.reset();
        if (working_cancel_)
            working_cancel_->store(true);
        // Outcomes already queued stay there, and take_outcome() still returns them.
        forget_plan_ = true;
    }
    woken_.notify_all();
}

std::optional<PreviewOutcome> PreviewMaker::take_outcome()
{
    const std::lock_guard lock(mutex_);
    if (outcomes_.empty())
        return std::nullopt;
    PreviewOutcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    return outcome;
}

int PreviewMaker::grids_begun() const
{
    const std::lock_guard lock(mutex_);
    return grids_begun_;
}

void PreviewMaker::work_loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        woken_.wait(lock, [this] { return stopping_ || forget_plan_ || waiting_; });
        if (stopping_)
            return;
        // The plan is dropped before the waiting request is looked at, so a request made after
        // stop() plans afresh even under the same id.
        if (forget_plan_) {
            plan_.reset();
            forget_plan_ = false;
        }
        if (!waiting_)
            continue;
        const PreviewRequest request = std::move(*waiting_);
        waiting_.reset();
        // Each request gets its own flag, so a cancel meant for one cannot stop the next.
        const auto cancel = std::make_shared<CancelFlag>(false);
        working_cancel_ = cancel;
        working_plan_id_ = request.plan_id;
        lock.unlock();
        PreviewOutcome outcome = carry_out(request, *cancel);
        lock.lock();
        // This runs under the lock: a cancel raised before it still drops the outcome, and after
        // it request() and stop() can no longer reach the flag.
        working_cancel_.reset();
        // Stopped or replaced by another plan: nobody waits for it.
        if (cancel->load())
            continue;
        outcomes_.push_back(std::move(outcome));
        if (ready_) {
            // `mutex_` is not recursive, so the callback runs unlocked and may call take_outcome()
            // or request().
            lock.unlock();
            ready_();
            lock.lock();
        }
    }
}

PreviewOutcome PreviewMaker::carry_out(const PreviewRequest& request, const CancelFlag& cancel)
{
    if (!plan_ || plan_->id != request.plan_id) {
        plan_.reset();
        auto plan = std::make_unique<Plan>();
        plan->id = request.plan_id;
        // A plan that fails is kept with its error, so later requests with its id get the same
        // answer without another walk.
        plan->error = failure_of([&] {
            // Without a given seed one is drawn per plan, not per request, so all pages of a plan
            // come from one shuffle.
            const std::uint64_t seed = request.params.seed ? *request.params.seed : draw_seed();
            plan->job = prepare_job(request.params, seed, &cancel);
            if (plan->job.watermarking && plan->job.pools.empty())
                plan->notes.emplace_back("⚠ Watermarking is enabled, but no watermark images were found.");
            if (plan->job.plan.total_tasks == 0)
                throw std::runtime_error(no_grids_text(plan->job.plan, request.params));
            check_plan(plan->job.plan, request.params, plan->job.pools);
        });
        // A walk cut short leaves a plan that must not be shown.
        if (cancel.load())
            return {};
        plan_ = std::move(plan);
    }

    PreviewOutcome outcome;
    outcome.plan_id = request.plan_id;
    outcome.grid = request.grid;
    outcome.notes = std::move(plan_->notes);
    // A moved-from vector has no guaranteed content; clearing it keeps the notes to one outcome.
    plan_->notes.clear();
    outcome.error = plan_->error;
    if (!outcome.error.empty())
        return outcome;
    outcome.total = plan_->job.plan.total_tasks;
    outcome.error = failure_of([&] {
        check_preview_grid(request.grid, outcome.total);
        const GridTask task = grid_task_at(request.params, plan_->job.plan, request.grid);
        outcome.name = path_text(shown_target(task.target, request.params.output_path));
        {
            const std::lock_guard lock(mutex_);
            ++grids_begun_;
        }
        outcome.image = make_(task, plan_->job.grid_spec, cancel);
        // The screen's copy is made here too, so the window only shows it.
        const int shown_width = request.most_shown_width;
        if (shown_width > 0 && outcome.image.width > shown_width) {
            // A 3000 x 2000 grid shown 1200 wide gets 2000 * 1200 / 3000 = 800 rows. The product
            // is taken in 64 bits, and a very flat grid whose height rounds down to 0 still gets 1
            // row.
            const long long height = static_cast<long long>(outcome.image.height) * shown_width / outcome.image.width;
            outcome.shown = scaled_rgb_image(outcome.image, shown_width, static_cast<int>(std::max(height, 1LL)));
        }
    });
    return outcome;
}

}  // namespace quillmere
