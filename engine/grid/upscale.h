#pragma once

#include <vips/vips8>

#include "engine/plan/grid_spec.h"

namespace quillmere {

// The finished grid at the size it is saved, `grid_spec.output`, resampled with
// Lanczos3; a factor of exactly 1.0 returns the grid untouched.
vips::VImage upscale_grid(const vips::VImage& grid, const GridSpec& grid_spec);

}  // namespace quillmere
