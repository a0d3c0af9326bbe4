#include "engine/files/watermark_pools.h"

#include <algorithm>

#include "engine/files/image_files.h"
#include "engine/files/paths.h"
#include "engine/text/unicode.h"

namespace quillmere {

WatermarkPools build_watermark_map(const std::filesystem::path& watermark_root, ImageKinds kinds,
                                   std::mt19937_64& engine)
{
    WatermarkPools pools;
    std::error_code error;
    if (watermark_root.empty() || !std::filesystem::is_directory(watermark_root, error))
        return pools;

    // Subfolders are listed after the folder itself, so that only one
    // listing is open at a time. A link to a folder counts as a subfolder.
    std::vector<std::filesystem::path> subfolders;
    const std::error_code listing_error = list_folder(
        watermark_root,
        [&](NativeName name, EntryKind kind) {
            if (kind == EntryKind::image_file)
                pools.top_level_images.push_back(watermark_root / name);
            else if (kind == EntryKind::folder || kind == EntryKind::folder_link)
                subfolders.push_back(watermark_root / name);
        },
        kinds);
    // Listing the folder itself may fail; that failure is the caller's to report.
    if (listing_error)
        throw std::filesystem::filesystem_error("cannot list the folder", watermark_root, listing_error);
    // In name order, so the same names give the same pools on every copy of the folder.
    std::sort(subfolders.begin(), subfolders.end());
    for (const auto& subfolder : subfolders) {
        PathList images = get_image_files(subfolder, kinds);
        if (!images.empty())
            pools.subfolder_map[folder_key(subfolder)] = std::move(images);
    }

    const auto shuffle = [&](PathList& images) {
        std::sort(images.begin(), images.end());
        shuffle_uniformly(images, engine);
    };
    shuffle(pools.top_level_images);
    for (auto& [key, images] : pools.subfolder_map)
        shuffle(images);
    return pools;
}

std::string folder_key(const std::filesystem::path& folder)
{
    return unicode_lower(path_text(folder.filename()));
}

const PathList* pool_for(const std::filesystem::path& folder, const WatermarkPools& pools)
{
    if (auto match = pools.subfolder_map.find(folder_key(folder)); match != pools.subfolder_map.end())
        return &match->second;
    if (!pools.top_level_images.empty())
        return &pools.top_level_images;
    return nullptr;
}

std::string pool_name(const PathList* pool, const WatermarkPools& pools)
{
    if (pool == &pools.top_level_images)
        return "the top-level watermarks";
    for (const auto& [key, marks] : pools.subfolder_map) {
        if (&marks == pool)
            return "the watermarks of subfolder '" + key + "'";
    }
    return "its watermarks";
}

}  // namespace quillmere
