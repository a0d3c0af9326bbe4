#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <lcms2.h>

namespace quillmere {

// The conversion of an RGB profile made of three tone curves and a matrix
// (Display P3, Adobe RGB and most camera and phone profiles) to sRGB,
// relative colorimetric, folded into tables: each input value's share of
// each output channel in linear light, and sRGB's encoding of linear light.
// A pixel then costs nine table reads and three sums, about twice as fast
// as lcms2's general 8-bit path, which matters on every row of a photo.
class MatrixShaperToSrgb {
public:
    // Nothing when `source` is not such a profile, carries lookup tables
    // that colour management would prefer to its curves and matrix, or has
    // curves or a matrix beyond what the tables hold (values sixteen times
    // full scale, or not numbers at all).
    static std::optional<MatrixShaperToSrgb> from(cmsHPROFILE source);

    // Converts `count` pixels of 3 bytes at `pixels` in place.
    void convert(unsigned char* pixels, int count) const;

private:
    MatrixShaperToSrgb() = default;

    // [input channel][input value][output channel], in 1/(2^22) of full
    // scale linear light; the fourth column pads a row to 16 bytes.
    std::array<std::array<std::array<std::int32_t, 4>, 256>, 3> shares_{};
};

}  // namespace quillmere
