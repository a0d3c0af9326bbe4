#include "engine/grid/watermark.h"

#include "engine/decode/decode.h"
#include "engine/files/paths.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

vips::VImage apply_watermark(const vips::VImage& base_img, const std::filesystem::path& watermark_img_path,
                             const ReadingOptions& reading, const CancelFlag* cancel)
{
    // Colors as viewers show them, but the mark as stored: a watermark is
    // drawn for the grid's shape, whatever its tag says.
    ReadingOptions as_stored = reading;
    as_stored.upright = false;
    const int width = base_img.width();
    const int height = base_img.height();
    SourceDecoding mark(watermark_img_path, Alpha::keep, as_stored, cancel);
    mark.start({width, height}, {0, 0, width, height});
    // Stretched over the whole grid with premultiplied alpha, so the color
    // of fully transparent pixels never bleeds into the edges it touches.
    // Eight bits per sample are enough for the resampling and halve the
    // memory traffic of a float pipeline. The mark streams into its
    // resampling, so only the grid-sized result is held.
    const vips::VImage scaled = mark.made([&](const vips::VImage& source) {
        return resize_exact(source.premultiply().round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR), width,
                            height);
    });
    return with_vips_context("Cannot apply watermark '" + path_text(watermark_img_path) + "'", [&] {
        const vips::VImage alpha = scaled[3];
        const vips::VImage color = scaled.extract_band(0, vips::VImage::option()->set("n", 3));
        // out = watermark * alpha + grid * (1 - alpha), the watermark already weighted.
        return (color + base_img * (255 - alpha) / 255)
            .round(VIPS_OPERATION_ROUND_RINT)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    });
}

}  // namespace quillmere
