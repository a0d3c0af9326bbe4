#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/job/job_params.h"
#include "engine/plan/job_plan.h"

namespace quillmere {

// The list of the grids a run saved, so that anyone can tell which photos
// and which watermark went into each file, and repeat the run. It is a UTF-8
// CSV file (RFC 4180, CR LF line ends): a comment line "# seed: N" with the
// seed of the job's shuffles (and "; shard K/N" for one shard of a job, and
// "; watermarks reused" when its watermarks go round their pools), the
// header line
// "file,number,folder,photos,watermark", then one line per saved or kept
// grid, in plan order:
// - file: the grid below the output tree's root (the output folder joined
//   with the input folder's name), "sub/3.jpg";
// - number: its file number, without padding;
// - folder: its photo folder below the input folder, "." for the input folder itself;
// - photos: its photos cell by cell, below the input folder, joined with "|";
// - watermark: its watermark below the watermark folder; empty without one.
class RunRecord {
public:
    RunRecord(const JobParams& params, std::uint64_t seed);

    // One saved grid: `task` of `folder`, saved as `file` with `number`
    // (which differ from the task's when grids before it were skipped).
    void add(const PlannedFolder& folder, const GridTask& task, const std::filesystem::path& file, long long number);

    // Writes the list to the record's path, creating its folder when missing,
    // through a temporary file renamed over it, so that it is never seen
    // half-written. Throws std::runtime_error naming the file.
    void write() const;

private:
    std::filesystem::path file_;
    std::filesystem::path input_;
    std::filesystem::path output_root_;
    std::filesystem::path watermarks_;
    std::string text_;
};

}  // namespace quillmere
