/*
 * Runs one job on a detached thread, from planning to its closing message, and reports through the
 * queue. run_job() plans and checks, settles a turn for each grid, then walks the folders;
 * make_folder_grids() takes finished grids from the pipeline and hands them on to be placed. That
 * walk and the pipeline's task source go through the same turns_ in the same order, which is what
 * pairs a grid taken with its task. run() turns what is thrown into the messages that end the job.
 */
#include "engine/worker/grid_worker.h"

#include <algorithm>
#include <span>
#include <new>
#include <thread>

#include "engine/decode/decode.h"
#include "engine/decode/whole_image.h"
#include "engine/files/atomic_file.h"
#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/library/encode.h"
#include "engine/library/library_image.h"
#include "engine/library/save.h"
#include "engine/library/vips_errors.h"
#include "engine/options/option_texts.h"
#include "engine/plan/job_plan.h"
#include "engine/plan/plan_checks.h"
#include "engine/text/human_int.h"
#include "engine/threads/grid_pipeline.h"
#include "engine/threads/grid_placing.h"
#include "engine/worker/grid_making.h"
#include "engine/worker/mark_checks.h"

namespace quillmere {

namespace {

void create_output_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("Cannot create folder '" + path_text(folder) + "': " + error.message());
}

// `grid` made again when its text names its number and the grids skipped
// before it have changed that number; else `grid` itself.
vips::VImage renumbered(const vips::VImage& grid, const JobParams& params, const PlannedFolder& folder,
                        const GridTask& task, long long number, const GridSpec& grid_spec, const CancelFlag* cancel)
{
    GridTask saved_as = task;
    saved_as.text = grid_text(params, folder.root, number);
    // Only the text depends on the number, so equal texts mean the grid in hand can be saved as it
    // is.
    if (saved_as.text == task.text)
        return grid;
    return make_grid(saved_as, grid_spec, cancel);
}

// The warning for a grid saved above the size limit.
std::string over_the_limit_text(const std::filesystem::path& target, const SavedGrid& saved,
                                const OutputEncoding& encoding)
{
    // Rounded up, so a grid one byte over the limit is not reported at the limit's own size.
    const std::string kb = human_int(static_cast<long long>((saved.bytes + kBytesPerKb - 1) / kBytesPerKb));
    return "⚠ Too large: " + path_text(target) + " does not fit in " + human_int(encoding.max_kb) +
           " KB even at quality " + std::to_string(saved.quality) + "; saved at that quality, " + kb + " KB.";
}

}  // namespace

GridWorker::GridWorker(JobParams params, std::shared_ptr<JobQueue> queue, std::shared_ptr<CancelFlag> cancel)
    : params_(std::move(params)), queue_(std::move(queue)), cancel_(std::move(cancel))
{
}

void GridWorker::start()
{
    // Set before the thread exists, so a join() right after start() waits for it.
    running_ = true;
    // The thread shares ownership of the worker, which therefore lives until the job has ended.
    // The worker must already be held by a shared_ptr, or shared_from_this() throws.
    std::thread([self = shared_from_this()] {
        self->run();
        // libvips keeps data per thread, which a thread it did not create releases itself. This
        // comes before mark_ended(), so it is done by the time join() returns.
        vips_thread_shutdown();
        self->mark_ended();
    }).detach();
}

void GridWorker::mark_ended()
{
    const std::lock_guard lock(state_mutex_);
    running_ = false;
    ended_.notify_all();
}

void GridWorker::join()
{
    std::unique_lock lock(state_mutex_);
    // A detached thread cannot be joined, so the flag stands for its end. Testing it also covers a
    // thread that ended before this call.
    ended_.wait(lock, [this] { return !running_; });
}

