#pragma once

#include <string>
#include <vector>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"

namespace quillmere::testing {

// One line per message ("log: …", "progress: 1/2", "done: 1/2 cancelled"),
// so whole message sequences compare at a glance.
std::string describe(const JobMessage& message);

// Runs a whole job on the calling thread and describes every message it sent.
std::vector<std::string> run_job_lines(const JobParams& params, bool cancelled = false);

}  // namespace quillmere::testing
