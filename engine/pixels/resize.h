#pragma once

#include <vips/vips8>

namespace quillmere {

// Resamples `image` to exactly width x height with Lanczos3, each axis on its
// own, aspect ratio not kept. Reducing uses the library's Lanczos reduce with
// no box pre-shrink; enlarging uses lanczos3_enlarge(), since the library
// enlarges with a bicubic interpolator. An axis already at size is untouched.
vips::VImage resize_exact(vips::VImage image, int width, int height);

}  // namespace quillmere
