#include "engine/grid/watermark.h"

#include "engine/decode/decode.h"
#include "engine/files/paths.h"
#include "engine/grid/overlay.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

namespace {

// The mark at `size`, its colors weighted by its alpha, both times `opacity` %.
// Premultiplied, so the color of fully transparent pixels never bleeds into
// the edges it touches. Eight bits per sample are enough for the resampling
// and halve the memory traffic of a float pipeline. The mark streams into
// its resampling, so only the result is held.
vips::VImage scaled_mark(SourceDecoding& mark, PixelSize size, int opacity)
{
    mark.start(size, {0, 0, size.width, size.height});
    return mark.made([&](const vips::VImage& source) {
        const vips::VImage scaled =
            resize_window(source.premultiply().round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR),
                          mark.covered(), size, {0, 0, size.width, size.height});
        if (opacity == 100)
            return scaled;
        return (scaled * (opacity / 100.0)).round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
    });
}

}  // namespace

vips::VImage apply_watermark(const vips::VImage& base_img, const std::filesystem::path& watermark_img_path,
                             const ReadingOptions& reading, const CancelFlag* cancel, const ImageMarkLayout& layout)
{
    if (layout.style.opacity == 0)
        return base_img;
    const std::vector<PixelRect> areas =
        layout.areas.empty() ? std::vector<PixelRect>{{0, 0, base_img.width(), base_img.height()}} : layout.areas;
    SourceDecoding mark(watermark_img_path, Alpha::keep, mark_reading(reading), cancel);
    const std::vector<PixelRect> places = image_mark_places({areas.front().width, areas.front().height},
                                                            mark.stored_size(), layout.style,
                                                            path_text(watermark_img_path));
    const vips::VImage scaled =
        scaled_mark(mark, {places.front().width, places.front().height}, layout.style.opacity);
    return with_vips_context("Cannot apply watermark '" + path_text(watermark_img_path) + "'", [&] {
        return laid_over(base_img, scaled, areas, places);
    });
}

}  // namespace quillmere
