#pragma once

#include <optional>
#include <string>

#include <vips/vips8>

#include "engine/plan/mark_geometry.h"

namespace quillmere {

// How a text mark's line is drawn in each of its areas.
struct FittedText {
    int font_px = 0;      // the font's size, pixels: the requested height, or less to fit
    int outline = 0;      // the outline's thickness at that size; 0 without one
    PixelSize most;       // the most the text's ink may take, its outline left out: a text
                          // larger at font_px is resampled down to fit
    vips::VImage coverage;  // the text's ink at font_px as the renderer drew it measuring it:
                            // one band, 8 bits, its box
};

// `text` (placeholders filled in) measured by drawing it: at `layout.height`,
// or at the largest font size below it at which its ink and its outline fit
// in text_room(layout) and in what the renderer can lay, each try scaling
// the font by how far the last one overflowed. Bytes that are not UTF-8 and
// control characters are drawn as U+FFFD (printable_line()), the rest
// literally, never as markup. A text that does not fit even at one pixel is
// to be resampled down to `most`. Returns nullopt for a text with no ink at
// all (empty, spaces, zero-width characters). Throws InvalidOptions, quoting
// the start of the text, for one too long to lay even at one pixel, without
// asking the renderer to draw it.
std::optional<FittedText> fitted_text(const std::string& text, const TextMarkLayout& layout);

}  // namespace quillmere
