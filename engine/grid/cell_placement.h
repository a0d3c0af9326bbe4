#pragma once

#include "engine/job/cell_fit.h"
#include "engine/job/pixel_types.h"

namespace quillmere {

// Where a photo goes in its cell: the whole photo is scaled to `scaled`, the
// part `window` of it is kept, and that part lies at (`offset_x`, `offset_y`)
// in the cell.
//
// - stretch: scaled to the cell, all of it kept.
// - fill: scaled to cover the cell with the aspect ratio kept (one side the
//   cell's, the other rounded and at least the cell's), a cell-sized window
//   cut from the middle (the spare room halved, rounded down).
// - fill_smart: scaled as fill, all of it kept: the cut is chosen later, by
//   what the photo shows.
// - fit: scaled to fit inside the cell with the aspect ratio kept (one side
//   the cell's, the other rounded and at least 1 pixel), all of it kept,
//   placed in the middle of the cell (the spare room halved, rounded down).
struct CellPlacement {
    PixelSize scaled;
    PixelRect window;
    int offset_x = 0;
    int offset_y = 0;
};

// `photo` is the size the photo is seen at (after turning it upright), `cell`
// at least 1 x 1.
CellPlacement place_photo(PixelSize photo, PixelSize cell, CellFit fit);

}  // namespace quillmere
