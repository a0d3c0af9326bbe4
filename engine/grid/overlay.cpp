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

// The part of `rect` inside a picture `size` large; empty when none is.
PixelRect inside(const PixelRect& rect, PixelSize size)
{
    const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, size.width), bottom = std::min(rect.y + rect.height, size.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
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

vips::VImage laid_over_at(const vips::VImage& base, const vips::VImage& layer, const std::vector<PixelRect>& spots)
{
    if (spots.size() == 1 && spots.front() == PixelRect{0, 0, base.width(), base.height()})
        return blended(base, layer).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The patches are blended one by one and drawn into a copy of `base` of
    // its own: a chain of inserts, one a spot, would have the whole chain
    // below every patch evaluated again for it when the grid is made.
    vips::VImage result = vips::VImage::new_memory();
    base.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).write(result);
    for (const PixelRect& spot : spots) {
        const PixelRect seen = inside(spot, {base.width(), base.height()});
        if (seen.width == 0 || seen.height == 0)
            continue;
        const vips::VImage under = result.extract_area(seen.x, seen.y, seen.width, seen.height);
        const vips::VImage part =
            seen == spot ? layer : layer.extract_area(seen.x - spot.x, seen.y - spot.y, seen.width, seen.height);
        result.draw_image(blended(under, part).copy_memory(), seen.x, seen.y);
    }
    return result;
}

vips::VImage laid_over(const vips::VImage& base, const vips::VImage& layer, const std::vector<PixelRect>& areas,
                       const std::vector<PixelRect>& places)
{
    const PixelRect span = span_of(places);
    std::vector<PixelRect> spots;
    for (const PixelRect& area : areas)
        spots.push_back({area.x + span.x, area.y + span.y, span.width, span.height});
    return laid_over_at(base, pattern(layer, places, span), spots);
}

}  // namespace quillmere
