#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

// A folder with photos that gets fewer grids than its photos allow, and why.
struct ShortFolder {
    enum class Cause {
        too_few_photos,  // fewer photos than a grid takes
        no_pool,         // watermarking, and no pool serves the folder
        pool_used_up,    // watermarking, and its pool has fewer free marks than the folder could use
    };
    std::filesystem::path root;
    std::size_t photos = 0;
    int grids_possible = 0;  // as many as the photos (and, in a job, the request) allow
    int grids_given = 0;     // fewer than grids_possible
    Cause cause = Cause::too_few_photos;
    std::string pool;        // the pool it draws on, as a user names it; empty for no_pool
};

// Folders given fewer grids than they could: the first kMostNamed in the
// order they were met, and how many there are in all.
struct ShortFolders {
    static constexpr std::size_t kMostNamed = 5;

    int per_grid = 0;  // the photos a grid takes
    std::vector<ShortFolder> named;
    long long count = 0;

    void note(ShortFolder&& folder);
    bool empty() const { return count == 0; }
};

// Why the folders fell short, folder by folder, "; " between them, and
// "; and N more folders" for those not named, e.g. "'shop/shoes': 0 of 12
// grids: the top-level watermarks are used up (each is used once)".
std::string short_folders_text(const ShortFolders& folders);

// The sentence that names the folders the watermarks leave short, for the
// estimate and the end of a run: "Folders given fewer grids than they could: "
// and short_folders_text(), with a full stop.
std::string short_of_marks_line(const ShortFolders& folders);

}  // namespace quillmere
