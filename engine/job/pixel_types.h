#pragma once

#include <array>
#include <cstdint>

namespace quillmere {

// A color as 8-bit red, green and blue.
using Rgb = std::array<std::uint8_t, 3>;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A rectangle of whole pixels: its top-left pixel and its size.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

}  // namespace quillmere
