/*
 * Finds a font size for a text mark by trial: a gauge measures the line's ink, the outline is
 * taken off the room, and the font shrinks until the ink fits or reaches one pixel.
 */
#include "engine/grid/text_fit.h"

#include <algorithm>

#include "engine/grid/text_ink.h"
#include "engine/options/option_texts.h"
#include "engine/text/human_int.h"
#include "engine/text/unicode.h"

namespace quillmere {

std::optional<FittedText> fitted_text(const std::string& text, const TextMarkLayout& layout)
{
    // One gauge serves all tries, because it keeps what it has drawn and estimates other sizes
    // from it.
    TextInkGauge gauge(printable_line(text), layout.style.font);
    const PixelSize room = text_room(layout);
    FittedText fit;
    for (fit.font_px = std::max(1, layout.height);;) {
        const std::optional<TextInk> ink = gauge.at(fit.font_px);
        if (!ink)
            return std::nullopt;
        fit.outline = layout.style.outline ? text_outline(fit.font_px) : 0;
        // The outline takes room on both sides: 400 pixels with an outline of 3 leave 394. The
        // floor of 1 holds when the outline uses up the room.
        fit.most = {std::max(1, std::min(room.width, kMaxTextSide) - 2 * fit.outline),
                    std::max(1, std::min(room.height, kMaxTextSide) - 2 * fit.outline)};
        // The tighter side decides: ink 788 wide against 394 gives 0.5, so a 100 pixel font is
        // followed by 50.
        const double shrink = std::min(static_cast<double>(fit.most.width) / ink->size.width,
                                       static_cast<double>(fit.most.height) / ink->size.height);
        if (shrink >= 1 || fit.font_px == 1) {
            // An ink left undrawn is larger than the renderer lays, so larger than any room.
            if (!ink->image)
                throw InvalidOptions("Text mark \"" + quoted_part(printable_line(text)) + "\" is too long to draw: " +
                                     human_int(ink->size.width) + " pixels wide at the smallest font, more than " +
                                     human_int(kMaxTextSide) + ": choose a shorter text.");
            fit.coverage = *ink->image;
            return fit;
        }
        // Scaled by how far it overflowed: the ink grows about as the font does.
        fit.font_px = std::max(1, std::min(fit.font_px - 1, static_cast<int>(fit.font_px * shrink)));
    }
}

}  // namespace quillmere
