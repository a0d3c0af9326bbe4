#include "engine/files/folder_walk.h"

#include <algorithm>

#include "engine/files/folder_listing.h"

namespace quillmere {

namespace {

struct PendingFolder {
    std::filesystem::path path;
    std::filesystem::path relative;
};

}  // namespace

void walk_image_folders(const std::filesystem::path& root, const std::function<void(WalkedFolder&&)>& visit,
                        ImageList list, const FolderFilter& enter, ImageKinds kinds)
{
    // An explicit stack instead of recursion: very deep trees cannot overflow it.
    std::vector<PendingFolder> pending{{root, "."}};
    while (!pending.empty()) {
        PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        if (enter && !enter(folder.path))
            continue;

        WalkedFolder walked{folder.path, folder.relative, {}, 0};
        std::vector<PendingFolder> subfolders;
        const std::error_code error = list_folder(
            folder.path,
            [&](NativeName name, EntryKind kind) {
                if (kind == EntryKind::image_file) {
                    ++walked.image_count;
                    if (list == ImageList::names)
                        walked.images.push_back(name);
                } else if (kind == EntryKind::folder) {
                    auto relative = folder.relative == "." ? std::filesystem::path(name) : folder.relative / name;
                    subfolders.push_back({folder.path / name, std::move(relative)});
                }
            },
            kinds);
        if (error)
            continue;

        visit(std::move(walked));
        // Siblings in byte order of their names, not in listing order, so that a
        // seed makes the same grids from a copy of the tree on any file system.
        // Siblings share their parent's path text, so whole paths compare as
        // their names do.
        std::sort(subfolders.begin(), subfolders.end(), [](const PendingFolder& a, const PendingFolder& b) {
            return a.path.native() < b.path.native();
        });
        std::move(subfolders.rbegin(), subfolders.rend(), std::back_inserter(pending));
    }
}

}  // namespace quillmere
