#include "engine/grid/text_mark.h"

#include <algorithm>

#include "engine/grid/dilation.h"
#include "engine/grid/overlay.h"
#include "engine/grid/text_fit.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

// The text's coverage, one band, drawn once at the fitted size; resampled
// down when even the smallest font is larger than the room.
vips::VImage rendered(const FittedText& fit, const std::string& font)
{
    const vips::VImage coverage = vips::VImage::text(
        fit.markup.c_str(), vips::VImage::option()->set("font", rendered_font(font, fit.font_px).c_str())->set("dpi", 72));
    const double shrink = std::min(static_cast<double>(fit.most.width) / coverage.width(),
                                   static_cast<double>(fit.most.height) / coverage.height());
    if (shrink >= 1)
        return coverage;
    return resize_exact(coverage, std::max(1, static_cast<int>(coverage.width() * shrink)),
                        std::max(1, static_cast<int>(coverage.height() * shrink)));
}

// Black on a light color, white on a dark one.
double opposite_brightness(const Rgb& color)
{
    const double luma = 0.299 * color[0] + 0.587 * color[1] + 0.114 * color[2];
    return luma >= 128 ? 0 : 255;
}

// `color` through `coverage` as a layer for laid_over(): colors weighted by alpha.
vips::VImage colored(const vips::VImage& coverage, const std::vector<double>& color)
{
    return (coverage.new_from_image(color) * coverage / 255).bandjoin(coverage);
}

// The text's layer from its coverage (8 bits, `outline` pixels of room on
// every side): the coverage in the text color, over an outline of the
// opposite brightness `outline` pixels thick, both times the opacity.
vips::VImage text_layer(const vips::VImage& coverage, int outline, const TextMarkLayout& layout)
{
    const double opacity = layout.style.opacity / 100.0;
    const vips::VImage text_alpha = coverage.cast(VIPS_FORMAT_FLOAT) * opacity;
    const std::vector<double> color(layout.color.begin(), layout.color.end());
    vips::VImage layer = colored(text_alpha, color);
    if (outline > 0) {
        // Dilated by a square, so the outline is as thick on every side.
        const vips::VImage outline_alpha = dilated(coverage, outline).cast(VIPS_FORMAT_FLOAT) * opacity;
        const vips::VImage dark = colored(outline_alpha, std::vector<double>(3, opposite_brightness(layout.color)));
        // The text over its outline: text + outline * (1 - text alpha).
        layer = layer + dark * (1 - text_alpha / 255);
    }
    return layer.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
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
        vips::VImage coverage = rendered(*fit, layout.style.font);
        if (fit->outline > 0)
            coverage = coverage.embed(fit->outline, fit->outline, coverage.width() + 2 * fit->outline,
                                      coverage.height() + 2 * fit->outline);
        const vips::VImage layer = text_layer(coverage.copy_memory(), fit->outline, layout).copy_memory();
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
