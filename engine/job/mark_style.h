#pragma once

#include <string>

#include "engine/job/initial_values.h"

namespace quillmere {

// Where a mark goes within what it covers (the grid, or each cell), in the
// order of kMarkPlaceChoices.
enum class MarkPlace {
    full,  // stretched over all of it, aspect ratio not kept
    fit,   // as large as fits, aspect ratio kept, centred
    tile,  // repeated in rows at the mark size, spaced by the margin, the pattern centred
    top_left, top, top_right, left, center, right, bottom_left, bottom, bottom_right,
};

// What a mark covers, in the order of kMarkOnChoices.
enum class MarkOn { grid, cells };

// How often a watermark marks a grid, in the order of kMarkUseChoices.
enum class MarkUse {
    once,   // one grid each: a pool that runs out gives no more grids
    cycle,  // round the pool again once every mark of it is used
};

static_assert(kMarkPlaceChoices.size() == static_cast<std::size_t>(MarkPlace::bottom_right) + 1 &&
                  kMarkPlaceChoices[static_cast<std::size_t>(MarkPlace::top_left)].value == "top-left" &&
                  kTextPlaceChoices.data() == &kMarkPlaceChoices[static_cast<std::size_t>(MarkPlace::top_left)],
              "the mark places follow MarkPlace, the text places are its anchors");

constexpr bool is_anchor(MarkPlace place) { return place >= MarkPlace::top_left; }

// How a grid's image mark is laid. The defaults, the option table's initial
// values, stretch it over the whole grid through its own alpha.
struct ImageMarkStyle {
    MarkPlace place = static_cast<MarkPlace>(initial_choice(Option::mark_place, kMarkPlaceChoices));
    int size = initial_whole_number(Option::mark_size);      // anchors, tile: width, % of the width covered
    int margin = initial_whole_number(Option::mark_margin);  // anchors, tile, text: % of the shorter side
    int opacity = initial_whole_number(Option::mark_opacity);  // % of the mark's own alpha
    MarkOn on = static_cast<MarkOn>(initial_choice(Option::mark_on, kMarkOnChoices));

    bool operator==(const ImageMarkStyle&) const = default;
};

// A line of text drawn on every grid, or every cell, at the size the grid is
// saved. Empty text: none.
struct TextMarkStyle {
    std::string text;  // as typed: {number}, {folder} and {prefix} filled in per grid, {{ and }} braces
    MarkPlace place = static_cast<MarkPlace>(initial_choice(Option::text_place, kMarkPlaceChoices));  // an anchor
    int size = initial_whole_number(Option::text_size);  // height, % of the shorter side of what it covers
    std::string color{option_row(Option::text_color).initial};  // as the background color is written
    int opacity = initial_whole_number(Option::text_opacity);
    std::string font{option_row(Option::text_font).initial};  // a font name as fontconfig knows it
    bool outline = initial_flag(Option::text_outline);         // a thin outline of the opposite brightness

    bool operator==(const TextMarkStyle&) const = default;
};

}  // namespace quillmere
