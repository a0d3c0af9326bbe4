#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/job/cell_fit.h"
#include "engine/job/grid_layout.h"
#include "engine/job/initial_values.h"
#include "engine/job/mark_style.h"
#include "engine/job/output_format.h"
#include "engine/job/reading_options.h"
#include "engine/job/run_scope.h"

namespace quillmere {

enum class JobMode { run, preview };

// Everything one job needs, built fresh by the front end for each job and only
// read by the worker that receives it. Paths are UTF-8 text, already trimmed.
// The defaults are the option table's initial values.
struct JobParams {
    std::string input_path;       // never empty; named an existing folder at start
    std::string output_path;      // may be empty only in preview mode
    std::string watermark_path;   // empty: no watermarks; anything else: unique-watermark policy
    int requested_num_grids = initial_whole_number(Option::requested);  // cap per folder; below 1 plans nothing
    int images_per_grid = initial_whole_number(Option::per);  // 2, 4, 6 or 8; anything else fails the job at its start
    double upscale_factor = initial_decimal(Option::upscale);  // exactly 1.0: the grid is not resampled
    int total_w = initial_canvas_side(0);
    int total_h = initial_canvas_side(1);
    int gap = initial_whole_number(Option::gap);
    std::string bg_color{option_row(Option::bg).initial};  // never empty
    std::string prefix_slug;           // result of slugify(); may be empty
    int start_number = initial_whole_number(Option::startnum);  // at least 1
    JobMode mode = JobMode::run;
    int number_digits = initial_whole_number(Option::digits);  // zero-padded number width; 0: not padded
    bool skip_unreadable = initial_flag(Option::skip_unreadable);  // an unreadable photo's grid is left out
    std::string record_path;           // where a run writes the list of its grids; empty: no list
    std::optional<std::uint64_t> seed; // the shuffles' seed; nothing: one is drawn for the job
    CellFit fit = CellFit::stretch;    // how each photo fills its cell
    ReadingOptions reading{initial_flag(Option::upright), initial_flag(Option::srgb),
                           initial_flag(Option::heif)};  // orientation, color profiles, phone formats
    int preview_grid = 1;  // in preview mode: which grid of the plan, counted from 1
    std::string prefix_text;  // the prefix as typed, for a text mark's {prefix}
    ImageMarkStyle mark;      // how each grid's watermark is laid
    TextMarkStyle text_mark;  // text drawn on every grid; empty text: none
    std::optional<Layout> layout;  // the user's own columns and rows, overriding images_per_grid
    int margin = initial_whole_number(Option::margin);  // background pixels around the cells
    OutputFormat format = OutputFormat::jpeg;           // the saved files' format and extension
    int quality = initial_whole_number(Option::quality);  // 1 to 100; PNG ignores it
    int max_kb = initial_whole_number(Option::max_kb);    // largest file in KB of 1000 bytes; 0: no limit
    ExistingGrids existing = static_cast<ExistingGrids>(initial_choice(Option::existing, kExistingChoices));
    Shard shard;  // the grids this process makes; the whole plan unless the batch command splits it
    std::string preview_file;  // in preview mode: where the front end saves the grid shown; empty: nowhere
    MarkUse mark_use = static_cast<MarkUse>(initial_choice(Option::mark_use, kMarkUseChoices));

    bool operator==(const JobParams&) const = default;
};

}  // namespace quillmere