void GridWorker::run()
{
    // The record is written first, so the grids saved before the failure are in it. If that fails
    // too, it is only logged, and the first failure is still the one sent.
    const auto fail = [this](std::string text, ErrorKind kind = ErrorKind::failed) {
        try {
            write_record();
        } catch (const std::exception& error) {
            log(std::string("⚠ ") + error.what());
        }
        // Once writing_ is set, folders or files may have been made, so a refusal or an invalid
        // option is then passed on as a plain failure.
        queue_->put(ErrorMessage{std::move(text), writing_ ? ErrorKind::failed : kind});
        send_done(done_, total_tasks_, true);
    };
    // The first matching handler wins, so the special cases stand before std::exception;
    // std::bad_alloc placed after it would never be reached.
    try {
        run_job();
    } catch (const JobCancelled&) {
        end_cancelled();
    } catch (const InvalidOptions& error) {
        fail(error.what(), ErrorKind::invalid_options);
    } catch (const PlanRefused& error) {
        fail(error.what(), ErrorKind::refused);
    } catch (const std::bad_alloc&) {
        fail("Out of memory.");
    } catch (const std::exception& error) {
        fail(error.what());
    } catch (...) {
        fail("Unknown failure.");
    }
}

void GridWorker::run_job()
{
    // Settled once: the same seed plans the job and goes into its record, also when it is drawn
    // here.
    const std::uint64_t seed = params_.seed ? *params_.seed : draw_seed();
    job_ = prepare_job(params_, seed, cancel_.get(), [this](const PlanningMessage& so_far) { queue_->put(so_far); });
    throw_if_cancelled(cancel_.get());
    if (params_.mode == JobMode::run)
        check_encoder(params_.format);
    if (job_.watermarking && job_.pools.empty())
        log("⚠ Watermarking is enabled, but no watermark images were found.");
    total_tasks_ = job_.plan.total_tasks;
    // An empty plan is explained in the log and ends the job before any folder is created.
    if (total_tasks_ == 0) {
        log(no_grids_text(job_.plan, params_));
        progress(0, 1);
        send_done(0, 0);
        return;
    }
    // The guard is kept for target_of(), which checks targets whose number moves after a skipped
    // grid.
    target_guard_ = check_plan(job_.plan, params_, job_.pools, cancel_.get());
    if (params_.mode == JobMode::run)
        check_mark_places(job_.plan, job_.grid_spec, cancel_.get());
    if (const std::optional<std::string> warning = check_text_marks(job_.plan, params_, job_.grid_spec, cancel_.get()))
        log(*warning);
    // record_ stays empty for a preview or without a path; the steps that add to it or write it
    // test for that.
    if (params_.mode == JobMode::run && !params_.record_path.empty())
        record_.emplace(params_, seed);

    // Each grid's turn is settled once, before the first is made: which are
    // this process's, and which of those are kept as they are.
    total_tasks_ = 0;
    turns_.reserve(static_cast<std::size_t>(job_.plan.total_tasks));
    for (const PlannedFolder& folder : job_.plan.folders) {
        for (int g = 0; g < folder.grid_count; ++g) {
            throw_if_cancelled(cancel_.get());  // a kept grid costs a status query
            // The place counts through the whole job, not per folder: after a folder of 3 grids,
            // the next folder's first grid has place 3. Shards are split by this place.
            turns_.push_back(turn_of(static_cast<long long>(turns_.size()), folder, g));
            // The total becomes the number of grids this process answers for: kept grids count,
            // those of other shards do not.
            total_tasks_ += turns_.back() == Turn::others ? 0 : 1;
        }
    }
    // A preview shows the grid of the plan it asks for, or the first after
    // it that can be made; it mostly needs only that one, so nothing is made
    // ahead.
    if (params_.mode == JobMode::preview) {
        check_preview_grid(params_.preview_grid, total_tasks_);
        // preview_grid counts from 1 and turns_ from 0, so grid 4 is place 3.
        preview_place_ = static_cast<std::size_t>(params_.preview_grid - 1);
    }
    // The grids this process makes, in plan order, each put together when
    // the one before it is taken.
    auto next_task = [this, first = preview_place_.value_or(0), folder = std::size_t{0}, g = 0,
                            place = std::size_t{0}]() mutable -> std::optional<GridTask> {
        // The position lives in the closure, so each call goes on where the last one stopped.
        for (; folder < job_.plan.folders.size(); ++folder, g = 0) {
            const PlannedFolder& planned = job_.plan.folders[folder];
            while (g < planned.grid_count) {
                const int grid = g++;
                // `place` moves on whether or not the grid is wanted, so the turn is read at place
                // - 1: with place and first both 3, the test passes, place becomes 4 and turns_[3]
                // is read.
                if (place++ >= first && turns_[place - 1] == Turn::made)
                    return grid_task(params_, planned, grid);
            }
        }
        return std::nullopt;
    };
    // make_grid() runs on a spare thread and reads this job's state there. The pipeline is local,
    // and its destructor waits for that thread, so no grid is still being made when run_job() is
    // left by a return or a throw.
    GridPipeline grids(
        std::move(next_task), [this](const GridTask& task) { return make_grid(task, job_.grid_spec, cancel_.get()); },
        params_.mode == JobMode::run);
    for (const PlannedFolder& folder : job_.plan.folders) {
        // One of the two points where a cancel is seen: before each folder.
        if (cancel_->load()) {
            grids.stop();
            end_cancelled();
            return;
        }
        // The done message has already been sent when this says stopped, so nothing may follow it.
        if (make_folder_grids(folder, job_.grid_spec, grids) == Ending::stopped)
            return;
    }
    // Written before the closing lines, so a record that cannot be written makes the job fail
    // instead of following its done message.
    write_record();
    // done_ includes the kept grids: 10 done with 4 kept means 6 created.
    log("Done. Created " + human_int(done_ - kept_) + " grid image(s)" +
        (kept_ > 0 ? "; " + human_int(kept_) + " kept" : "") +
        (params_.skip_unreadable ? "; " + human_int(static_cast<long long>(skipped_photos_.size())) + " skipped."
                                 : "."));
    if (!job_.plan.short_of_marks.empty())
        log("⚠ " + short_of_marks_line(job_.plan.short_of_marks));
    send_done(done_, total_tasks_);
}

