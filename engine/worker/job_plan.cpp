/*
 * Settles for each folder how many grids it can fill before any grid exists. A folder's count is
 * cut by its images, by `requested` and by the watermarks that earlier folders left free, and
 * `temp_used` carries those reservations through the whole walk.
 */
#include "engine/worker/job_plan.h"

#include <algorithm>
#include <set>

#include "engine/files/folder_walk.h"
#include "engine/files/shuffle.h"

namespace quillmere {

std::vector<FolderPlan> plan_job(const std::filesystem::path& input, int images_per_grid, int requested,
                                 const WatermarkPools* pools)
{
    std::vector<FolderPlan> plan;
    std::set<std::filesystem::path> temp_used;
    walk_image_folders(input, [&](WalkedFolder&& folder) {
        const auto image_count = static_cast<int>(folder.images.size());
        if (image_count < images_per_grid)
            return;
        shuffle_uniformly(folder.images);
        // With 23 images, 6 per grid and 5 requested, 23 / 6 gives 3 grids and the last 5 images
        // stay unused.
        int count = std::min(requested, image_count / images_per_grid);

        std::vector<const std::filesystem::path*> candidates;
        if (pools) {
            if (const PathList* pool = pool_for(folder.path, *pools)) {
                for (const auto& mark : *pool) {
                    if (!temp_used.contains(mark))
                        candidates.push_back(&mark);
                }
            }
            // A folder without a pool has no candidates, so its count falls to 0 and it gets no
            // plan.
            count = std::min(count, static_cast<int>(candidates.size()));
        }
        if (count <= 0)
            return;
        if (pools) {
            for (int i = 0; i < count; ++i)
                temp_used.insert(*candidates[static_cast<std::size_t>(i)]);
        }
        plan.push_back({std::move(folder.path), std::move(folder.relative), std::move(folder.images), count});
    });
    return plan;
}

}  // namespace quillmere
