#pragma once

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/files/image_kinds.h"
#include "engine/files/shuffle.h"

namespace quillmere {

using PathList = std::vector<std::filesystem::path>;

// The watermark folder sorted into pools, each list in random order.
// Invariants: every subfolder list holds at least one path; only the folder and
// its direct subfolders contribute; no path occurs twice.
struct WatermarkPools {
    PathList top_level_images;
    std::map<std::string, PathList> subfolder_map;  // lower-cased subfolder name -> its images

    bool empty() const { return top_level_images.empty() && subfolder_map.empty(); }
};

// Builds the pools of `watermark_root`. An empty path, or one that names no
// folder (a link counts by its target), gives empty pools. A direct subfolder
// contributes when it holds an image directly; of two subfolders whose names
// differ only in case, the later one in byte order of the names wins
// ("cats" over "Cats"), whatever order the file system lists them in. Throws
// std::filesystem::filesystem_error only when the folder itself cannot be listed.
// Each list is sorted by name before `engine` shuffles it, so a seeded engine
// gives the same pools whatever order the file system lists the files in.
// Watermarks are the files named as one of `kinds`.
WatermarkPools build_watermark_map(const std::filesystem::path& watermark_root,
                                   ImageKinds kinds = ImageKinds::common,
                                   std::mt19937_64& engine = thread_random_engine());

// The folder key: the last component of the path as given, lower-cased.
// "shoot/CATS" gives "cats"; a path ending in a separator gives "".
std::string folder_key(const std::filesystem::path& folder);

// The pool a folder of the input tree takes its watermarks from: the subfolder
// list under its key, else the top-level list when that is not empty, else
// none (nullptr). Never falls back from a used-up subfolder list.
const PathList* pool_for(const std::filesystem::path& folder, const WatermarkPools& pools);

// `pool` (one of `pools`' lists) as a user names it: "the top-level
// watermarks", "the watermarks of subfolder 'cats'".
std::string pool_name(const PathList* pool, const WatermarkPools& pools);

}  // namespace quillmere
