#include "engine/grid/text_mark.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/grid/dilation.h"
#include "engine/grid/overlay.h"
#include "engine/grid/text_fit.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

// The text's coverage, one band, as it was drawn measuring it; resampled
// down when even the smallest font is larger than the room.
vips::VImage rendered(const FittedText& fit)
{
    const vips::VImage& coverage = fit.coverage;
    const double shrink = std::min(static_cast<double>(fit.most.width) / coverage.width(),
                                   static_cast<double>(fit.most.height) / coverage.height());
    if (shrink >= 1)
        return coverage;
    return resize_exact(coverage, std::max(1, static_cast<int>(coverage.width() * shrink)),
                        std::max(1, static_cast<int>(coverage.height() * shrink)));
}

// Black on a light color, white on a dark one.
float opposite_brightness(const Rgb& color)
{
    const double luma = 0.299 * color[0] + 0.587 * color[1] + 0.114 * color[2];
    return luma >= 128 ? 0 : 255;
}

// `coverage` (one band, 8 bits) with `margin` zeros on every side.
GreyPlane padded(const vips::VImage& coverage, int margin)
{
    GreyPlane plane{coverage.width() + 2 * margin, coverage.height() + 2 * margin, {}};
    plane.values.resize(static_cast<std::size_t>(plane.width) * plane.height);
    std::size_t length = 0;
    auto* bytes = static_cast<std::uint8_t*>(coverage.write_to_memory(&length));
    for (int y = 0; y < coverage.height(); ++y)
        std::copy_n(bytes + static_cast<std::size_t>(y) * coverage.width(), coverage.width(),
                    plane.values.begin() + static_cast<std::ptrdiff_t>(
                                               static_cast<std::size_t>(y + margin) * plane.width + margin));
    g_free(bytes);
    return plane;
}

// The text's layer for laid_over() (RGBA, colors weighted by alpha) from its
// coverage with room for the outline: the text color through the coverage,
// over an outline `outline` pixels thick of the opposite brightness, both
// times the opacity. Made in one pass over the pixels.
vips::VImage text_layer(const GreyPlane& coverage, int outline, const TextMarkLayout& layout)
{
    const float opacity = static_cast<float>(layout.style.opacity) / 100;
    const GreyPlane under = outline > 0 ? dilated(coverage, outline) : GreyPlane{};
    const float dark = opposite_brightness(layout.color);
    std::vector<std::uint8_t> rgba(coverage.values.size() * 4);
    for (std::size_t i = 0; i < coverage.values.size(); ++i) {
        const float text_alpha = coverage.values[i] * opacity;
        // The outline shows where the text does not: outline * (1 - text alpha).
        const float outline_alpha = outline > 0 ? under.values[i] * opacity * (1 - text_alpha / 255) : 0;
        for (std::size_t band = 0; band < 3; ++band)
            rgba[4 * i + band] = static_cast<std::uint8_t>(
                std::lrint((layout.color[band] * text_alpha + dark * outline_alpha) / 255));
        rgba[4 * i + 3] = static_cast<std::uint8_t>(std::lrint(text_alpha + outline_alpha));
    }
    VipsImage* layer = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), coverage.width, coverage.height,
                                                       4, VIPS_FORMAT_UCHAR);
    if (!layer)
        throw vips::VError();
    return vips::VImage(layer);
}

}  // namespace

vips::VImage draw_text_mark(const vips::VImage& grid, const std::string& text, const TextMarkLayout& layout)
{
    if (text.empty() || layout.areas.empty() || layout.style.opacity == 0)
        return grid;
    const std::optional<FittedText> fit = fitted_text(text, layout);
    if (!fit)
        return grid;
    return with_vips_context("Cannot draw the text mark \"" + quoted_part(printable_line(text)) + "\"", [&] {
        const GreyPlane coverage = padded(rendered(*fit), fit->outline);
        const vips::VImage layer = text_layer(coverage, fit->outline, layout);
        const PixelSize box{layer.width(), layer.height()};
        // Anchored in each area by its own size: scaled up with the grid,
        // cells can differ by a pixel.
        std::vector<PixelRect> spots;
        for (const PixelRect& area : layout.areas) {
            const PixelRect place = anchored({area.width, area.height}, box, layout.style.place, layout.margin);
            spots.push_back({area.x + place.x, area.y + place.y, place.width, place.height});
        }
        return laid_over_at(grid, layer, spots);
    });
}

}  // namespace quillmere
