#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

// True when `name` (a file name, or a path ending in one), lower-cased, ends
// in ".png", ".jpg", ".jpeg" or ".webp".
// Nothing is opened: content is looked at only when a grid is composed.
bool has_image_extension(const std::filesystem::path& name);

// True when a listed entry is an image file: an image name and a regular file,
// a link counting by what it points to. Only links cost a status query; the
// listing already tells plain files and folders apart.
bool is_image_entry(const std::filesystem::directory_entry& entry);

// The image files that lie directly in `folder`, in listing order, each the
// folder's path joined with the entry name. Never fails: any failure to list
// gives an empty list, never a partial one.
std::vector<std::filesystem::path> get_image_files(const std::filesystem::path& folder);

}  // namespace quillmere
