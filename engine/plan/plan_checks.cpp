/*
 * Checks a planned job against the disk and throws when its file numbers run too high, a target
 * may not be replaced, or output would land on something the job reads. Files are compared by
 * identity, not by path text. check_plan() runs the checks in order and returns a TargetGuard,
 * whose list of read identities is built by the first lookup that needs it and reused by later
 * ones. That list holds no paths, so after a hit a slower second listing finds the two files to
 * name. The watermark folder check stands apart and needs no plan.
 */
#include "engine/plan/plan_checks.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/files/output_place.h"
#include "engine/files/paths.h"
#include "engine/options/option_texts.h"

namespace quillmere {

namespace {

// Needs at least one folder, since it takes front() and back(); check_plan() returns early on an
// empty plan. It looks at the two ends alone and so relies on numbers rising from folder to
// folder. With one folder starting at 2147483600, 48 grids end exactly at 2147483647 and pass,
// while 49 are refused.
void check_numbers(const JobPlan& plan)
{
    const long long first = plan.folders.front().first_number;
    const long long last = plan.folders.back().first_number + plan.folders.back().grid_count - 1;
    constexpr long long kLargest = std::numeric_limits<int>::max();
    if (last > kLargest)
        throw InvalidOptions("File numbers from " + std::to_string(first) + " to " + std::to_string(last) +
                             " go past the largest file number, " + std::to_string(kLargest) +
                             ": choose a smaller start number.");
}

void check_output_folders(const JobPlan& plan, const CancelFlag* cancel)
{
    for (const PlannedFolder& folder : plan.folders) {
        throw_if_cancelled(cancel);
        const std::optional<FileIdentity> identity = file_identity(folder.output_folder);
        // An output folder with no identity cannot match an input folder, so there is nothing to
        // compare.
        if (!identity)
            continue;
        if (const auto input = plan.input_folders.find(*identity); input != plan.input_folders.end())
            throw PlanRefused("Output folder '" + path_text(folder.output_folder) + "' is the photo folder '" +
                              path_text(input->second) + "': choose an output folder outside the photos.");
    }
}

// Calls `visit` with every watermark of `pools`.
template <typename Visit>
void for_each_watermark(const WatermarkPools& pools, Visit&& visit)
{
    // Duplicates are not removed: a mark held by several pools is visited once for each, so
    // visitors must cope with repeats.
    for (const auto& mark : pools.top_level_images)
        visit(mark);
    for (const auto& [key, marks] : pools.subfolder_map) {
        for (const auto& mark : marks)
            visit(mark);
    }
}

// Calls `visit` with every photo and watermark of the job.
template <typename Visit>
void for_each_read_file(const JobPlan& plan, const WatermarkPools& pools, const CancelFlag* cancel, Visit&& visit)
{
    for (const PlannedFolder& folder : plan.folders) {
        for (std::size_t at = 0; at < folder.photos.size(); ++at) {
            throw_if_cancelled(cancel);
            visit(folder.photo(at), "photo", "photos");
        }
    }
    for_each_watermark(pools, [&](const std::filesystem::path& mark) { visit(mark, "watermark", "watermark folder"); });
}

// Throws PlanRefused naming the first photo or watermark that is one of
// `targets`, if any is.
void refuse_targets_that_are_read(const std::vector<std::filesystem::path>& targets, const JobPlan& plan,
                                  const WatermarkPools& pools, const CancelFlag* cancel)
{
    // The map points into `targets`, which outlives it. When two targets share an identity,
    // emplace keeps the first, and that is the one the message names.
    std::map<FileIdentity, const std::filesystem::path*> by_identity;
    for (const auto& target : targets) {
        if (const std::optional<FileIdentity> identity = file_identity(target))
            by_identity.emplace(*identity, &target);
    }
    for_each_read_file(plan, pools, cancel, [&](const std::filesystem::path& read, const char* what, const char* where) {
        const std::optional<FileIdentity> identity = file_identity(read);
        if (!identity)
            return;
        if (const auto target = by_identity.find(*identity); target != by_identity.end())
            throw PlanRefused("Output file '" + path_text(*target->second) + "' would replace the " + what + " '" +
                              path_text(read) + "': choose an output folder outside the " + where + ".");
    });
}

// Refuses a target that is there already as something no grid may replace.
void refuse_unwritable_targets(const std::vector<std::filesystem::path>& targets)
{
    // Expects targets that exist already. Links are followed first, so what counts is the file a
    // link leads to, while the message shows the planned path.
    for (const auto& target : targets) {
        if (const std::optional<std::string> kind = unwritable_kind(file_behind_links(target)))
            throw PlanRefused("Output file '" + path_text(target) + "' is " + *kind +
                              ", which a grid may not replace: move it away or choose another output folder.");
    }
}

// Refuses a list of grids or a preview file that is one of the job's photos
// or watermarks.
void refuse_own_files_that_are_read(const JobParams& params, TargetGuard& guard, const CancelFlag* cancel)
{
    // The struct holds a reference to each name in `params`, not a copy. An empty name means there
    // is no such file to check.
    const struct {
        const std::string& file;
        const char* what;
        const char* ending;
    } own_files[] = {{params.record_path, "The list of grids", ".csv"},
                     {params.preview_file, "The preview file", ".png"}};
    for (const auto& own : own_files) {
        if (!own.file.empty() && guard.reads(path_from_text(own.file), cancel))
            throw PlanRefused(std::string(own.what) + " '" + own.file +
                              "' is one of the job's photos or watermarks: choose another file name ending in " +
                              own.ending + ".");
    }
}

// The planned targets that are there already: few, and none on a first run,
// where no output folder is there yet.
std::vector<std::filesystem::path> existing_targets(const JobPlan& plan, const JobParams& params,
                                                    const CancelFlag* cancel)
{
    // The result keeps plan order, so later checks report the earliest offending target first.
    std::vector<std::filesystem::path> existing;
    for (const PlannedFolder& folder : plan.folders) {
        throw_if_cancelled(cancel);
        // Without an output folder none of its targets can exist, so one query replaces one per
        // grid.
        if (!file_identity(folder.output_folder))
            continue;
        // Numbers run from first_number for grid_count grids: a first number of 5 and 3 grids give
        // 5, 6 and 7, and a count of 0 gives none.
        for (long long number = folder.first_number; number < folder.first_number + folder.grid_count; ++number) {
            std::filesystem::path target = grid_target(params, folder, number);
            if (file_identity(target))
                existing.push_back(std::move(target));
        }
    }
    return existing;
}

}  // namespace

// Targets without an identity are passed over. The quick lookup runs per target; the full listing
// runs at most once, on the first hit, and is what throws.
void TargetGuard::refuse_read_files(const std::vector<std::filesystem::path>& targets, const CancelFlag* cancel)
{
    for (const auto& target : targets) {
        const std::optional<FileIdentity> identity = file_identity(target);
        if (identity && is_read(*identity, cancel)) {
            // Rare, and the end of the job: the files are listed again to name the one at fault.
            refuse_targets_that_are_read(targets, *plan_, *pools_, cancel);
            // Reached only when the second listing finds no match, for instance because a file
            // changed in between. That listing covered all the targets, so the remaining ones need
            // no further look.
            return;
        }
    }
}

void TargetGuard::check_moved_target(const std::filesystem::path& target, const CancelFlag* cancel)
{
    refuse_read_files({target}, cancel);
}

// False for a file that has no identity, in which case the job's own files are not gathered
// either.
bool TargetGuard::reads(const std::filesystem::path& file, const CancelFlag* cancel)
{
    const std::optional<FileIdentity> identity = file_identity(file);
    return identity && is_read(*identity, cancel);
}

// The first call queries the job's photos and watermarks; later calls are a binary search in
// memory. The list is a snapshot, so files that change afterwards are not noticed.
bool TargetGuard::is_read(const FileIdentity& file, const CancelFlag* cancel)
{
    if (!read_) {
        std::vector<FileIdentity> read;
        const auto add = [&](const FileIdentity& identity) {
            // A cancel throws from here before `read_` is set, so a half-built list is never kept
            // and the next call would gather afresh.
            throw_if_cancelled(cancel);
            read.push_back(identity);
        };
        for (const PlannedFolder& folder : plan_->folders)
            visit_identities(folder.root, folder.photos, add);
        for_each_watermark(*pools_, [&](const std::filesystem::path& mark) {
            if (const std::optional<FileIdentity> identity = file_identity(mark))
                add(*identity);
        });
        // binary_search needs the sorted order, and unique removes only neighbouring repeats, so
        // the sort must come first.
        std::sort(read.begin(), read.end());
        read.erase(std::unique(read.begin(), read.end()), read.end());
        read.shrink_to_fit();
        read_ = std::move(read);
    }
    return std::binary_search(read_->begin(), read_->end(), file);
}

void check_watermark_folder(const std::string& watermark_path)
{
    if (watermark_path.empty())
        return;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path_from_text(watermark_path), error);
    // Tested before `error` is looked at, because a missing path may set `error` as well.
    if (status.type() == std::filesystem::file_type::not_found)
        throw InvalidOptions("Watermark folder '" + watermark_path + "' does not exist.");
    // status() follows links, so a link to a folder passes. Other failures, such as denied access,
    // set `error` and pass too, as they do not show what the path is.
    if (!error && status.type() != std::filesystem::file_type::directory)
        throw InvalidOptions("Watermark folder '" + watermark_path + "' is not a folder.");
}

TargetGuard check_plan(const JobPlan& plan, const JobParams& params, const WatermarkPools& pools,
                       const CancelFlag* cancel)
{
    TargetGuard guard(plan, pools);
    // Runs before the early return because a preview also has a file to write.
    refuse_own_files_that_are_read(params, guard, cancel);
    if (params.mode == JobMode::preview || plan.folders.empty())
        return guard;
    check_numbers(plan);
    check_output_folders(plan, cancel);
    // Gathered once for both checks below. An unwritable target is reported before one that the
    // job reads.
    const std::vector<std::filesystem::path> existing = existing_targets(plan, params, cancel);
    refuse_unwritable_targets(existing);
    guard.refuse_read_files(existing, cancel);
    return guard;
}

}  // namespace quillmere
