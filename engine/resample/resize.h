#pragma once

#include <vips/vips8>

#include "engine/job/pixel_types.h"

namespace quillmere {

// Resamples `image` to exactly width x height with separable Lanczos3, one
// axis after the other, aspect ratio not kept; reductions stretch the kernel,
// so there is no box pre-shrink. An axis already at size is untouched.
vips::VImage resize_exact(vips::VImage image, int width, int height);

// The part `window` of resize_exact(image, scaled.width, scaled.height),
// the same pixels to the bit, but only the window is computed, and only the
// part of `image` it reads is asked for.
vips::VImage resize_window(vips::VImage image, PixelSize scaled, PixelRect window);

}  // namespace quillmere
