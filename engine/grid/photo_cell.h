#pragma once

#include <filesystem>

#include <vips/vips8>

#include "engine/job/cell_fit.h"
#include "engine/job/pixel_types.h"
#include "engine/job/reading_options.h"
#include "engine/options/color_reading.h"

namespace quillmere {

// The cell of one photo: exactly cell.width x cell.height, 3 bands, in
// memory. The photo is read as `reading` asks (seen upright with
// `reading.upright`), placed as `fit` says (cell_placement.h) with Lanczos3,
// and with CellFit::fit the color `bg` fills the rest of the cell.
//
// The file is opened first: a source that does not decode fails naming it
// (UnreadableImage), even when the cell is below one pixel, which then
// fails with std::invalid_argument.
vips::VImage make_cell(const std::filesystem::path& photo, PixelSize cell, CellFit fit, const ReadingOptions& reading,
                       Rgb bg);

}  // namespace quillmere
