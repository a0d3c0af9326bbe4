#include "engine/grid/dilation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quillmere {

namespace {

using Plane = std::vector<std::uint8_t>;

// Each row of `plane` (`width` wide) with each pixel the largest within
// `radius` of it along the row. The row is read as padded with `radius`
// zeros at each end and cut in blocks of the window's length: the largest
// so far from each block's start, and to each block's end, give any window,
// which spans at most two blocks, in one comparison.
void dilate_rows(Plane& plane, int width, int radius)
{
    const int window = 2 * radius + 1;
    const int padded = width + 2 * radius;
    std::vector<std::uint8_t> from_start(static_cast<std::size_t>(padded)), to_end(static_cast<std::size_t>(padded));
    for (std::size_t row = 0; row < plane.size(); row += static_cast<std::size_t>(width)) {
        std::uint8_t* pixels = plane.data() + row;
        const auto at = [&](int i) -> std::uint8_t { return i < radius || i >= radius + width ? 0 : pixels[i - radius]; };
        for (int i = 0; i < padded; ++i)
            from_start[i] = i % window == 0 ? at(i) : std::max(from_start[i - 1], at(i));
        for (int i = padded - 1; i >= 0; --i)
            to_end[i] = i % window == window - 1 || i == padded - 1 ? at(i) : std::max(to_end[i + 1], at(i));
        for (int x = 0; x < width; ++x)
            pixels[x] = std::max(to_end[x], from_start[x + 2 * radius]);
    }
}

Plane transposed(const Plane& plane, int width, int height)
{
    Plane turned(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            turned[static_cast<std::size_t>(x) * height + y] = plane[static_cast<std::size_t>(y) * width + x];
    return turned;
}

}  // namespace

vips::VImage dilated(const vips::VImage& coverage, int radius)
{
    const int width = coverage.width(), height = coverage.height();
    std::size_t length = 0;
    auto* bytes = static_cast<std::uint8_t*>(coverage.write_to_memory(&length));
    Plane plane(bytes, bytes + length);
    g_free(bytes);
    dilate_rows(plane, width, radius);
    plane = transposed(plane, width, height);
    dilate_rows(plane, height, radius);
    plane = transposed(plane, height, width);
    // Copied out, as `plane` goes with this call.
    VipsImage* out = vips_image_new_from_memory_copy(plane.data(), plane.size(), width, height, 1, VIPS_FORMAT_UCHAR);
    if (!out)
        throw vips::VError();
    return vips::VImage(out);
}

}  // namespace quillmere
