#pragma once

#include <cstdint>
#include <vector>

namespace quillmere {

// A picture of one 8-bit band, row after row.
struct GreyPlane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
};

// `plane` with each value the largest within `radius` of it across and down:
// dilated by a square 2 * radius + 1 wide, nothing beyond the edges. Its
// cost does not grow with the radius: each axis takes three comparisons a
// value, whatever the square's size.
GreyPlane dilated(const GreyPlane& plane, int radius);

}  // namespace quillmere
