#pragma once

#include <string>

#include <vips/vips8>

#include "engine/plan/mark_geometry.h"

namespace quillmere {

// `grid` (RGB, 8 bits, the size it is saved at) with `text` drawn in each of
// `layout.areas` at the style's anchor, `layout.margin` from the edges: one
// line in the style's font, `layout.height` pixels high, in its color and
// opacity, with an outline of the opposite brightness when the style asks
// for one, as thick as the size drawn calls for. A text wider or higher than
// the room the margins leave is drawn smaller until it fits (fitted_text());
// it is never cut off. The image library's renderer lays the text out with
// Pango, so right-to-left scripts and combining marks are shaped; the text
// is taken literally, never as markup, and bytes that are not UTF-8 are
// drawn as U+FFFD. Empty text, a text with no ink, no areas or opacity 0
// return `grid` as it is. Throws std::runtime_error with the library's words
// when the text cannot be drawn, and InvalidOptions as fitted_text() does.
vips::VImage draw_text_mark(const vips::VImage& grid, const std::string& text, const TextMarkLayout& layout);

}  // namespace quillmere
