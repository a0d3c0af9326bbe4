/*
 * Moves 8-bit RGB pixels between the library's images and plain RgbImage buffers, copying on the
 * way out and borrowing on the way in.
 */
#include "engine/library/library_image.h"

#include <cstring>

namespace quillmere {

RgbImage to_rgb_image(const vips::VImage& image)
{
    RgbImage out{image.width(), image.height(), {}};
    std::size_t size = 0;
    void* bytes = image.write_to_memory(&size);
    out.pixels.resize(size);
    std::memcpy(out.pixels.data(), bytes, size);
    // write_to_memory() hands over a buffer from GLib's allocator, so g_free() must release it.
    g_free(bytes);
    return out;
}

vips::VImage from_rgb_image(const RgbImage& image)
{
    return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(image.pixels.data()), image.pixels.size(),
                                         image.width, image.height, 3, VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace quillmere
