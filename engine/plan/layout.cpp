#include "engine/plan/layout.h"

namespace quillmere {

namespace {

// Division rounded toward minus infinity, also for negative numerators.
int floor_div(long long numerator, int divisor)
{
    long long quotient = numerator / divisor;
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

CellGeometry cell_geometry(Layout layout, int total_w, int total_h, int gap)
{
    const auto gaps = [gap](int count) { return static_cast<long long>(count - 1) * gap; };
    return {layout, floor_div(total_w - gaps(layout.cols), layout.cols),
            floor_div(total_h - gaps(layout.rows), layout.rows), gap};
}

}  // namespace quillmere
