/*
 * Settles a job from its options and words what the user reads about the result. prepare_job()
 * runs in a fixed order: options, watermark folder, watermark list, then the walk, so a bad option
 * fails before any folder is listed. The other functions keep no state and only turn a plan, a
 * count or a path into text or an error.
 */
#include "engine/worker/prepared_job.h"

#include <random>
#include <stdexcept>

#include "engine/files/paths.h"
#include "engine/options/option_texts.h"
#include "engine/plan/layout.h"
#include "engine/plan/plan_checks.h"
#include "engine/text/human_int.h"

namespace quillmere {

namespace {

WatermarkPools list_watermarks(const std::string& watermark_path, ImageKinds kinds, std::mt19937_64& engine)
{
    try {
        return build_watermark_map(path_from_text(watermark_path), kinds, engine);
    } catch (const std::filesystem::filesystem_error& error) {
        throw std::runtime_error("Cannot list the watermark folder '" + watermark_path + "': " +
                                 error.code().message());
    }
}

}  // namespace

PreparedJob prepare_job(const JobParams& params, std::uint64_t seed, const CancelFlag* cancel,
                        const PlanningReport& report)
{
    PreparedJob job;
    job.grid_spec = make_grid_spec(params);
    check_watermark_folder(params.watermark_path);
    // One engine serves the watermark pools first and the folder walk second; swapping the two
    // would change the plan a seed gives.
    std::mt19937_64 engine(seed);
    job.watermarking = !params.watermark_path.empty();
    if (job.watermarking)
        job.pools = list_watermarks(params.watermark_path, image_kinds(params.reading.heif), engine);
    // The pools are filled inside `job` before the plan is made, because the plan's marks point
    // into them.
    job.plan = plan_job(params, job.watermarking ? &job.pools : nullptr, engine, cancel, report);
    return job;
}

std::string no_grids_text(const JobPlan& plan, const JobParams& params)
{
    const std::string start = "No grids to create. ";
    // The requested number is tested first, since with less than 1 grid asked for, the folders are
    // not the cause.
    if (params.requested_num_grids < 1)
        return start + "How many grids to try is " + std::to_string(params.requested_num_grids) + ".";
    if (plan.left_out.empty())
        return start + "No folder holds a photo.";
    return start + short_folders_text(plan.left_out) + ".";
}

std::string planning_text(const PlanningMessage& so_far)
{
    const auto counted = [](long long count, const char* one, const char* many) {
        return human_int(count) + " " + (count == 1 ? one : many);
    };
    return "Planning: " + counted(so_far.folders, "folder", "folders") + ", " +
           counted(so_far.photos, "photo", "photos") + "…";
}

void check_preview_grid(int asked, int total)
{
    // With a total of 0 every number is refused.
    if (asked < 1 || asked > total)
        throw InvalidOptions("Preview grid " + std::to_string(asked) + " is not in the plan: the folders allow " +
                             human_int(total) + " grid(s).");
}

std::filesystem::path shown_target(const std::filesystem::path& target, const std::string& output_path)
{
    // The paths are compared as text only, so the target need not exist yet and links are not
    // followed.
    const std::filesystem::path whole = target.lexically_normal();
    if (output_path.empty())
        return whole;
    const std::filesystem::path below = whole.lexically_relative(path_from_text(output_path).lexically_normal());
    // With output "/out", "/out/a/1.png" is shown as "a/1.png", while "/tmp/1.png" gives
    // "../tmp/1.png" and is shown whole. The result is empty when no relative path can be formed,
    // as between an absolute and a relative one.
    return below.empty() || *below.begin() == ".." ? whole : below;
}

}  // namespace quillmere
