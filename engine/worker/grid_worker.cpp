#include "engine/worker/grid_worker.h"

#include <cmath>
#include <new>
#include <thread>

#include "engine/files/paths.h"
#include "engine/pixels/imaging.h"
#include "engine/pixels/resize.h"
#include "engine/pixels/save.h"
#include "engine/pixels/vips_errors.h"
#include "engine/text/human_int.h"
#include "engine/worker/job_plan.h"

namespace quillmere {

namespace {

std::filesystem::path file_name(int number, const std::string& slug)
{
    return path_from_text(slug.empty() ? std::to_string(number) + ".jpg"
                                       : std::to_string(number) + "-" + slug + ".jpg");
}

WatermarkPools list_watermarks(const std::string& watermark_path)
{
    try {
        return build_watermark_map(path_from_text(watermark_path));
    } catch (const std::filesystem::filesystem_error& error) {
        throw std::runtime_error("Cannot list the watermark folder '" + watermark_path + "': " +
                                 error.code().message());
    }
}

void create_output_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("Cannot create folder '" + path_text(folder) + "': " + error.message());
}

}  // namespace

GridWorker::GridWorker(JobParams params, std::shared_ptr<JobQueue> queue, std::shared_ptr<CancelFlag> cancel)
    : params_(std::move(params)),
      queue_(std::move(queue)),
      cancel_(std::move(cancel)),
      global_index(std::max(1, params_.start_number))
{
}

void GridWorker::start()
{
    running_ = true;
    std::thread([self = shared_from_this()] {
        self->run();
        vips_thread_shutdown();
        self->running_ = false;
    }).detach();
}

