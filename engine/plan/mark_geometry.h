#pragma once

#include <string>
#include <vector>

#include "engine/job/mark_style.h"
#include "engine/job/pixel_types.h"
#include "engine/plan/layout.h"

namespace quillmere {

// The most copies of a mark that one tile pattern lays.
inline constexpr long long kMaxTileCopies = 10000;

// How a job lays each grid's image mark: on the canvas, before the upscale.
struct ImageMarkLayout {
    ImageMarkStyle style;
    std::vector<PixelRect> areas;  // what one copy (or pattern) covers, all of one size; empty: the whole grid
};

// How a job draws its text mark: on the grid as saved, after the upscale.
struct TextMarkLayout {
    TextMarkStyle style;
    Rgb color{};                   // style.color, read
    int height = 0;                // the font's size in pixels, at least one
    int margin = 0;                // pixels between the text and the edges it is anchored to
    std::vector<PixelRect> areas;  // what one text covers; empty when the job draws none
};

// The thickness of a text's outline, drawn with a font `font_px` pixels
// high: thin, growing with the text, at least one pixel.
int text_outline(int font_px);

// The room a text has in each of `text.areas`: the smallest of them, less the
// margin on every side.
PixelSize text_room(const TextMarkLayout& text);

// What a mark covers on a picture `size` large made from a canvas `canvas`
// large with `cells`: the whole picture, or each cell, its edges scaled from
// the canvas to the picture and rounded down.
std::vector<PixelRect> mark_areas(MarkOn on, const CellGeometry& cells, PixelSize canvas, PixelSize size);

// `percent` of the shorter side of `area`, rounded.
int percent_of_shorter_side(PixelSize area, int percent);

// Where a box `box` large goes in an area `area` large at `anchor`, one of
// the nine anchors: `margin` from the edges it is anchored to, centred on
// the other axis, or on both for MarkPlace::center. Relative to the area.
PixelRect anchored(PixelSize area, PixelSize box, MarkPlace anchor, int margin);

// Where copies of a mark stored `mark` large go in an area `area` large,
// relative to the area, every copy of one size: full covers the area; fit is
// as large as fits, aspect ratio kept, centred; anchors and tile take
// `style.size` % of the area's width, aspect ratio kept, made smaller when
// that would reach past the margins; tile lays as many whole copies as fit
// within the margins, `style.margin` apart, the pattern centred, and at
// least one. Throws InvalidOptions naming the option and `mark_name` for a
// copy below one pixel or a pattern of more than kMaxTileCopies copies.
std::vector<PixelRect> image_mark_places(PixelSize area, PixelSize mark, const ImageMarkStyle& style,
                                         const std::string& mark_name);

}  // namespace quillmere