GridWorker::Turn GridWorker::turn_of(long long place, const PlannedFolder& folder, int g)
{
    if (params_.mode == JobMode::preview)
        return Turn::made;
    // Asked before the disk is, so a grid of another shard costs no file access.
    if (!params_.shard.takes(place))
        return Turn::others;
    if (params_.existing != ExistingGrids::skip)
        return Turn::made;
    const std::filesystem::path target = grid_target(params_, folder, folder.first_number + g);
    std::error_code error;
    // A status query that fails also gives false, and the grid is then made.
    if (!std::filesystem::exists(target, error))
        return Turn::made;
    // Only a whole grid is kept: a file cut short by a crash, or of another
    // format or size, is made again.
    if (const std::optional<std::string> why = why_not_whole_image(target, params_.format, job_.grid_spec.output)) {
        log("⚠ Made again: " + path_text(target) + " " + *why + ".");
        return Turn::made;
    }
    return Turn::kept;
}

bool GridWorker::numbers_fixed() const
{
    // Planned numbers must stand in these cases. Other shards number from the same plan, and kept
    // grids are looked for under their planned names, so closing the gap of a skipped grid would
    // put two grids on one number or hide one from the next run.
    return params_.shard.count > 1 || params_.existing == ExistingGrids::skip;
}

