#include "engine/grid/text_mark.h"

#include <algorithm>

#include "engine/grid/overlay.h"
#include "engine/library/vips_errors.h"
#include "engine/resample/resize.h"

namespace quillmere {

namespace {

// The library reads its text as Pango markup: these three would be taken
// for markup.
std::string escaped_markup(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The text's coverage, one band, `height` pixels being the font's size.
vips::VImage rendered(const std::string& markup, const std::string& font, int height)
{
    return vips::VImage::text(markup.c_str(), vips::VImage::option()
                                                  ->set("font", (font + " " + std::to_string(height) + "px").c_str())
                                                  ->set("dpi", 72));
}

double shrink_to(const vips::VImage& coverage, PixelSize room)
{
    return std::min(static_cast<double>(room.width) / coverage.width(),
                    static_cast<double>(room.height) / coverage.height());
}

// The text at `height`, or smaller until it fits in `room`: each try scales
// the font by how far the last one overflowed. A text too long for the
// smallest font is resampled down to fit.
vips::VImage fitting(const std::string& markup, const std::string& font, int height, PixelSize room)
{
    vips::VImage coverage = rendered(markup, font, height);
    while (height > 1 && shrink_to(coverage, room) < 1) {
        height = std::max(1, std::min(height - 1, static_cast<int>(height * shrink_to(coverage, room))));
        coverage = rendered(markup, font, height);
    }
    const double shrink = shrink_to(coverage, room);
    if (shrink >= 1)
        return coverage;
    return resize_exact(coverage, std::max(1, static_cast<int>(coverage.width() * shrink)),
                        std::max(1, static_cast<int>(coverage.height() * shrink)));
}

// The outline's thickness: thin, growing with the text.
int outline_radius(int height) { return std::max(1, (height + 12) / 24); }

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

// The text's layer: its coverage in the text color, over a thin outline of
// the opposite brightness, both times the opacity.
vips::VImage text_layer(const vips::VImage& coverage, const TextMarkLayout& layout)
{
    const double opacity = layout.style.opacity / 100.0;
    const vips::VImage text_alpha = coverage * opacity;
    const std::vector<double> color(layout.color.begin(), layout.color.end());
    vips::VImage layer = colored(text_alpha, color);
    if (layout.style.outline) {
        // Dilated by a square, so the outline is as thick on every side.
        const int window = 2 * outline_radius(layout.height) + 1;
        const vips::VImage outline_alpha = coverage.rank(window, window, window * window - 1) * opacity;
        const vips::VImage outline = colored(outline_alpha, std::vector<double>(3, opposite_brightness(layout.color)));
        // The text over its outline: text + outline * (1 - text alpha).
        layer = layer + outline * (1 - text_alpha / 255);
    }
    return layer.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
}

}  // namespace

vips::VImage draw_text_mark(const vips::VImage& grid, const std::string& text, const TextMarkLayout& layout)
{
    if (text.empty() || layout.areas.empty() || layout.style.opacity == 0)
        return grid;
    return with_vips_context("Cannot draw the text mark \"" + text + "\"", [&] {
        // Room for the outline on every side, inside the margins.
        const int padding = layout.style.outline ? outline_radius(layout.height) : 0;
        const PixelRect first = layout.areas.front();
        const PixelSize room{std::max(1, first.width - 2 * layout.margin - 2 * padding),
                             std::max(1, first.height - 2 * layout.margin - 2 * padding)};
        vips::VImage coverage = fitting(escaped_markup(text), layout.style.font, layout.height, room);
        if (padding > 0)
            coverage = coverage.embed(padding, padding, coverage.width() + 2 * padding,
                                      coverage.height() + 2 * padding);
        const vips::VImage layer = text_layer(coverage.cast(VIPS_FORMAT_FLOAT), layout).copy_memory();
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
