#pragma once

namespace quillmere {

// Columns and rows of a grid, its cells filling the rows left to right, top
// to bottom.
struct Layout {
    int cols = 0;
    int rows = 0;

    bool operator==(const Layout&) const = default;
};

// The most columns, and the most rows, that a layout of the user's own may have.
inline constexpr int kMaxLayoutSide = 8;

// Whether a layout of the user's own can be used: 1 to kMaxLayoutSide
// columns and rows, and at least two cells, since a grid of one photo is no
// collage.
constexpr bool is_usable_layout(Layout layout)
{
    const auto within = [](int side) { return side >= 1 && side <= kMaxLayoutSide; };
    return within(layout.cols) && within(layout.rows) && layout.cols * layout.rows >= 2;
}

}  // namespace quillmere
