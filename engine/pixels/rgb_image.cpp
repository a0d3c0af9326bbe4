/*
 * Scales, loads and saves RGB images held in plain buffers, by lending their pixels to the image
 * library and evaluating its result into a new buffer.
 */
#include "engine/pixels/rgb_image.h"

#include "engine/pixels/decode.h"
#include "engine/pixels/library_image.h"
#include "engine/pixels/resize.h"
#include "engine/pixels/save.h"
#include "engine/pixels/vips_errors.h"

namespace quillmere {

RgbImage scaled_rgb_image(const RgbImage& image, int width, int height)
{
    // `image` is read in place, so evaluation has to finish inside this call.
    return with_vips_context("Cannot scale the image",
                             [&] { return to_rgb_image(resize_exact(from_rgb_image(image), width, height)); });
}

RgbImage decode_rgb_image(const std::filesystem::path& path, int target_width, int target_height)
{
    return with_vips_context("Cannot read image", [&] {
        return to_rgb_image(decode_image(path, Alpha::drop, target_width, target_height));
    });
}

void save_rgb_png(const RgbImage& image, const std::filesystem::path& target)
{
    save_png(from_rgb_image(image), target);
}

}  // namespace quillmere
