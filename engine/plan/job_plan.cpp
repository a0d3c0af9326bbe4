#include "engine/plan/job_plan.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

#include "engine/files/folder_walk.h"
#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/job/output_root.h"
#include "engine/plan/layout.h"
#include "engine/text/placeholders.h"

namespace quillmere {

namespace {

// The watermarks of a folder's `count` grids from `pool`, which earlier
// folders of the walk share. Used once, they are the first `count` marks that
// no earlier folder reserved, fewer when the pool runs short: no mark is in
// two pools, so the reserved marks of a pool are always its first ones, and
// `next_free` (per pool) is where the free ones begin. Reused, they are the
// whole pool, the grids starting where the earlier folders' turns ended.
struct ReservedMarks {
    std::span<const std::filesystem::path> marks;
    std::size_t first = 0;
    int grids = 0;  // how many grids they mark
};

ReservedMarks reserve(const PathList& pool, int count, MarkUse use,
                      std::map<const PathList*, std::size_t>& next_free)
{
    std::size_t& first = next_free[&pool];
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    if (use == MarkUse::cycle && !pool.empty()) {
        const ReservedMarks reserved{pool, first, count};
        first = (first + wanted) % pool.size();
        return reserved;
    }
    const std::size_t end = std::min(pool.size(), first + wanted);
    const ReservedMarks reserved{std::span(pool).subspan(first, end - first), 0, static_cast<int>(end - first)};
    first = end;
    return reserved;
}

// Sends the walk's count after the first folder, then at most every tenth
// of a second, and at the end.
class WalkCount {
public:
    explicit WalkCount(const PlanningReport& report) : report_(report) {}

    void add_folder(std::size_t photos)
    {
        ++so_far_.folders;
        so_far_.photos += static_cast<long long>(photos);
        const auto now = std::chrono::steady_clock::now();
        if (so_far_.folders == 1 || now - last_sent_ >= kEvery) {
            last_sent_ = now;
            send();
        }
    }

    void send() const
    {
        if (report_)
            report_(so_far_);
    }

private:
    static constexpr std::chrono::milliseconds kEvery{100};

    const PlanningReport& report_;
    PlanningMessage so_far_;
    std::chrono::steady_clock::time_point last_sent_;
};

// The number as a file name writes it: padded with zeros to `digits` digits.
std::string padded_number(long long number, int digits)
{
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

}  // namespace

std::filesystem::path grid_file_name(long long number, const std::string& slug, int digits, OutputFormat format)
{
    const std::string text = padded_number(number, digits);
    return path_from_text((slug.empty() ? text : text + "-" + slug) + std::string(file_extension(format)));
}

std::string grid_text(const JobParams& params, const std::filesystem::path& folder, long long number)
{
    if (params.text_mark.text.empty())
        return {};
    // The name of a folder given with a trailing separator, too.
    const std::filesystem::path name = (folder / "").parent_path().filename();
    return fill_placeholders(params.text_mark.text,
                             {padded_number(number, params.number_digits), path_text(name), params.prefix_text});
}

JobPlan plan_job(const JobParams& params, const WatermarkPools* pools, std::mt19937_64& engine,
                 const CancelFlag* cancel, const PlanningReport& report)
{
    const std::filesystem::path input = path_from_text(params.input_path);
    const std::filesystem::path output_base = output_root(params);
    const std::optional<FileIdentity> passed_over = output_tree_to_pass_over(input, output_base);

    JobPlan plan;
    std::map<const PathList*, std::size_t> next_free;
    long long next_number = std::max(1, params.start_number);
    const auto per = static_cast<std::size_t>(photos_per_grid(params));
    WalkCount walk_count(report);
    plan.left_out.per_grid = plan.short_of_marks.per_grid = static_cast<int>(per);

    const auto enter = [&](const std::filesystem::path& folder) {
        if (cancel && cancel->load())
            return false;
        const std::optional<FileIdentity> identity = file_identity(folder);
        if (!identity)
            return true;
        if (identity == passed_over)
            return false;
        plan.input_folders.emplace(*identity, folder);
        return true;
    };
    const auto visit = [&](WalkedFolder&& folder) {
        walk_count.add_folder(folder.image_count);
        if (folder.images.size() < per) {
            if (!folder.images.empty())
                plan.left_out.note({folder.path, folder.images.size(), 0, 0, ShortFolder::Cause::too_few_photos, {}});
            return;
        }
        auto count = static_cast<int>(std::min<std::size_t>(std::max(params.requested_num_grids, 0),
                                                            folder.images.size() / per));
        ReservedMarks marks;
        if (pools) {
            const PathList* pool = pool_for(folder.path, *pools);
            if (pool)
                marks = reserve(*pool, count, params.mark_use, next_free);
            if (marks.grids < count) {
                ShortFolder short_folder{folder.path,
                                         folder.images.size(),
                                         count,
                                         marks.grids,
                                         pool ? ShortFolder::Cause::pool_used_up : ShortFolder::Cause::no_pool,
                                         pool ? pool_name(pool, *pools) : std::string()};
                if (marks.grids == 0)
                    plan.left_out.note(ShortFolder(short_folder));
                plan.short_of_marks.note(std::move(short_folder));
            }
            count = marks.grids;
        }
        // A folder left without grids draws its shuffle all the same, so that
        // the folders after it shuffle as they always do for the seed; only
        // the count of names settles what a shuffle draws.
        if (count > 0)
            folder.images.sort();
        folder.images.shuffle(engine);
        if (count <= 0)
            return;
        folder.images.shrink_to_fit();
        plan.folders.push_back({folder.path, output_base / folder.relative, std::move(folder.images), next_number,
                                count, marks.marks, marks.first});
        next_number += count;
        plan.total_tasks += count;
    };
    walk_image_folders(input, visit, ImageList::names, enter, image_kinds(params.reading.heif));
    walk_count.send();
    return plan;
}

GridTask grid_task(const JobParams& params, const PlannedFolder& folder, int g)
{
    const auto per = static_cast<std::size_t>(photos_per_grid(params));
    GridTask task;
    task.number = folder.first_number + g;
    task.target = grid_target(params, folder, task.number);
    for (std::size_t at = static_cast<std::size_t>(g) * per; at < static_cast<std::size_t>(g + 1) * per; ++at)
        task.sources.push_back(folder.photo(at));
    if (!folder.marks.empty())
        task.watermark = folder.mark(g);
    task.text = grid_text(params, folder.root, task.number);
    return task;
}

std::filesystem::path grid_target(const JobParams& params, const PlannedFolder& folder, long long number)
{
    return folder.output_folder / grid_file_name(number, params.prefix_slug, params.number_digits, params.format);
}

GridTask grid_task_at(const JobParams& params, const JobPlan& plan, int place)
{
    int before = 0;
    for (const PlannedFolder& folder : plan.folders) {
        if (place - before <= folder.grid_count)
            return grid_task(params, folder, place - before - 1);
        before += folder.grid_count;
    }
    throw std::out_of_range("Grid " + std::to_string(place) + " is not in the plan.");
}

}  // namespace quillmere
