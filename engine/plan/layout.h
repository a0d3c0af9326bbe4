#pragma once

#include <array>
#include <optional>

namespace quillmere {

// The images per grid a job can have, each with a layout of its own.
inline constexpr std::array<int, 4> kImagesPerGrid = {2, 4, 6, 8};

// Columns and rows of a grid: always two rows, half the images per grid across.
struct Layout {
    int cols = 0;
    int rows = 0;
};

struct CellOrigin {
    int x = 0;
    int y = 0;
};

// The equal cells of a canvas. Cells start at (0, 0) and step by cell size
// plus gap; whatever the floor division leaves at the right and bottom edges
// keeps the background. A negative gap makes neighbours overlap.
struct CellGeometry {
    Layout layout;
    int cell_w = 0;  // (total_w - (cols - 1) * gap) / cols, rounded down
    int cell_h = 0;  // (total_h - (rows - 1) * gap) / rows, rounded down
    int gap = 0;

    // Cell i fills the top row left to right, then the bottom row.
    CellOrigin origin(int index) const
    {
        return {(index % layout.cols) * (cell_w + gap), (index / layout.cols) * (cell_h + gap)};
    }
};

// The layout of `images_per_grid` images, one of kImagesPerGrid; nothing for
// any other count.
std::optional<Layout> layout_for(int images_per_grid);

CellGeometry cell_geometry(Layout layout, int total_w, int total_h, int gap);

}  // namespace quillmere
