#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/job/rgb_image.h"

namespace quillmere {

// Saves `grid`, a previewed grid of the job `params` shuffled by `seed`, as
// a lossless PNG at `target`, by the rule every written file follows: through
// a temporary file renamed over the place (save_rgb_png()), never over a
// folder, a device, a FIFO or a socket, nor over one of the job's photos or
// watermarks. The job's folders are walked again to know those. Throws
// std::exception with a line that says why, naming `target`; JobCancelled
// once `cancel` is raised, before anything is written.
void save_preview_grid(const RgbImage& grid, JobParams params, std::uint64_t seed,
                       const std::filesystem::path& target, const CancelFlag* cancel = nullptr);

}  // namespace quillmere
