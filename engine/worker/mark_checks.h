#pragma once

#include <optional>
#include <string>

#include "engine/job/job_queue.h"
#include "engine/plan/grid_spec.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// Refuses, before anything is written, a run whose watermarks cannot be laid
// as its options say: reads the header of each planned watermark and throws
// PlanRefused for the first that cannot be read, and InvalidOptions for the
// first whose copies would be below one pixel or too many to tile
// (image_mark_places()). Reads nothing when the marks are switched off
// (opacity 0). Once `cancel` is raised it stops before the next watermark
// and throws JobCancelled.
void check_mark_places(const JobPlan& plan, const GridSpec& grid_spec, const CancelFlag* cancel = nullptr);

// Measures, before anything is written, the text mark of every folder of the
// plan, each distinct text once, with the plan's last grid number: the
// widest, as numbers only grow, and digits always have ink. Throws
// InvalidOptions as fitted_text() does. Returns the warning, once for the
// job, when the text of some folders draws nothing (it has no visible
// characters); nullopt when every text has ink or the job draws none. Once
// `cancel` is raised it stops before the next folder and throws JobCancelled.
std::optional<std::string> check_text_marks(const JobPlan& plan, const JobParams& params, const GridSpec& grid_spec,
                                            const CancelFlag* cancel = nullptr);

}  // namespace quillmere
