#pragma once

#include <vips/vips8>

namespace quillmere {

// Resamples `image` to exactly width x height with separable Lanczos3, one
// axis after the other, aspect ratio not kept; reductions stretch the kernel,
// so there is no box pre-shrink. An axis already at size is untouched.
vips::VImage resize_exact(vips::VImage image, int width, int height);

}  // namespace quillmere
