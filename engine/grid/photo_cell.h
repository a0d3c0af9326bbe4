#pragma once

#include <filesystem>

#include <vips/vips8>

#include "engine/job/job_queue.h"
#include "engine/plan/grid_spec.h"

namespace quillmere {

// The cell of one photo for a grid of `grid_spec`: exactly its cell size, 3
// bands, in memory. The photo is read as `grid_spec.reading` asks (seen upright
// with `reading.upright`), placed as `grid_spec.fit` says (cell_placement.h) with
// Lanczos3, and with CellFit::fit the background fills the rest of the cell.
// Memory and time follow the cell, not the photo: a photo of any size or
// shape streams through the resampling. With `cancel`, raising it stops the
// work within a strip of rows.
// Throws UnreadableImage naming the photo for any failure: a source that does
// not decode, out of memory, a cancel.
vips::VImage make_cell(const std::filesystem::path& photo, const GridSpec& grid_spec,
                       const CancelFlag* cancel = nullptr);

}  // namespace quillmere
