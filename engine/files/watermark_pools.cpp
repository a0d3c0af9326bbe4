#include "engine/files/watermark_pools.h"

#include "engine/files/image_files.h"
#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/text/unicode.h"

namespace quillmere {

WatermarkPools build_watermark_map(const std::filesystem::path& watermark_root)
{
    WatermarkPools pools;
    std::error_code error;
    if (watermark_root.empty() || !std::filesystem::is_directory(watermark_root, error))
        return pools;

    // Listing the folder itself may fail; that failure is the caller's to report.
    for (const auto& entry : std::filesystem::directory_iterator(watermark_root)) {
        const auto name = entry.path().filename();
        if (is_image_entry(entry)) {
            pools.top_level_images.push_back(watermark_root / name);
            continue;
        }
        std::error_code kind_error;
        if (!entry.is_directory(kind_error))
            continue;
        PathList images = get_image_files(watermark_root / name);
        if (!images.empty())
            pools.subfolder_map[folder_key(name)] = std::move(images);
    }

    shuffle_uniformly(pools.top_level_images);
    for (auto& [key, images] : pools.subfolder_map)
        shuffle_uniformly(images);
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

}  // namespace quillmere
