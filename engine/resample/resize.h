#pragma once

#include <vips/vips8>

#include "engine/job/pixel_types.h"
#include "engine/resample/pixel_extent.h"

namespace quillmere {

// Resamples `image` to exactly width x height with separable Lanczos3, one
// axis after the other, aspect ratio not kept; reductions stretch the kernel,
// so there is no box pre-shrink. An axis already at size is untouched.
vips::VImage resize_exact(vips::VImage image, int width, int height);

// The part `window` of resize_exact(image, scaled.width, scaled.height),
// the same pixels to the bit, but only the window is computed, and only the
// part of `image` it reads is asked for.
vips::VImage resize_window(vips::VImage image, PixelSize scaled, PixelRect window);

// The same for an image that covers only `covered` of its pixels (a reduced
// decode, pixel_extent.h): the picture it covers is what is scaled to
// `scaled`, so the result lies where a full-size decode's would, up to its
// right and bottom edges.
vips::VImage resize_window(vips::VImage image, PixelExtent covered, PixelSize scaled, PixelRect window);

}  // namespace quillmere
