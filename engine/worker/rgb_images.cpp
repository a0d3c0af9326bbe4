/*
 * Each function here wraps one round trip through the imaging library: a picture enters as a
 * library image, from memory or a decoded file, is resized or saved there, and leaves as a plain
 * RgbImage or a PNG.
 */
#include "engine/worker/rgb_images.h"

#include "engine/decode/decode.h"
#include "engine/grid/cell_placement.h"
#include "engine/library/library_image.h"
#include "engine/library/save.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

RgbImage scaled_rgb_image(const RgbImage& image, int width, int height)
{
    return with_vips_context("Cannot scale the image",
                             [&] { return to_rgb_image(resize_exact(from_rgb_image(image), width, height)); });
}

RgbImage decode_rgb_image(const std::filesystem::path& path, int target_width, int target_height)
{
    return with_vips_context("Cannot read image", [&] {
        SourceDecoding source(path, Alpha::drop);
        const PixelSize stored = source.stored_size();
        // Both sides must fit for the stored size to stand: with a target of 800 x 800, 300 x 200
        // stays, while 4000 x 3000 becomes 800 x 600.
        const PixelSize size = stored.width <= target_width && stored.height <= target_height
                                   ? stored
                                   : place_photo(stored, {target_width, target_height}, CellFit::fit).scaled;
        const PixelRect whole{0, 0, size.width, size.height};
        source.start(size, whole);
        return to_rgb_image(source.scaled(size, whole));
    });
}

void save_rgb_png(const RgbImage& image, const std::filesystem::path& target)
{
    save_png(from_rgb_image(image), target);
}

}  // namespace quillmere
