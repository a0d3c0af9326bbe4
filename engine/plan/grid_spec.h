#pragma once

#include "engine/job/cell_fit.h"
#include "engine/job/job_params.h"
#include "engine/job/output_format.h"
#include "engine/job/pixel_types.h"
#include "engine/job/reading_options.h"
#include "engine/plan/layout.h"
#include "engine/plan/mark_geometry.h"

namespace quillmere {

// What every grid of a job looks like, worked out once per job from its
// JobParams and checked before any folder is walked or anything is written.
// The grid code takes it and only computes pixels: every size in it is at
// least one pixel and within the pixel limit.
struct GridSpec {
    PixelSize canvas;      // the grid as composed
    CellGeometry cells;    // layout, cell size and gap on the canvas
    Rgb background{};      // the canvas, the strips the cells leave, the room a fitted photo leaves
    CellFit fit = CellFit::stretch;
    ReadingOptions reading;
    double upscale_factor = 1.0;  // exactly 1.0: the grid is saved as composed
    PixelSize output;             // the grid as saved: the canvas times the factor, fractions dropped
    ImageMarkLayout mark;         // how a grid's watermark is laid on the canvas; never without areas
    TextMarkLayout text;          // the text drawn on the grid as saved; no areas when none
    OutputEncoding encoding;      // how the grid is saved

    int images_per_grid() const { return cells.layout.cols * cells.layout.rows; }
    PixelSize cell_size() const { return {cells.cell_w, cells.cell_h}; }
};

// The grid of `params`. Throws InvalidOptions, one message per kind of
// refusal, checked in this order: images per grid without a layout (when the
// job has no custom layout) or a custom layout that cannot be used, a
// background color that does not read, a canvas without pixels or above the
// pixel limit, cells below one pixel (saying whether the gap, the margin or
// the canvas leaves no room) or above the limit, an upscaled grid below one pixel or
// above the limit, a text mark with an unknown placeholder or a stray brace,
// a text color that does not read, a text below one pixel high, and a
// file-size limit on PNG files, which have no quality to lower. A watermark's own size is not known here: its places are
// checked against each planned watermark (image_mark_places()).
GridSpec make_grid_spec(const JobParams& params);

}  // namespace quillmere
