#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"

namespace quillmere::testing {

// One line per message ("log: …", "progress: 1/2", "planning: 3 folders 40
// photos", "done: 1/2 cancelled"),
// so whole message sequences compare at a glance.
std::string describe(const JobMessage& message);

// Runs a whole job on the calling thread and describes every message it
// sent but the planning reports, whose number depends on time.
std::vector<std::string> run_job_lines(const JobParams& params, bool cancelled = false);

// Runs a whole job on a thread of its own. `watch` is called with each
// message as it arrives, and with nothing every few milliseconds in between;
// it may raise the cancel flag, as may anyone holding `cancel`. Describes
// every message but the planning reports.
std::vector<std::string> run_job_lines_on_thread(
    const JobParams& params, const std::function<void(const std::optional<JobMessage>&, CancelFlag&)>& watch,
    std::shared_ptr<CancelFlag> cancel = std::make_shared<CancelFlag>(false));

}  // namespace quillmere::testing
