/*
 * Turns the messages of a job into lines of text that tests can compare. Both runners build a
 * GridWorker on a fresh queue and pass its messages, except planning reports, through describe.
 * One runs the job to its end and then drains the queue; the other starts the worker and takes
 * messages as they come, until the done message or a deadline.
 */
#include "tests/support/job_lines.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "engine/worker/grid_worker.h"
#include "tests/support/fixtures.h"

namespace quillmere::testing {

std::string describe(const JobMessage& message)
{
    // std::visit needs an overload for every message type, so a new type without one stops the
    // build here. A cancelled job with two photos skipped reads "done: 3/4 cancelled skipped 2".
    struct Describe {
        std::string operator()(const LogMessage& m) const { return "log: " + m.text; }
        std::string operator()(const ProgressMessage& m) const
        {
            return "progress: " + std::to_string(m.done) + "/" + std::to_string(m.total);
        }
        std::string operator()(const PlanningMessage& m) const
        {
            return "planning: " + std::to_string(m.folders) + " folders " + std::to_string(m.photos) + " photos";
        }
        std::string operator()(const PreviewMessage& m) const
        {
            return "preview: " + std::to_string(m.image.width) + "x" + std::to_string(m.image.height);
        }
        std::string operator()(const ErrorMessage& m) const { return "error: " + m.text; }
        std::string operator()(const DoneMessage& m) const
        {
            return "done: " + std::to_string(m.done) + "/" + std::to_string(m.total) +
                   (m.cancelled ? " cancelled" : "") +
                   (m.skipped_photos.empty() ? "" : " skipped " + std::to_string(m.skipped_photos.size()));
        }
    };
    return std::visit(Describe{}, message);
}

std::vector<std::string> run_job_lines(const JobParams& params, bool cancelled)
{
    auto queue = std::make_shared<JobQueue>();
    GridWorker worker(params, queue, std::make_shared<CancelFlag>(cancelled));
    worker.run();
    std::vector<std::string> lines;
    for (const JobMessage& message : drain(*queue)) {
        if (!std::holds_alternative<PlanningMessage>(message))
            lines.push_back(describe(message));
    }
    return lines;
}

std::vector<std::string> run_job_lines_on_thread(
    const JobParams& params, const std::function<void(const std::optional<JobMessage>&, CancelFlag&)>& watch,
    std::shared_ptr<CancelFlag> cancel)
{
    auto queue = std::make_shared<JobQueue>();
    std::make_shared<GridWorker>(params, queue, cancel)->start();
    std::vector<std::string> lines;
    // One limit for the whole job, not for the gap between messages.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto message = queue->take_for(std::chrono::milliseconds(5));
        // Called before the filter below, so watch also sees planning messages and empty takes,
        // and can cancel at any of them.
        watch(message, *cancel);
        if (!message || std::holds_alternative<PlanningMessage>(*message))
            continue;
        lines.push_back(describe(*message));
        if (std::holds_alternative<DoneMessage>(*message))
            return lines;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so the lines collected so far are
    // still returned.
    ADD_FAILURE() << "the job stopped talking";
    return lines;
}

}  // namespace quillmere::testing
