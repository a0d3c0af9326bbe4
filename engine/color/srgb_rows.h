#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <lcms2.h>

#include "engine/color/matrix_shaper.h"

namespace quillmere {

// Converts 8-bit RGB pixels from an embedded ICC profile to sRGB in place,
// relative colorimetric as the library's own conversion does: fast enough to
// convert a JPEG's rows on its decoder's thread as they arrive, where a
// conversion through float color spaces would cost more than the decoding.
// A curves-and-matrix profile goes through tables of its own; any other
// through lcms2's 8-bit path, which joins the profiles into tables once.
class SrgbRows {
public:
    // Nothing when `profile` does not parse or is not an RGB profile: such a
    // photo is used as stored. The photos of one camera or phone carry the
    // same profile, so a conversion is made once and shared by them all.
    static std::shared_ptr<const SrgbRows> from_profile(const std::vector<unsigned char>& profile);

    ~SrgbRows();
    SrgbRows(const SrgbRows&) = delete;
    SrgbRows& operator=(const SrgbRows&) = delete;

    // Converts `count` pixels of 3 bytes at `pixels`. Safe from several
    // threads at once.
    void convert(unsigned char* pixels, int count) const;

private:
    SrgbRows(cmsHTRANSFORM transform, std::optional<MatrixShaperToSrgb> tables)
        : transform_(transform), tables_(std::move(tables)) {}
    static std::shared_ptr<const SrgbRows> make(const std::vector<unsigned char>& profile);

    cmsHTRANSFORM transform_;  // nullptr when tables_ convert
    std::optional<MatrixShaperToSrgb> tables_;
};

}  // namespace quillmere
