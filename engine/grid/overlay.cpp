#include "engine/grid/overlay.h"

#include <algorithm>

namespace quillmere {

namespace {

PixelRect span_of(const std::vector<PixelRect>& places)
{
    int left = places.front().x, top = places.front().y, right = left, bottom = top;
    for (const PixelRect& place : places) {
        left = std::min(left, place.x);
        top = std::min(top, place.y);
        right = std::max(right, place.x + place.width);
        bottom = std::max(bottom, place.y + place.height);
    }
    return {left, top, right - left, bottom - top};
}

// The copies at `places` on a clear layer as large as `span`.
vips::VImage pattern(const vips::VImage& layer, const std::vector<PixelRect>& places, const PixelRect& span)
{
    if (places.size() == 1)
        return layer;
    vips::VImage canvas = vips::VImage::black(span.width, span.height, vips::VImage::option()->set("bands", 4))
                              .cast(VIPS_FORMAT_UCHAR)
                              .copy_memory();
    for (const PixelRect& place : places)
        canvas.draw_image(layer, place.x - span.x, place.y - span.y);
    return canvas;
}

vips::VImage blended(const vips::VImage& base, const vips::VImage& layer)
{
    const vips::VImage alpha = layer[3];
    const vips::VImage color = layer.extract_band(0, vips::VImage::option()->set("n", 3));
    return (color + base * (255 - alpha) / 255).round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
}

}  // namespace

vips::VImage laid_over(const vips::VImage& base, const vips::VImage& layer, const std::vector<PixelRect>& areas,
                       const std::vector<PixelRect>& places)
{
    const PixelRect span = span_of(places);
    const vips::VImage copies = pattern(layer, places, span);
    vips::VImage result = base;
    for (const PixelRect& area : areas) {
        const PixelRect at{area.x + span.x, area.y + span.y, span.width, span.height};
        if (at == PixelRect{0, 0, base.width(), base.height()})
            result = blended(result, copies);
        else
            result = result.insert(blended(result.extract_area(at.x, at.y, at.width, at.height), copies), at.x, at.y);
    }
    return result.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace quillmere
