#pragma once

#include <filesystem>
#include <vector>

#include "engine/files/watermark_pools.h"

namespace quillmere {

// One folder of the input tree that gets grids.
struct FolderPlan {
    std::filesystem::path root;      // the folder as the walk gives it
    std::filesystem::path relative;  // below the input folder; "." for the input folder itself
    PathList imgs;                   // its images, shuffled once; grid g takes the g-th run
    int grids_to_make = 0;           // at least 1
};

// The planning pass: walks the input tree in walk order and plans each folder
// that has enough images, capped by `requested` and, when `pools` is given
// (watermarking on), by the watermarks its pool still has free. Folders that
// share a pool reserve in walk order, so executing the plan in the same order
// gives every grid a watermark of its own. The walk ends before any grid is
// made, so a job never reads its own output.
std::vector<FolderPlan> plan_job(const std::filesystem::path& input, int images_per_grid, int requested,
                                 const WatermarkPools* pools);

}  // namespace quillmere
