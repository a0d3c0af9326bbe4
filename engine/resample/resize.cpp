#include "engine/resample/resize.h"

#include <utility>
#include <vector>

#include "engine/resample/lanczos.h"
#include "engine/resample/ordered_reduction.h"

namespace quillmere {

vips::VImage resize_exact(vips::VImage image, int width, int height)
{
    return resize_window(image, {width, height}, {0, 0, width, height});
}

vips::VImage resize_window(vips::VImage image, PixelSize scaled, PixelRect window)
{
    return resize_window(image, {static_cast<double>(image.width()), static_cast<double>(image.height())}, scaled,
                         window);
}

vips::VImage resize_window(vips::VImage image, PixelExtent covered, PixelSize scaled, PixelRect window)
{
    // A source streaming from its file is read once, in order: a reduction
    // that reads many input rows per output row would otherwise have its
    // threads ask for rows the file has already gone past.
    if (scaled.height < covered.height && reads_in_order(image))
        return reduce_in_order(image, covered, scaled, window);
    struct Pass {
        Axis axis;
        int size;
        int first;
        int count;
        double extent;
    };
    // The vertical pass runs along rows and vectorises; the horizontal pass
    // costs more per pixel, so it goes where there are fewer rows: after a
    // reduction down, before an enlargement down. The order follows the whole
    // resampling, so that a window is the same whichever part is cut.
    // An axis already at size, covered whole, is only cut.
    const bool keep_width = scaled.width == image.width() && covered.width == image.width();
    const bool keep_height = scaled.height == image.height() && covered.height == image.height();
    const int left = keep_width ? window.x : 0;
    const int top = keep_height ? window.y : 0;
    std::vector<Pass> passes;
    if (!keep_width)
        passes.push_back({Axis::horizontal, scaled.width, window.x, window.width, covered.width});
    if (!keep_height)
        passes.insert(scaled.height < covered.height ? passes.begin() : passes.end(),
                      {Axis::vertical, scaled.height, window.y, window.height, covered.height});
    // A reduction keeps its first pass's sums in float, so an 8-bit result
    // is rounded once, as close to the exact resampling as 8 bits go. An
    // enlargement rounds and clips each pass to 8 bits, as Pillow's passes
    // do, so an enlarged grid matches Pillow's to the rounding.
    const bool reduces = scaled.width < covered.width || scaled.height < covered.height;
    const VipsBandFormat format = image.format();
    const bool exact_between = passes.size() == 2 && reduces && format == VIPS_FORMAT_UCHAR;
    for (const Pass& pass : passes) {
        const bool first = &pass == &passes.front();
        image = lanczos3_resample(image, pass.axis, pass.size, pass.first, pass.count, pass.extent,
                                  exact_between ? (first ? VIPS_FORMAT_FLOAT : format) : VIPS_FORMAT_NOTSET);
    }
    if (image.width() != window.width || image.height() != window.height)
        image = image.extract_area(left, top, window.width, window.height);
    return image;
}

}  // namespace quillmere
