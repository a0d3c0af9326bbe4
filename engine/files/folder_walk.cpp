#include "engine/files/folder_walk.h"

#include <algorithm>

#include "engine/files/image_files.h"

namespace quillmere {

namespace {

struct PendingFolder {
    std::filesystem::path path;
    std::filesystem::path relative;
};

}  // namespace

void walk_image_folders(const std::filesystem::path& root, const std::function<void(WalkedFolder&&)>& visit,
                        ImageList list)
{
    // An explicit stack instead of recursion: very deep trees cannot overflow it.
    std::vector<PendingFolder> pending{{root, "."}};
    while (!pending.empty()) {
        PendingFolder folder = std::move(pending.back());
        pending.pop_back();

        WalkedFolder walked{folder.path, folder.relative, {}, 0};
        std::vector<PendingFolder> subfolders;
        std::error_code error;
        std::filesystem::directory_iterator it(folder.path, error);
        for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
            // The entry's path is the folder's path joined with its name.
            if (is_image_entry(*it)) {
                ++walked.image_count;
                if (list == ImageList::paths)
                    walked.images.push_back(it->path());
                continue;
            }
            std::error_code kind_error;
            if (!it->is_symlink(kind_error) && it->is_directory(kind_error)) {
                const auto name = it->path().filename();
                auto relative = folder.relative == "." ? name : folder.relative / name;
                subfolders.push_back({folder.path / name, std::move(relative)});
            }
        }
        if (error)
            continue;

        visit(std::move(walked));
        std::move(subfolders.rbegin(), subfolders.rend(), std::back_inserter(pending));
    }
}

}  // namespace quillmere
