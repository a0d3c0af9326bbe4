// Times paging through the window's preview inside one process: how long a
// grid that is not kept takes from being asked for to being ready to show,
// made by the preview's own maker on its own thread, as the window asks.
//
// Usage: preview_probe GRIDS --input DIR [--KEY VALUE]...
// The options are the batch command's (flags take "true"). Prints the
// first grid (with the walk and the plan), then the median and slowest of the
// next GRIDS grids, each asked for after the one before is ready.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "bench/probes/probe_options.h"
#include "engine/library/imaging.h"
#include "engine/worker/preview_maker.h"

namespace {

using namespace quillmere;

// Asks for grid `grid` and waits until it is ready; its time in milliseconds.
double time_grid(PreviewMaker& maker, std::mutex& mutex, std::condition_variable& ready, const JobParams& params,
                 int grid, PreviewOutcome& outcome)
{
    const auto start = std::chrono::steady_clock::now();
    maker.request({params, 1, grid});
    std::unique_lock lock(mutex);
    for (;;) {
        if (std::optional<PreviewOutcome> taken = maker.take_outcome()) {
            outcome = std::move(*taken);
            break;
        }
        ready.wait_for(lock, std::chrono::milliseconds(5));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: preview_probe GRIDS --input DIR [--KEY VALUE]...\n");
        return 2;
    }
    init_imaging(argv[0]);
    const int grids = std::max(1, std::stoi(argv[1]));
    std::optional<JobParams> read = probe_job_params(argc, argv, 2, JobMode::preview, "preview_probe");
    if (!read)
        return 2;
    JobParams params = std::move(*read);
    params.seed = 1;

    std::mutex mutex;
    std::condition_variable ready;
    PreviewMaker maker([&] { ready.notify_all(); });
    PreviewOutcome outcome;
    const double first = time_grid(maker, mutex, ready, params, 1, outcome);
    if (!outcome.error.empty()) {
        std::fprintf(stderr, "preview_probe: %s\n", outcome.error.c_str());
        return 1;
    }
    std::vector<double> times;
    for (int grid = 2; grid <= std::min(grids + 1, outcome.total); ++grid)
        times.push_back(time_grid(maker, mutex, ready, params, grid, outcome));
    std::sort(times.begin(), times.end());
    std::printf("first grid %.0f ms with the plan; then median %.0f ms, slowest %.0f ms over %zu grids of %dx%d\n",
                first, times.empty() ? 0.0 : times[times.size() / 2], times.empty() ? 0.0 : times.back(),
                times.size(), outcome.image.width, outcome.image.height);
    return 0;
}
