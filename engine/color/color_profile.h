#pragma once

#include <vips/vips8>

namespace quillmere {

// `image` converted to 8-bit sRGB from the ICC profile embedded in it
// (relative colorimetric, the usual intent of viewers), alpha kept. A CMYK
// image without a usable profile goes through the library's generic CMYK
// profile, so its colors are right rather than inverted or dull. An image
// without a profile is taken to be sRGB already, and so is one whose
// profile does not parse or does not fit its color space: such a photo is
// shown as stored rather than failed.
vips::VImage convert_to_srgb(const vips::VImage& image);

}  // namespace quillmere
