#include "engine/library/solid_image.h"

#include <cstring>

namespace quillmere {

vips::VImage solid_image(int width, int height, Rgb color)
{
    // Filled in place rather than by the library's operations, which would
    // hand the few rows of so simple an image between threads.
    vips::VImage image = vips::VImage::new_memory();
    VipsImage* raw = image.get_image();
    vips_image_init_fields(raw, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB,
                           1.0, 1.0);
    if (vips_image_write_prepare(raw))
        throw vips::VError();
    VipsPel* first = VIPS_IMAGE_ADDR(raw, 0, 0);
    for (int x = 0; x < width; ++x)
        std::memcpy(first + 3 * x, color.data(), 3);
    for (int y = 1; y < height; ++y)
        std::memcpy(VIPS_IMAGE_ADDR(raw, 0, y), first, VIPS_IMAGE_SIZEOF_LINE(raw));
    return image;
}

}  // namespace quillmere