GridWorker::Ending GridWorker::make_folder_grids(const PlannedFolder& folder, const GridSpec& grid_spec,
                                                 GridPipeline& grids)
{
    // A preview passes over the folders and grids before the one it shows,
    // and a shard over the folders that have none of its grids.
    const std::size_t first_place = next_place_;
    const auto count = static_cast<std::size_t>(folder.grid_count);
    const auto turns = std::span(turns_.begin() + static_cast<std::ptrdiff_t>(first_place), count);
    // Moved on before any early return, because the next folder finds its turns from here. At 5
    // with 3 grids, this folder has places 5 to 7 and the next starts at 8. Folders must therefore
    // come in plan order, and none may be left out.
    next_place_ += count;
    if (preview_place_ && *preview_place_ >= first_place + count)
        return Ending::finished;
    // Also true of a folder without grids, which then gets no output folder.
    if (std::all_of(turns.begin(), turns.end(), [](Turn turn) { return turn == Turn::others; }))
        return Ending::finished;
    // Set before the first change on the disk, so a failure from here on is reported as one that
    // happened while writing.
    writing_ = true;
    create_output_folder(folder.output_folder);
    remove_stale_temporaries(folder, turns);
    int saved = 0;
    // Each grid is flushed into place while the next is encoded; every way
    // out of the loop first waits for it, so it is reported before what
    // follows.
    GridPlacing placing;
    try {
        for (std::size_t at = 0; at < count; ++at) {
            const int g = static_cast<int>(at);
            if (turns[at] == Turn::others)
                continue;
            if (turns[at] == Turn::kept) {
                // The grid before is reported first, which keeps the log and the record in plan
                // order.
                placing.finish();
                keep_grid(folder, g);
                continue;
            }
            if (preview_place_) {
                if (first_place + at != *preview_place_)
                    continue;
                // Cleared once the place is reached, so if this grid is skipped, the loop goes on
                // to the next one.
                preview_place_.reset();
            }
            // The other point where a cancel is seen: before each grid. A grid
            // made ahead is dropped unsaved.
            if (cancel_->load()) {
                placing.finish();
                grids.stop();
                end_cancelled();
                return Ending::stopped;
            }
            // Equal to the task the pipeline made this grid from, as long as each grid to be made
            // is matched by exactly one take().
            const GridTask task = grid_task(params_, folder, g);
            vips::VImage grid;
            try {
                grid = grids.take();
            } catch (const std::exception& error) {
                // If placing the grid before failed, that failure is thrown here in place of this
                // one, as it comes first in plan order.
                placing.finish();
                // A cancel stops a grid in the middle, which then fails: that
                // is the cancel, not a fault of its photos.
                if (cancel_->load()) {
                    grids.stop();
                    end_cancelled();
                    return Ending::stopped;
                }
                const auto* unreadable = dynamic_cast<const UnreadableImage*>(&error);
                // An unreadable photo may cost just its grid; any other failure ends the job.
                if (!unreadable || !skip_grid(task, *unreadable))
                    throw;
                continue;
            }
            // The first grid that can be made ends a preview, and it is not saved. Its own number
            // is sent: when grid 3 is asked for but skipped, the message says 4.
            if (params_.mode == JobMode::preview) {
                queue_->put(PreviewMessage{
                    with_vips_context("Cannot make the preview", [&] { return to_rgb_image(grid); }),
                    static_cast<int>(first_place + at + 1), total_tasks_,
                    path_text(shown_target(task.target, params_.output_path))});
                send_done(0, 0);
                return Ending::stopped;
            }
            // skipped_photos_ has one entry for each grid skipped so far, so the saved numbers
            // close up: planned number 7 after two skips is saved as 5.
            const long long number =
                numbers_fixed() ? task.number : task.number - static_cast<long long>(skipped_photos_.size());
            const std::filesystem::path target = target_of(folder, task, number);
            if (number != task.number)
                grid = renumbered(grid, params_, folder, task, number, grid_spec, cancel_.get());
            // The report runs later, in the next start() or finish(), when this turn of the loop
            // is over. So task, target and number are copied, while what is held by reference
            // outlives the loop.
            placing.start(WrittenGrid(grid, target, grid_spec.encoding),
                          [this, &folder, &saved, &grid_spec, task, target, number](const SavedGrid& saved_grid) {
                              ++done_;
                              ++saved;
                              if (record_)
                                  record_->add(folder, task, target, number);
                              progress(done_, total_tasks_);
                              log("✔ Saved: " + path_text(target) +
                                  (task.watermark ? "  |  WM: " + path_text(*task.watermark) : ""));
                              if (!saved_grid.fits)
                                  log(over_the_limit_text(target, saved_grid, grid_spec.encoding));
                          });
        }
        // No start() follows the last grid, and `saved` is complete only after its report.
        placing.finish();
    } catch (...) {
        // If the failure came out of finish() itself, nothing is left to wait for and this returns
        // at once.
        placing.finish_after_failure();
        throw;
    }
    log("✔ " + std::to_string(saved) + " grid(s) saved for: " + path_text(folder.root));
    return Ending::finished;
}

