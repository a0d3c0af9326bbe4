#include "engine/worker/preview_file.h"

#include <stdexcept>
#include <string>

#include "engine/files/paths.h"
#include "engine/options/option_texts.h"
#include "engine/plan/plan_checks.h"
#include "engine/worker/prepared_job.h"
#include "engine/worker/rgb_images.h"

namespace quillmere {

void save_preview_grid(const RgbImage& grid, JobParams params, std::uint64_t seed,
                       const std::filesystem::path& target, const CancelFlag* cancel)
{
    // The checks of a --preview FILE.png job: the place first, then the
    // files the job reads.
    params.mode = JobMode::preview;
    params.preview_file = path_text(target);
    if (const std::string problem = check_job_folders(params); !problem.empty())
        throw std::runtime_error(problem);
    const PreparedJob job = prepare_job(params, seed, cancel);
    throw_if_cancelled(cancel);  // a walk cut short lists only some of the photos
    check_plan(job.plan, params, job.pools, cancel);
    save_rgb_png(grid, target);
}

}  // namespace quillmere
