// Times a job's grids as the batch makes them, inside one process: the grid
// pipeline makes grid k+1 while grid k is saved, as the worker runs it. Each
// grid's making is timed from its start to its end, so it can be set beside
// the time the window's preview takes for one grid (preview_probe), and the
// whole run's time is divided by its grids.
//
// Usage: pipeline_probe --input DIR --output DIR [--KEY VALUE]...
// The options are the batch command's (flags take "true"); the seed is 1.
// The grids are saved below the output folder, which is removed afterwards.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <vips/vips8>

#include "bench/probes/probe_options.h"
#include "engine/library/imaging.h"
#include "engine/library/save.h"
#include "engine/threads/grid_pipeline.h"
#include "engine/worker/grid_making.h"
#include "engine/worker/prepared_job.h"

namespace {

using namespace quillmere;
using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: pipeline_probe --input DIR --output DIR [--KEY VALUE]...\n");
        return 2;
    }
    init_imaging(argv[0]);
    const std::optional<JobParams> read = probe_job_params(argc, argv, 1, JobMode::run, "pipeline_probe");
    if (!read)
        return 2;
    const JobParams& params = *read;
    const PreparedJob job = prepare_job(params, 1);
    std::vector<GridTask> tasks;
    for (const PlannedFolder& folder : job.plan.folders) {
        for (int g = 0; g < folder.grid_count; ++g)
            tasks.push_back(grid_task(params, folder, g));
    }
    if (tasks.empty()) {
        std::fprintf(stderr, "pipeline_probe: the job has no grids\n");
        return 1;
    }
    const std::filesystem::path out = params.output_path;
    std::filesystem::create_directories(out);

    std::mutex mutex;
    std::vector<double> making;
    const auto start = Clock::now();
    {
        const auto next_task = [&, next = std::size_t{0}]() mutable -> std::optional<GridTask> {
            return next < tasks.size() ? std::optional(tasks[next++]) : std::nullopt;
        };
        GridPipeline grids(next_task, [&](const GridTask& task) {
            const auto begun = Clock::now();
            vips::VImage grid = make_grid(task, job.grid_spec, nullptr);
            const std::lock_guard lock(mutex);
            making.push_back(milliseconds_since(begun));
            return grid;
        });
        for (const GridTask& task : tasks)
            save_grid(grids.take(), out / task.target.filename(), job.grid_spec.encoding);
    }
    const double total = milliseconds_since(start);
    std::filesystem::remove_all(out);

    std::sort(making.begin(), making.end());
    std::printf("each grid made in median %.0f ms, fastest %.0f ms, slowest %.0f ms, while the one before is "
                "saved; %.0f ms a grid over %zu grids, made and saved\n",
                making[making.size() / 2], making.front(), making.back(), total / static_cast<double>(tasks.size()),
                tasks.size());
    return 0;
}
