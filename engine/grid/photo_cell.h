#pragma once

#include <filesystem>

#include <vips/vips8>

#include "engine/plan/grid_spec.h"

namespace quillmere {

// The cell of one photo for a grid of `grid_spec`: exactly its cell size, 3
// bands, in memory. The photo is read as `grid_spec.reading` asks (seen upright
// with `reading.upright`), placed as `grid_spec.fit` says (cell_placement.h) with
// Lanczos3, and with CellFit::fit the background fills the rest of the cell.
// Throws UnreadableImage naming a source that does not decode.
vips::VImage make_cell(const std::filesystem::path& photo, const GridSpec& grid_spec);

}  // namespace quillmere
