#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/files/file_identity.h"
#include "engine/files/watermark_pools.h"
#include "engine/job/job_params.h"
#include "engine/job/job_queue.h"

namespace quillmere {

// One grid of the job, settled before any pixel is made.
struct GridTask {
    long long number = 0;                            // the file number it is saved under
    std::filesystem::path target;                    // the file it is saved as
    PathList sources;                                // its photos, cell by cell
    std::optional<std::filesystem::path> watermark;  // its own watermark, when watermarking
    std::string text;                                // its text mark, placeholders filled in; empty: none
};

// One folder of the input tree that gets grids.
struct PlannedFolder {
    std::filesystem::path root;           // the folder as the walk gives it
    std::filesystem::path output_folder;  // where its grids go, mirroring the input tree
    PathList images;                      // every image of the folder, shuffled once
    std::vector<GridTask> grids;          // at least one, in the order they are made
};

// Every grid of a job, in the order they are made and numbered.
struct JobPlan {
    std::vector<PlannedFolder> folders;
    int total_tasks = 0;
    // Every folder the walk read, by identity, so that an output folder that
    // is one of them is caught before anything is written there.
    std::map<FileIdentity, std::filesystem::path> input_folders;
};

// The planning pass. Walks the input tree in walk order and plans each folder
// that has enough images: its images shuffled once, grid g taking the g-th
// run of them, as many grids as `requested_num_grids` and the images allow
// and, when `pools` is given (watermarking on), as its pool still has free
// watermarks. Folders that share a pool reserve in walk order, each grid
// taking the next free watermark in pool order, so every grid's watermark is
// its own. File numbers run on across folders from the start number.
//
// The job's own output folder is passed over when it lies inside the input
// tree, so a later run never takes earlier grids for photos; and the walk
// ends before any grid is made, so a job never reads its own output.
//
// Each folder's images are sorted by name before `engine` shuffles them, so a
// seeded engine gives the same plan whatever order a folder is listed in.
//
// Once `cancel` is raised the walk enters no further folder, and the plan it
// returns is incomplete.
JobPlan plan_job(const JobParams& params, const WatermarkPools* pools, std::mt19937_64& engine,
                 const CancelFlag* cancel = nullptr);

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
