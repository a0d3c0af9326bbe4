#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

enum class JobMode { run, preview };

// Everything one job needs, built fresh by the front end for each job and only
// read by the worker that receives it. Paths are UTF-8 text, already trimmed.
struct JobParams {
    std::string input_path;       // never empty; named an existing folder at start
    std::string output_path;      // may be empty only in preview mode
    std::string watermark_path;   // empty: no watermarks; anything else: unique-watermark policy
    int requested_num_grids = 100;  // cap per folder; below 1 plans nothing
    int images_per_grid = 2;        // 2, 4, 6 or 8; anything else fails the job at its start
    double upscale_factor = 1.0;    // exactly 1.0: the grid is not resampled
    int total_w = 600;
    int total_h = 1200;
    int gap = 0;
    std::string bg_color = "#000000";  // never empty
    std::string prefix_slug;           // result of slugify(); may be empty
    int start_number = 1;              // at least 1
    JobMode mode = JobMode::run;
    int number_digits = 0;             // file numbers padded with zeros to this width; 0: not padded
    bool skip_unreadable = false;      // a grid with a photo that cannot be read is left out, not fatal
    std::string record_path;           // where a run writes the list of its grids; empty: no list
    std::optional<std::uint64_t> seed; // the shuffles' seed; nothing: one is drawn for the job
};

}  // namespace quillmere
