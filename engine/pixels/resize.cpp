#include "engine/pixels/resize.h"

#include <utility>
#include <vector>

#include "engine/pixels/lanczos.h"

namespace quillmere {

vips::VImage resize_exact(vips::VImage image, int width, int height)
{
    // The vertical pass runs along rows and vectorises; the horizontal pass
    // costs more per pixel, so it goes where there are fewer rows: after a
    // reduction down, before an enlargement down.
    std::vector<std::pair<Axis, int>> passes;
    if (width != image.width())
        passes.emplace_back(Axis::horizontal, width);
    if (height != image.height())
        passes.emplace(height < image.height() ? passes.begin() : passes.end(), Axis::vertical, height);
    // Each pass over an 8-bit image rounds and clips to 8 bits, as Pillow's
    // passes do, so an enlarged grid matches Pillow's to the rounding.
    for (const auto& [axis, size] : passes)
        image = lanczos3_resample(image, axis, size);
    return image;
}

}  // namespace quillmere
