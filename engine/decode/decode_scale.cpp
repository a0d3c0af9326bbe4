#include "engine/decode/decode_scale.h"

#include <cstdint>
#include <initializer_list>

namespace quillmere {

namespace {

// A side decoded at eighths/8: decoders round it up.
double scaled_side(int side, int eighths)
{
    return static_cast<double>((static_cast<std::int64_t>(side) * eighths + 7) / 8);
}

// Whether decoding at eighths/8 leaves at least `reduction` times the target on both axes.
bool leaves(int width, int height, int eighths, int target_width, int target_height, double reduction)
{
    return scaled_side(width, eighths) >= target_width * reduction &&
           scaled_side(height, eighths) >= target_height * reduction;
}

constexpr double kPowerOfTwoReduction = 2.0;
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

int smallest_power_of_two(int width, int height, int target_width, int target_height, double reduction)
{
    for (int eighths : {1, 2, 4}) {
        if (leaves(width, height, eighths, target_width, target_height, reduction))
            return eighths;
    }
    return 8;
}

}  // namespace

int jpeg_scale_eighths(int width, int height, int target_width, int target_height)
{
    const int eighths = smallest_power_of_two(width, height, target_width, target_height, kPowerOfTwoReduction);
    if (eighths == 8 && fits_with_area(width, height, 4, target_width, target_height, kHalfReduction, kHalfArea))
        return 4;
    if (eighths == 8 &&
        fits_with_area(width, height, 6, target_width, target_height, kThreeQuartersReduction, kThreeQuartersArea))
        return 6;
    return eighths;
}

int jpeg_shrink(int width, int height, int target_width, int target_height)
{
    return 8 / smallest_power_of_two(width, height, target_width, target_height, kPowerOfTwoReduction);
}

int webp_shrink(int width, int height, int target_width, int target_height)
{
    return 8 / smallest_power_of_two(width, height, target_width, target_height, kWebpReduction);
}

}  // namespace quillmere
