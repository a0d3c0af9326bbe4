#include "engine/estimate/capacity_estimate.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <vector>

#include "engine/files/file_identity.h"
#include "engine/files/folder_walk.h"
#include "engine/files/paths.h"
#include "engine/files/watermark_pools.h"
#include "engine/job/mark_style.h"
#include "engine/job/output_root.h"
#include "engine/options/number_reading.h"
#include "engine/options/option_texts.h"
#include "engine/plan/layout.h"
#include "engine/text/human_int.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

struct FolderCapacity {
    std::filesystem::path folder;
    std::size_t photos;
    std::int64_t capacity;
};

bool names_folder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// The photos per grid that images per grid as typed gives: a 0 counts as
// 2; nothing for a count without a layout or a text that is no number.
std::optional<int> photos_per_grid_of(std::string_view per_text)
{
    const std::optional<int> read_per = read_whole_number(per_text);
    if (!read_per)
        return std::nullopt;
    const int per = std::max(1, *read_per == 0 ? 2 : *read_per);
    return layout_for(per) ? std::optional(per) : std::nullopt;
}

// The photos per grid of the options: the custom layout's cells when it is
// on, else images per grid; nothing when the one in use cannot be read.
std::optional<int> photos_per_grid_of(const OptionTexts& options)
{
    try {
        if (const std::optional<Layout> layout = custom_layout(options))
            return layout->cols * layout->rows;
    } catch (const InvalidOptions&) {
        return std::nullopt;
    }
    return photos_per_grid_of(options[Option::per]);
}

// The marks' use the options choose; nothing for a text that is none of the choices.
std::optional<MarkUse> mark_use_of(const OptionTexts& options)
{
    const OptionRow& row = option_row(Option::mark_use);
    const OptionChoice* choice = find_choice(row, options[Option::mark_use]);
    return choice ? std::optional(static_cast<MarkUse>(choice - row.choices.data())) : std::nullopt;
}

std::optional<EstimatedGrids> estimate_for(std::string_view input_text, std::string_view watermark_text,
                                             std::optional<int> photos_per_grid, ImageKinds kinds, MarkUse mark_use,
                                             std::string_view output_text, const CancelFlag* cancel)
{
    const std::string_view trimmed_input = trim_unicode_whitespace(input_text);
    const std::string_view trimmed_output = trim_unicode_whitespace(output_text);
    const auto input = path_from_text(trimmed_input);
    const auto watermark = path_from_text(trim_unicode_whitespace(watermark_text));
    if (!photos_per_grid || !names_folder(input))
        return std::nullopt;
    const int per = *photos_per_grid;

    // Without an output folder there is no output tree to leave out.
    const std::optional<FileIdentity> passed_over =
        trimmed_output.empty() ? std::nullopt
                               : output_tree_to_pass_over(input, output_root(trimmed_output, trimmed_input));
    const auto enter = [&](const std::filesystem::path& folder) {
        return !(cancel && cancel->load()) && !(passed_over && file_identity(folder) == passed_over);
    };

    std::vector<FolderCapacity> capacities;
    EstimatedGrids estimate;
    estimate.short_of_marks.per_grid = per;
    walk_image_folders(
        input,
        [&](WalkedFolder&& folder) {
            const auto capacity = static_cast<std::int64_t>(folder.image_count) / per;
            if (capacity == 0)
                return;
            capacities.push_back({std::move(folder.path), folder.image_count, capacity});
            estimate.grids += capacity;
        },
        ImageList::count_only, enter, kinds);
    if (cancel && cancel->load())
        return std::nullopt;
    if (!names_folder(watermark))
        return estimate;

    // A folder whose key names a subfolder pool counts against that whole
    // pool; the others share the top-level pool in walk order until it runs
    // out (so their order does not change the sum). Reused marks never run
    // out: only a folder that no pool serves is short.
    const WatermarkPools pools = build_watermark_map(watermark, kinds);
    estimate.grids = 0;
    auto top_level_left = static_cast<std::int64_t>(pools.top_level_images.size());
    for (const auto& [folder, photos, capacity] : capacities) {
        const PathList* pool = pool_for(folder, pools);
        std::int64_t given = 0;
        if (pool && mark_use == MarkUse::cycle) {
            given = capacity;
        } else if (pool == &pools.top_level_images) {
            given = std::min(capacity, top_level_left);
            top_level_left -= given;
        } else if (pool) {
            given = std::min(capacity, static_cast<std::int64_t>(pool->size()));
        }
        estimate.grids += given;
        if (given < capacity)
            estimate.short_of_marks.note({folder, photos, static_cast<int>(std::min<std::int64_t>(capacity, INT_MAX)),
                                          static_cast<int>(given),
                                          pool ? ShortFolder::Cause::pool_used_up : ShortFolder::Cause::no_pool,
                                          pool ? pool_name(pool, pools) : std::string()});
    }
    return estimate;
}

}  // namespace

std::optional<std::int64_t> estimate_capacity(std::string_view input_text, std::string_view watermark_text,
                                              std::string_view per_text, ImageKinds kinds,
                                              std::string_view output_text, const CancelFlag* cancel)
{
    const std::optional<EstimatedGrids> estimate =
        estimate_for(input_text, watermark_text, photos_per_grid_of(per_text), kinds, MarkUse::once, output_text,
                     cancel);
    return estimate ? std::optional(estimate->grids) : std::nullopt;
}

std::optional<EstimatedGrids> estimate_grids(const OptionTexts& options, const CancelFlag* cancel)
{
    const std::optional<MarkUse> mark_use = mark_use_of(options);
    if (!mark_use)
        return std::nullopt;
    return estimate_for(options[Option::input], options[Option::watermark], photos_per_grid_of(options),
                        image_kinds(is_flag_on(options, Option::heif)), *mark_use, options[Option::output], cancel);
}

std::string estimate_label(std::optional<std::int64_t> estimate)
{
    return "Max grids available: " + (estimate ? human_int(*estimate) : std::string("–"));
}

std::string estimate_short_line(const std::optional<EstimatedGrids>& estimate)
{
    return estimate && !estimate->short_of_marks.empty() ? short_of_marks_line(estimate->short_of_marks)
                                                        : std::string();
}

}  // namespace quillmere