bool GridWorker::skip_grid(const GridTask& task, const UnreadableImage& error)
{
    // An unreadable file that is not one of the grid's photos, such as its watermark, is not
    // skipped over and ends the job.
    const bool photo = std::find(task.sources.begin(), task.sources.end(), error.path()) != task.sources.end();
    if (!params_.skip_unreadable || !photo)
        return false;
    log(std::string("⚠ Skipped grid: ") + error.what() +
        (numbers_fixed() ? " Its number " + std::to_string(task.number) + " is left unused." : ""));
    // Added once per skipped grid, even for a photo that failed before, because the numbering
    // counts these entries.
    skipped_photos_.push_back(path_text(error.path()));
    return true;
}

void GridWorker::remove_stale_temporaries(const PlannedFolder& folder, std::span<const Turn> turns) const
{
    if (params_.mode == JobMode::preview)
        return;
    std::vector<std::filesystem::path> made;
    for (std::size_t at = 0; at < turns.size(); ++at) {
        // Kept grids and those of other shards stay off the list, as this process does not write
        // them.
        if (turns[at] == Turn::made)
            made.push_back(grid_target(params_, folder, folder.first_number + static_cast<long long>(at)));
    }
    // The namespace is needed: the member of the same name hides the free function.
    quillmere::remove_stale_temporaries(folder.output_folder, made);
}

void GridWorker::keep_grid(const PlannedFolder& folder, int g)
{
    const GridTask task = grid_task(params_, folder, g);
    ++done_;
    ++kept_;
    // Recorded under the planned target and number, which hold because numbers are fixed whenever
    // grids are kept.
    if (record_)
        record_->add(folder, task, task.target, task.number);
    progress(done_, total_tasks_);
    log("↷ Kept " + path_text(task.target));
}

std::filesystem::path GridWorker::target_of(const PlannedFolder& folder, const GridTask& task, long long number)
{
    if (number == task.number)
        return task.target;
    std::filesystem::path target = grid_target(params_, folder, number);
    // The moved target is not the one planned for this grid, so it is checked before anything is
    // written to it.
    target_guard_->check_moved_target(target, cancel_.get());
    return target;
}

void GridWorker::end_cancelled()
{
    // The job's "done" is its last word: nothing of it still runs after. The
    // grid in the making was stopped before, by the caller or as the
    // pipeline went.
    write_record();
    log("Cancelled by user.");
    send_done(done_, total_tasks_, true);
}

void GridWorker::write_record()
{
    if (!record_)
        return;
    // Moved out and cleared before writing, so the record is written at most once: if write()
    // throws, the call from run()'s failure path finds nothing left to write.
    const RunRecord record = std::move(*record_);
    record_.reset();
    record.write();
}

void GridWorker::log(std::string text) { queue_->put(LogMessage{std::move(text)}); }

void GridWorker::progress(int done, int total) { queue_->put(ProgressMessage{done, total}); }

void GridWorker::send_done(int done, int total, bool cancelled)
{
    // Skipped photos and kept grids go along with each ending, so a cancelled or failed job tells
    // of them too.
    queue_->put(DoneMessage{done, total, cancelled, skipped_photos_, kept_});
}

}  // namespace quillmere
