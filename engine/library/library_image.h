#pragma once

#include <vips/vips8>

#include "engine/job/rgb_image.h"

namespace quillmere {

// Evaluates a 3-band 8-bit image into a plain buffer.
RgbImage to_rgb_image(const vips::VImage& image);

// An image that reads `image`'s pixels in place: keep `image` alive and
// unchanged while the result is used.
vips::VImage from_rgb_image(const RgbImage& image);

}  // namespace quillmere
