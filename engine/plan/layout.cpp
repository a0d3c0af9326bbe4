/*
 * Turns an image count or a job's own layout into columns and rows, then splits a canvas into
 * equal whole-pixel cells. Nothing is refused here: an unknown count gives no layout, and cells
 * come out zero or negative when margins and gaps eat up the canvas, which callers must check.
 */
#include "engine/plan/layout.h"

namespace quillmere {

namespace {

// Division rounded toward minus infinity, also for negative numerators.
int floor_div(long long numerator, int divisor)
{
    long long quotient = numerator / divisor;
    // C++ division truncates toward zero, so -1 / 2 gives 0; stepping down to -1 keeps an overfull
    // canvas visibly negative.
    if (numerator % divisor != 0 && numerator < 0)
        --quotient;
    return static_cast<int>(quotient);
}

}  // namespace

std::optional<Layout> layout_for(int images_per_grid)
{
    for (const int per : kImagesPerGrid) {
        if (per == images_per_grid)
            return Layout{per / 2, 2};
    }
    return std::nullopt;
}

std::optional<Layout> job_layout(const JobParams& params)
{
    return params.layout ? params.layout : layout_for(params.images_per_grid);
}

int photos_per_grid(const JobParams& params)
{
    const std::optional<Layout> layout = job_layout(params);
    return layout ? layout->cols * layout->rows : params.images_per_grid;
}

CellGeometry cell_geometry(Layout layout, int total_w, int total_h, int gap, int margin)
{
    // What is left between the margins, less the gaps between `count` cells.
    const auto room = [gap, margin](int total, int count) {
        return total - 2LL * margin - static_cast<long long>(count - 1) * gap;
    };
    return {layout, floor_div(room(total_w, layout.cols), layout.cols),
            floor_div(room(total_h, layout.rows), layout.rows), gap, margin};
}

}  // namespace quillmere
