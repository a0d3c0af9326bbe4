#include "engine/library/solid_image.h"

namespace quillmere {

vips::VImage solid_image(int width, int height, Rgb color)
{
    return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
        .new_from_image({double(color[0]), double(color[1]), double(color[2])})
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace quillmere
