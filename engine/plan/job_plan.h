#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/files/file_identity.h"
#include "engine/files/name_list.h"
#include "engine/files/watermark_pools.h"
#include "engine/job/job_message.h"
#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"
#include "engine/plan/short_folders.h"

namespace quillmere {

// One grid of the job as it is made and saved, put together from its folder's
// plan when its turn comes (grid_task()).
struct GridTask {
    long long number = 0;                            // the file number it is saved under
    std::filesystem::path target;                    // the file it is saved as
    PathList sources;                                // its photos, cell by cell
    std::optional<std::filesystem::path> watermark;  // its own watermark, when watermarking
    std::string text;                                // its text mark, placeholders filled in; empty: none
};

// One folder of the input tree that gets grids, and so every grid of it:
// grid g (from 0) is numbered first_number + g, takes the g-th run of
// `photos` and marks[g] when watermarking. Nothing is kept per grid.
struct PlannedFolder {
    std::filesystem::path root;           // the folder as the walk gives it
    std::filesystem::path output_folder;  // where its grids go, mirroring the input tree
    NameList photos;                      // the names of every image of the folder, shuffled once
    long long first_number = 0;           // its first grid's file number
    int grid_count = 0;                   // at least one
    // Its grids' watermarks, in the job's pools, which must outlive the plan;
    // empty without watermarking. Grid g takes mark(g).
    std::span<const std::filesystem::path> marks;
    std::size_t first_mark = 0;  // the first grid's place in `marks`; the grids go round them

    // Photo `at` of `photos`, as a path.
    std::filesystem::path photo(std::size_t at) const { return root / photos[at]; }

    // The watermark of grid `g`: its own, or, when the job reuses marks, the
    // next in turn of its pool.
    const std::filesystem::path& mark(int g) const
    {
        return marks[(first_mark + static_cast<std::size_t>(g)) % marks.size()];
    }
};

// Every grid of a job, in the order they are made and numbered.
struct JobPlan {
    std::vector<PlannedFolder> folders;
    int total_tasks = 0;
    ShortFolders left_out;        // the folders with photos that get no grid, in walk order
    ShortFolders short_of_marks;  // the folders the watermarks give fewer grids than requested and photos allow
    // Every folder the walk read, by identity, so that an output folder that
    // is one of them is caught before anything is written there.
    std::map<FileIdentity, std::filesystem::path> input_folders;
};

// The walk's count so far, for a report while it goes on.
using PlanningReport = std::function<void(const PlanningMessage& so_far)>;

// The planning pass. Walks the input tree in walk order and plans each folder
// that has enough images: its images shuffled once, grid g taking the g-th
// run of them, as many grids as `requested_num_grids` and the images allow
// and, when `pools` is given (watermarking on), as its pool still has free
// watermarks. Folders that share a pool reserve in walk order, each grid
// taking the next free watermark in pool order, so every grid's watermark is
// its own; when the job reuses marks (MarkUse::cycle), the grids take the
// pool's marks in turn, going round it, and a pool limits no folder. File
// numbers run on across folders from the start number. A
// folder without enough images is dropped as soon as it is listed.
//
// The job's own output folder is passed over when it lies inside the input
// tree, so a later run never takes earlier grids for photos; and the walk
// ends before any grid is made, so a job never reads its own output.
//
// Each folder's images are sorted by name before `engine` shuffles them, so a
// seeded engine gives the same plan whatever order a folder is listed in.
//
// `report` hears the folders listed and the images found in them so far:
// after the first folder, then at most every tenth of a second, and once the
// walk is over. Once `cancel` is raised the walk enters no further folder,
// and the plan it returns is incomplete.
JobPlan plan_job(const JobParams& params, const WatermarkPools* pools, std::mt19937_64& engine,
                 const CancelFlag* cancel = nullptr, const PlanningReport& report = {});

// Grid `g` (from 0) of `folder` of a plan of `params`, as it is made and saved.
GridTask grid_task(const JobParams& params, const PlannedFolder& folder, int g);

// The file grid `number` of `folder` is saved as.
std::filesystem::path grid_target(const JobParams& params, const PlannedFolder& folder, long long number);

// The grid of `plan` at `place` (from 1, at most total_tasks), as grid_task() gives it.
GridTask grid_task_at(const JobParams& params, const JobPlan& plan, int place);

// A grid's file name: "{number}-{slug}{extension}", or "{number}{extension}"
// for an empty slug, the extension that of `format` (".jpg" for JPEG); the
// number padded with zeros to `digits` digits, and written in full when it
// has more.
std::filesystem::path grid_file_name(long long number, const std::string& slug, int digits, OutputFormat format);

// The text mark of the grid saved as `number` from the photos of `folder`:
// the job's text with its placeholders filled in (fill_placeholders()),
// {number} padded as the file name pads it. Empty when the job has none.
std::string grid_text(const JobParams& params, const std::filesystem::path& folder, long long number);

}  // namespace quillmere
