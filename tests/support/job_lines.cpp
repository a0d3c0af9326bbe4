#include "tests/support/job_lines.h"

#include <memory>

#include "engine/worker/grid_worker.h"
#include "tests/support/fixtures.h"

namespace quillmere::testing {

std::string describe(const JobMessage& message)
{
    struct Describe {
        std::string operator()(const LogMessage& m) const { return "log: " + m.text; }
        std::string operator()(const ProgressMessage& m) const
        {
            return "progress: " + std::to_string(m.done) + "/" + std::to_string(m.total);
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
    for (const JobMessage& message : drain(*queue))
        lines.push_back(describe(message));
    return lines;
}

}  // namespace quillmere::testing
