#include "engine/grid/cell_placement.h"

#include <algorithm>
#include <cstdint>

namespace quillmere {

namespace {

// side * numerator / denominator, rounded half up, at least 1.
int scale_side(int side, int numerator, int denominator)
{
    const std::int64_t twice = 2 * static_cast<std::int64_t>(side) * numerator + denominator;
    return std::max<int>(1, static_cast<int>(twice / (2 * static_cast<std::int64_t>(denominator))));
}

// The photo scaled so that its width is the cell's (`by_width`) or its height.
PixelSize scaled_to(PixelSize photo, PixelSize cell, bool by_width)
{
    if (by_width)
        return {cell.width, scale_side(photo.height, cell.width, photo.width)};
    return {scale_side(photo.width, cell.height, photo.height), cell.height};
}

PixelRect whole(PixelSize size)
{
    return {0, 0, size.width, size.height};
}

}  // namespace

CellPlacement place_photo(PixelSize photo, PixelSize cell, CellFit fit)
{
    // The photo is wider than the cell, in proportion, when w / h > cw / ch.
    const bool wider = static_cast<std::int64_t>(photo.width) * cell.height >
                       static_cast<std::int64_t>(cell.width) * photo.height;
    switch (fit) {
    case CellFit::stretch:
        return {cell, whole(cell)};
    case CellFit::fill:
    case CellFit::fill_smart: {
        // Covering: the side that fits less tightly sets the scale, and the
        // other, rounded, is never below the cell's.
        const PixelSize scaled = scaled_to(photo, cell, !wider);
        if (fit == CellFit::fill_smart)
            return {scaled, whole(scaled)};
        return {scaled,
                {(scaled.width - cell.width) / 2, (scaled.height - cell.height) / 2, cell.width, cell.height}};
    }
    case CellFit::fit: {
        const PixelSize scaled = scaled_to(photo, cell, wider);
        return {scaled, whole(scaled), (cell.width - scaled.width) / 2, (cell.height - scaled.height) / 2};
    }
    }
    return {cell, whole(cell)};
}

}  // namespace quillmere
