#include "engine/grid/text_fit.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>

#include "engine/options/option_texts.h"
#include "engine/text/human_int.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

// The renderer reads its text as Pango markup: these three would be taken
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

// The box the ink of `markup` takes at `font_px` pixels, laid out as the
// renderer lays it (Pango on cairo, 72 dpi) but never drawn: what the
// renderer's image of it measures.
PixelSize measured_ink(const std::string& markup, const std::string& font, int font_px)
{
    static std::mutex lock;
    static PangoFontMap* const font_map = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        return map;
    }();
    const std::lock_guard guard(lock);
    PangoContext* context = pango_font_map_create_context(font_map);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_markup(layout, markup.c_str(), -1);
    PangoFontDescription* description = pango_font_description_from_string(rendered_font(font, font_px).c_str());
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    g_object_unref(layout);
    g_object_unref(context);
    return {ink.width, ink.height};
}

}  // namespace

std::string rendered_font(const std::string& font, int font_px) { return font + " " + std::to_string(font_px) + "px"; }

std::optional<FittedText> fitted_text(const std::string& text, const TextMarkLayout& layout)
{
    FittedText fit;
    fit.markup = escaped_markup(printable_line(text));
    const PixelSize room = text_room(layout);
    for (fit.font_px = std::max(1, layout.height);;) {
        const PixelSize ink = measured_ink(fit.markup, layout.style.font, fit.font_px);
        if (ink.width <= 0 || ink.height <= 0)
            return std::nullopt;
        fit.outline = layout.style.outline ? text_outline(fit.font_px) : 0;
        fit.most = {std::max(1, std::min(room.width, kMaxTextSide) - 2 * fit.outline),
                    std::max(1, std::min(room.height, kMaxTextSide) - 2 * fit.outline)};
        const double shrink = std::min(static_cast<double>(fit.most.width) / ink.width,
                                       static_cast<double>(fit.most.height) / ink.height);
        if (shrink >= 1)
            return fit;
        if (fit.font_px == 1) {
            if (ink.width > kMaxTextSide || ink.height > kMaxTextSide)
                throw InvalidOptions("Text mark \"" + quoted_part(printable_line(text)) + "\" is too long to draw: " +
                                     human_int(ink.width) + " pixels wide at the smallest font, more than " +
                                     human_int(kMaxTextSide) + ": choose a shorter text.");
            return fit;
        }
        // Scaled by how far it overflowed: the ink grows about as the font does.
        fit.font_px = std::max(1, std::min(fit.font_px - 1, static_cast<int>(fit.font_px * shrink)));
    }
}

}  // namespace quillmere
