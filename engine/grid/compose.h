#pragma once

#include <string>

#include <vips/vips8>

#include "engine/files/watermark_pools.h"
#include "engine/job/cell_fit.h"
#include "engine/job/reading_options.h"

namespace quillmere {

// One grid: a total_w x total_h RGB canvas of color `bg`, each image of
// `group` placed in its cell as `fit` says (by default stretched) with
// Lanczos3, read as `reading` says, cells filling the top row left to right,
// then the bottom row. Throws for a color that does not read
// (before any file is opened), a source that does not decode (naming it), or
// cells below one pixel; never returns a partial grid.
vips::VImage compose_grid(const PathList& group, int cols, int rows, int total_w, int total_h, int gap,
                          const std::string& bg, CellFit fit = CellFit::stretch, const ReadingOptions& reading = {});

}  // namespace quillmere
