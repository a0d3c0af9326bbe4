#pragma once

#include <filesystem>
#include <vector>

#include "engine/files/folder_listing.h"
#include "engine/files/image_kinds.h"

namespace quillmere {

// True when `name`, lower-cased, ends in ".png", ".jpg", ".jpeg" or ".webp",
// or with `kinds` with_heif also ".heic", ".heif" or ".avif". Nothing is
// opened: content is looked at only when a grid is composed.
bool has_image_extension(NativeName name, ImageKinds kinds = ImageKinds::common);

// The image files that lie directly in `folder`, in listing order, each the
// folder's path joined with the entry name. Never fails: any failure to list
// gives an empty list, never a partial one.
std::vector<std::filesystem::path> get_image_files(const std::filesystem::path& folder,
                                                   ImageKinds kinds = ImageKinds::common);

}  // namespace quillmere
