#pragma once

#include <vips/vips8>

namespace quillmere {

// The finished grid scaled by `factor` with Lanczos3, each side cut to a whole
// number by dropping its fraction; exactly 1.0 returns the grid untouched.
// Throws std::invalid_argument when the scaled grid would be below one pixel
// or above the pixel limit, before anything is allocated.
vips::VImage upscale_grid(const vips::VImage& grid, double factor);

}  // namespace quillmere
