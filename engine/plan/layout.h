#pragma once

#include <array>
#include <optional>

#include "engine/job/grid_layout.h"
#include "engine/job/job_params.h"

namespace quillmere {

// The images per grid a job can have, each with a layout of its own.
inline constexpr std::array<int, 4> kImagesPerGrid = {2, 4, 6, 8};

struct CellOrigin {
    int x = 0;
    int y = 0;
};

// The equal cells of a canvas, within a margin of background on every side.
// Cells start at (margin, margin) and step by cell size plus gap; whatever
// the floor division leaves at the right and bottom edges keeps the
// background. A negative gap makes neighbours overlap.
struct CellGeometry {
    Layout layout;
    int cell_w = 0;  // (total_w - 2 * margin - (cols - 1) * gap) / cols, rounded down
    int cell_h = 0;  // (total_h - 2 * margin - (rows - 1) * gap) / rows, rounded down
    int gap = 0;
    int margin = 0;

    // Cell i fills the top row left to right, then the rows below in turn.
    CellOrigin origin(int index) const
    {
        return {margin + (index % layout.cols) * (cell_w + gap), margin + (index / layout.cols) * (cell_h + gap)};
    }
};

// The layout of `images_per_grid` images, one of kImagesPerGrid: two rows,
// half the images across; nothing for any other count.
std::optional<Layout> layout_for(int images_per_grid);

// The layout a job's grids take: its own when it has one, else that of its
// images per grid; nothing when neither gives one.
std::optional<Layout> job_layout(const JobParams& params);

// How many photos each grid of the job takes: its layout's cells, or its
// images per grid when that has no layout (such a job fails its checks).
int photos_per_grid(const JobParams& params);

CellGeometry cell_geometry(Layout layout, int total_w, int total_h, int gap, int margin = 0);

}  // namespace quillmere
