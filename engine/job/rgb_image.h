#pragma once

#include <cstdint>
#include <vector>

namespace quillmere {

// A finished RGB image held in memory: 3 bytes per pixel, rows top to bottom,
// no padding. It owns its pixels and references no library object, so it can
// cross from the worker thread to the window thread, and the front ends can
// use it without the image library's headers.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace quillmere
