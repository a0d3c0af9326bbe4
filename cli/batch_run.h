#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "engine/job/job_params.h"

namespace quillmere {

// Runs one job on a worker thread and follows it to its end: log lines to
// stdout, a live progress bar on stderr when stderr is a terminal, errors to
// stderr. `interrupted` is polled while waiting; once set, the job is asked to
// cancel. With `params.preview_file`, the preview grid is written there as PNG.
// Returns the exit status: 0 done, 1 failed, 2 refused at the job's checks
// before anything was written, 3 done with grids skipped, 130 cancelled.
int run_batch(JobParams params, const std::atomic<int>& interrupted);

}  // namespace quillmere
