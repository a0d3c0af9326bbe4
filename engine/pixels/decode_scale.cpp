#include "engine/pixels/decode_scale.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace quillmere {

namespace {

// Whether decoding at eighths/8 leaves at least `reduction` times the target
// on both axes. Decoders round a scaled side up.
bool leaves(int width, int height, int eighths, int target_width, int target_height, double reduction)
{
    const auto scaled = [eighths](int side) { return (static_cast<std::int64_t>(side) * eighths + 7) / 8; };
    return static_cast<double>(scaled(width)) >= target_width * reduction &&
           static_cast<double>(scaled(height)) >= target_height * reduction;
}

constexpr double kPowerOfTwoReduction = 2.0;
constexpr double kWebpReduction = 1.75;

// 3/4 loses least where Lanczos still has much to take away: at least 1.25x
// on each axis and 10x in area (a 4000 x 3000 photo into a 535 x 955 cell
// qualifies, 5120 x 2880 into 1080 x 960 does not).
constexpr double kThreeQuartersReduction = 1.25;
constexpr double kThreeQuartersArea = 10.0;

bool three_quarters_fits(int width, int height, int target_width, int target_height)
{
    if (!leaves(width, height, 6, target_width, target_height, kThreeQuartersReduction))
        return false;
    const double across = std::ceil(width * 0.75) / target_width;
    const double down = std::ceil(height * 0.75) / target_height;
    return across * down >= kThreeQuartersArea;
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
    if (eighths == 8 && three_quarters_fits(width, height, target_width, target_height))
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
