#pragma once

#include <cstdint>
#include <vector>

#include <vips/vips8>

namespace quillmere {

// A finished RGB image held in memory: 3 bytes per pixel, rows top to bottom,
// no padding. It owns its pixels and references no library object, so it can
// cross from the worker thread to the window thread.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Evaluates a 3-band 8-bit image into a plain buffer.
RgbImage to_rgb_image(const vips::VImage& image);

// An image that reads `image`'s pixels in place: keep `image` alive and
// unchanged while the result is used.
vips::VImage from_rgb_image(const RgbImage& image);

}  // namespace quillmere
