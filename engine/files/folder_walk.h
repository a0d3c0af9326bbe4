#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/files/image_kinds.h"
#include "engine/files/name_list.h"

namespace quillmere {

// Whether a walk lists each folder's image names or only counts them.
enum class ImageList { names, count_only };

// One folder as the walk gives it.
struct WalkedFolder {
    std::filesystem::path path;      // the root's path text joined with the names below it
    std::filesystem::path relative;  // path below the root; "." for the root itself
    NameList images;              // the names of what get_image_files() would list; empty when counting only
    std::size_t image_count = 0;  // how many images lie directly in the folder
};

// Decides, before a folder is listed, whether the walk enters it; a folder
// not entered is passed over with its whole subtree.
using FolderFilter = std::function<bool(const std::filesystem::path& folder)>;

// Walks the tree below `root` top-down: a folder before its subfolders, each
// subfolder's whole subtree before its next sibling, siblings in name order:
// their native names compared unit by unit (bytes on Linux, so "B" comes
// before "a"), whatever order the file system lists them in.
// Each folder is listed exactly once; that one listing gives both its images
// and its subfolders. A folder that cannot be listed, or that `enter` turns
// away, is passed over with its subtree. Links to folders are not followed,
// so a link loop cannot trap it. Images are the files named as one of `kinds`.
void walk_image_folders(const std::filesystem::path& root, const std::function<void(WalkedFolder&&)>& visit,
                        ImageList list = ImageList::names, const FolderFilter& enter = {},
                        ImageKinds kinds = ImageKinds::common);

}  // namespace quillmere
