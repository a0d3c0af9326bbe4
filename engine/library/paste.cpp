/*
 * Clips a piece to its canvas and copies the overlapping rows straight into the canvas's memory.
 */
#include "engine/library/paste.h"

#include <algorithm>
#include <cstring>

#include "engine/library/evaluate_here.h"

namespace quillmere {

void paste(vips::VImage& canvas, const vips::VImage& piece, int x, int y)
{
    const vips::VImage held = evaluated_here(piece, piece.height());
    VipsImage* to = canvas.get_image();
    VipsImage* from = held.get_image();
    if (from->Bands != to->Bands || from->BandFmt != to->BandFmt)
        throw vips::VError("a piece pasted must have its canvas's bands and format");
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // A piece 30 wide at x = -10 on a canvas 100 wide gives left 0 and right 20: 20 columns, read
    // from the piece's column left - x = 10.
    const int right = std::min(x + from->Xsize, to->Xsize);
    const int bottom = std::min(y + from->Ysize, to->Ysize);
    if (left >= right || top >= bottom)
        return;
    const std::size_t bytes = static_cast<std::size_t>(right - left) * VIPS_IMAGE_SIZEOF_PEL(to);
    for (int row = top; row < bottom; ++row)
        std::memcpy(VIPS_IMAGE_ADDR(to, left, row), VIPS_IMAGE_ADDR(from, left - x, row - y), bytes);
}

}  // namespace quillmere