void GridWorker::run()
{
    const auto fail = [this](std::string text) {
        queue_->put(ErrorMessage{std::move(text)});
        _send_done(done_, total_tasks_, true);
    };
    try {
        run_job();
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
    layout_ = _pick_layout(params_.images_per_grid);
    watermarking_ = !params_.watermark_path.empty();
    if (watermarking_) {
        pools_ = list_watermarks(params_.watermark_path);
        if (pools_.empty())
            log("⚠ Watermarking is enabled, but no watermark images were found.");
    }

    const std::filesystem::path input = path_from_text(params_.input_path);
    const std::vector<FolderPlan> plan =
        plan_job(input, params_.images_per_grid, params_.requested_num_grids, watermarking_ ? &pools_ : nullptr);
    for (const FolderPlan& folder : plan)
        total_tasks_ += folder.grids_to_make;

    if (total_tasks_ == 0) {
        log(watermarking_ ? "No grids to create. Likely ran out of unique watermarks or none matched folders."
                          : "No grids to create. Not enough images per folder.");
        progress(0, 1);
        _send_done(0, 0);
        return;
    }

    // The output tree mirrors the input tree below a folder named like the input folder.
    const std::filesystem::path output_base = path_from_text(params_.output_path) / input.filename();
    for (const FolderPlan& folder : plan) {
        // One of the two points where a cancel is seen: before each folder.
        if (cancel_->load()) {
            end_cancelled();
            return;
        }
        if (make_folder_grids(folder, output_base / folder.relative) == Ending::stopped)
            return;
    }
    log("Done. Created " + human_int(done_) + " grid image(s).");
    _send_done(done_, total_tasks_);
}

GridWorker::Ending GridWorker::make_folder_grids(const FolderPlan& folder, const std::filesystem::path& output_folder)
{
    const std::string folder_path = path_text(folder.root);
    PathList candidates;
    if (watermarking_) {
        if (const PathList* pool = pool_for(folder.root, pools_))
            candidates = *pool;
    }
    create_output_folder(output_folder);

    // By the planning pass's reservations neither guard below ever acts; they
    // keep the one-watermark-per-grid promise even if that reasoning broke.
    int count = folder.grids_to_make;
    if (watermarking_) {
        const auto available = static_cast<int>(_available_candidates(candidates).size());
        if (available < count) {
            log("Folder '" + folder_path + "': reducing grids from " + std::to_string(count) + " to " +
                std::to_string(available) + " due to unique watermark limit.");
            count = available;
        }
    }

    const auto per = static_cast<std::ptrdiff_t>(params_.images_per_grid);
    for (int g = 0; g < count; ++g) {
        // The other point where a cancel is seen: before each grid.
        if (cancel_->load()) {
            end_cancelled();
            return Ending::stopped;
        }
        const auto first = folder.imgs.begin() + g * per;
        vips::VImage grid = compose_grid(PathList(first, first + per), layout_.cols, layout_.rows, params_.total_w,
                                         params_.total_h, params_.gap, params_.bg_color);
        std::optional<std::filesystem::path> mark;
        if (watermarking_) {
            mark = _choose_unique_wm(candidates);
            if (!mark) {
                log("✖ Skipping one grid in '" + folder_path + "' – no unique watermark left.");
                continue;
            }
            grid = apply_watermark(grid, *mark);
        }
        grid = upscaled(grid);

        if (params_.mode == JobMode::preview) {
            preview_result(with_vips_context("Cannot make the preview", [&] { return to_rgb_image(grid); }));
            _send_done(0, 0);
            return Ending::stopped;
        }

        const std::filesystem::path save_path = output_folder / file_name(global_index, params_.prefix_slug);
        save_jpeg(grid, save_path);
        ++global_index;
        ++done_;
        progress(done_, total_tasks_);
        log("✔ Saved: " + path_text(save_path) + (mark ? "  |  WM: " + path_text(*mark) : ""));
    }
    log("✔ " + std::to_string(count) + " grid(s) saved for: " + folder_path);
    return Ending::finished;
}

vips::VImage GridWorker::upscaled(vips::VImage grid) const
{
    const double factor = params_.upscale_factor;
    if (factor == 1.0)
        return grid;
    // Each side is cut to a whole number by dropping its fraction.
    const double width = std::trunc(grid.width() * factor);
    const double height = std::trunc(grid.height() * factor);
    const std::string size = std::to_string(static_cast<long long>(width)) + " x " +
                             std::to_string(static_cast<long long>(height));
    if (width < 1 || height < 1)
        throw std::invalid_argument("Upscale factor " + std::to_string(factor) + " makes the grid " + size +
                                    " pixels, below one pixel.");
    if (width * height > static_cast<double>(kMaxImagePixels))
        throw std::invalid_argument("Upscale factor " + std::to_string(factor) + " makes the grid " + size +
                                    " pixels, above the limit of " + std::to_string(kMaxImagePixels) + " pixels.");
    return with_vips_context("Cannot upscale the grid", [&] {
        return resize_exact(grid, static_cast<int>(width), static_cast<int>(height));
    });
}

void GridWorker::end_cancelled()
{
    log("Cancelled by user.");
    _send_done(done_, total_tasks_, true);
}

PathList GridWorker::_available_candidates(const PathList& candidates) const
{
    PathList available;
    for (const auto& mark : candidates) {
        if (!used_watermarks.contains(mark))
            available.push_back(mark);
    }
    return available;
}

std::optional<std::filesystem::path> GridWorker::_choose_unique_wm(const PathList& candidates)
{
    for (const auto& mark : candidates) {
        if (used_watermarks.insert(mark).second)
            return mark;
    }
    return std::nullopt;
}

void GridWorker::log(std::string text) { queue_->put(LogMessage{std::move(text)}); }

void GridWorker::progress(int done, int total) { queue_->put(ProgressMessage{done, total}); }

void GridWorker::preview_result(RgbImage image) { queue_->put(PreviewMessage{std::move(image)}); }

void GridWorker::_send_done(int done, int total, bool cancelled)
{
    queue_->put(DoneMessage{done, total, cancelled});
}

}  // namespace quillmere
