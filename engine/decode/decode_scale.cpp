#include "engine/decode/decode_scale.h"

#include <initializer_list>

namespace quillmere {

namespace {

// The extent of a side decoded at eighths/8: the picture the decoded pixels
// cover, the last of them partly.
double scaled_side(int side, int eighths)
{
    return static_cast<double>(side) * eighths / 8.0;
}

// Whether decoding at eighths/8 leaves at least `reduction` times the target on both axes.
bool leaves(int width, int height, int eighths, int target_width, int target_height, double reduction)
{
    return scaled_side(width, eighths) >= target_width * reduction &&
           scaled_side(height, eighths) >= target_height * reduction;
}

// What libjpeg's power-of-two scales must leave to Lanczos on each axis.
double jpeg_reduction(int eighths)
{
    return eighths == 4 ? 2.0 : 3.0;
}

constexpr double kWebpReduction = 1.75;

// Less than 2x left on an axis is still safe where Lanczos has much to take
// away in all: 1/2 with 1.5x on each axis and 5.5x in area (a 4000 x 3000
// photo into a 535 x 955 cell), 3/4 with 1.25x on each and 10x in area.
constexpr double kHalfReduction = 1.5;
constexpr double kHalfArea = 5.5;
constexpr double kThreeQuartersReduction = 1.25;
constexpr double kThreeQuartersArea = 10.0;

bool fits_with_area(int width, int height, int eighths, int target_width, int target_height, double reduction,
                    double area)
{
    if (!leaves(width, height, eighths, target_width, target_height, reduction))
        return false;
    return scaled_side(width, eighths) / target_width * (scaled_side(height, eighths) / target_height) >= area;
}

// The smallest of 1/8, 1/4 and 1/2 that leaves `reduction(eighths)`, else 8/8.
template <class Reduction>
int smallest_power_of_two(int width, int height, int target_width, int target_height, Reduction reduction)
{
    for (int eighths : {1, 2, 4}) {
        if (leaves(width, height, eighths, target_width, target_height, reduction(eighths)))
            return eighths;
    }
    return 8;
}

}  // namespace

int jpeg_scale_eighths(int width, int height, int target_width, int target_height)
{
    const int eighths = smallest_power_of_two(width, height, target_width, target_height, jpeg_reduction);
    if (eighths == 8 && fits_with_area(width, height, 4, target_width, target_height, kHalfReduction, kHalfArea))
        return 4;
    if (eighths == 8 &&
        fits_with_area(width, height, 6, target_width, target_height, kThreeQuartersReduction, kThreeQuartersArea))
        return 6;
    return eighths;
}

int jpeg_shrink(int width, int height, int target_width, int target_height)
{
    return 8 / smallest_power_of_two(width, height, target_width, target_height, jpeg_reduction);
}

int webp_shrink(int width, int height, int target_width, int target_height)
{
    return 8 / smallest_power_of_two(width, height, target_width, target_height,
                                     [](int) { return kWebpReduction; });
}

}  // namespace quillmere
