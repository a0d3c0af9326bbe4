#include "engine/plan/layout.h"

#include <stdexcept>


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

Layout pick_layout(int images_per_grid)
{
    switch (images_per_grid) {
    case 2: return {1, 2};
    case 4: return {2, 2};
    case 6: return {3, 2};
    case 8: return {4, 2};
    default: throw std::invalid_argument("Images per grid must be 2, 4, 6, or 8.");
    }
}

CellGeometry cell_geometry(Layout layout, int total_w, int total_h, int gap)
{
    const auto gaps = [gap](int count) { return static_cast<long long>(count - 1) * gap; };
    return {layout, floor_div(total_w - gaps(layout.cols), layout.cols),
            floor_div(total_h - gaps(layout.rows), layout.rows), gap};
}

}  // namespace quillmere
