#pragma once

#include <optional>
#include <string>

#include "engine/plan/mark_geometry.h"

namespace quillmere {

// The most pixels the text renderer lays on either side of one image.
inline constexpr int kMaxTextSide = 32767;

// How a text mark's line is drawn in each of its areas.
struct FittedText {
    std::string markup;   // the text as the renderer reads it: printable, taken literally
    int font_px = 0;      // the font's size, pixels: the requested height, or less to fit
    int outline = 0;      // the outline's thickness at that size; 0 without one
    PixelSize most;       // the most the text's ink may take, its outline left out: a text
                          // larger at font_px is resampled down to fit
};

// The font the renderer is given for `font` at `font_px` pixels.
std::string rendered_font(const std::string& font, int font_px);

// `text` (placeholders filled in) measured, never rendered: at
// `layout.height`, or at the largest font size below it at which its ink and
// its outline fit in text_room(layout) and in what the renderer can lay.
// Bytes that are not UTF-8 and control characters are drawn as U+FFFD
// (printable_line()). A text that does not fit even at one pixel is to be
// resampled down to `most`. Returns nullopt for a text with no ink at all
// (empty, spaces, zero-width characters). Throws InvalidOptions, quoting the
// start of the text, for one too long to lay even at one pixel.
std::optional<FittedText> fitted_text(const std::string& text, const TextMarkLayout& layout);

}  // namespace quillmere
