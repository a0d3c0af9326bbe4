#pragma once

#include <vips/vips8>

#include "engine/options/color_reading.h"

namespace quillmere {

// A width x height sRGB image of one color, 3 bands of 8 bits, held in
// memory of its own, so it can be drawn on in place.
vips::VImage solid_image(int width, int height, Rgb color);

}  // namespace quillmere
