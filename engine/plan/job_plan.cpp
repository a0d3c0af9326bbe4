#include "engine/plan/job_plan.h"

#include <algorithm>
#include <map>

#include "engine/files/folder_walk.h"
#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/job/output_root.h"
#include "engine/plan/layout.h"
#include "engine/text/placeholders.h"

namespace quillmere {

namespace {

// The first `count` watermarks of `pool` that no earlier folder reserved,
// now reserved for this one; fewer when the pool runs short. No mark is in
// two pools, so the reserved marks of a pool are always the first ones in
// its order, and `next_free` (per pool) is where the free ones begin.
std::vector<std::filesystem::path> reserve(const PathList& pool, int count,
                                           std::map<const PathList*, std::size_t>& next_free)
{
    std::size_t& first = next_free[&pool];
    const std::size_t end = std::min(pool.size(), first + static_cast<std::size_t>(std::max(count, 0)));
    std::vector<std::filesystem::path> taken(pool.begin() + static_cast<std::ptrdiff_t>(first),
                                             pool.begin() + static_cast<std::ptrdiff_t>(end));
    first = end;
    return taken;
}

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
                 const CancelFlag* cancel)
{
    const std::filesystem::path input = path_from_text(params.input_path);
    const std::filesystem::path output_base = output_root(params);
    const std::optional<FileIdentity> passed_over = output_tree_to_pass_over(input, output_base);

    JobPlan plan;
    std::map<const PathList*, std::size_t> next_free;
    long long next_number = std::max(1, params.start_number);
    const auto per = static_cast<std::size_t>(photos_per_grid(params));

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
        if (folder.images.size() < per)
            return;
        std::sort(folder.images.begin(), folder.images.end());
        shuffle_uniformly(folder.images, engine);
        auto count = static_cast<int>(std::min<std::size_t>(std::max(params.requested_num_grids, 0),
                                                            folder.images.size() / per));
        std::vector<std::filesystem::path> marks;
        if (pools) {
            const PathList* pool = pool_for(folder.path, *pools);
            marks = pool ? reserve(*pool, count, next_free) : std::vector<std::filesystem::path>{};
            count = static_cast<int>(marks.size());
        }
        if (count <= 0)
            return;

        PlannedFolder planned{folder.path, output_base / folder.relative, std::move(folder.images), {}};
        for (int g = 0; g < count; ++g) {
            const auto first = planned.images.begin() + static_cast<std::ptrdiff_t>(g * per);
            GridTask task;
            task.number = next_number;
            task.target = planned.output_folder / grid_file_name(next_number, params.prefix_slug, params.number_digits, params.format);
            task.sources.assign(first, first + static_cast<std::ptrdiff_t>(per));
            if (pools)
                task.watermark = marks[static_cast<std::size_t>(g)];
            task.text = grid_text(params, folder.path, next_number);
            planned.grids.push_back(std::move(task));
            ++next_number;
        }
        plan.total_tasks += count;
        plan.folders.push_back(std::move(planned));
    };
    walk_image_folders(input, visit, ImageList::paths, enter, image_kinds(params.reading.heif));
    return plan;
}

}  // namespace quillmere
