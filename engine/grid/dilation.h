#pragma once

#include <vips/vips8>

namespace quillmere {

// `coverage` (one band, 8 bits) with each pixel the largest within
// `radius` pixels of it across and down: dilated by a square 2 * radius + 1
// wide, nothing beyond the edges. Its cost does not grow with the radius:
// each axis takes three comparisons a pixel, whatever the square's size.
vips::VImage dilated(const vips::VImage& coverage, int radius);

}  // namespace quillmere
