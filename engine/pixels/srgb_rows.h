#pragma once

#include <memory>
#include <vector>

#include <lcms2.h>

namespace quillmere {

// Converts 8-bit RGB pixels from an embedded ICC profile to sRGB in place,
// relative colorimetric as the library's own conversion does. It runs on
// lcms2's 8-bit path, which joins the profiles' curves and matrices into
// tables once: fast enough to convert a JPEG's rows on its decoder's thread
// as they arrive, where a conversion through float color spaces would cost
// more than the decoding.
class SrgbRows {
public:
    // Nothing when `profile` does not parse or is not an RGB profile: such a
    // photo is used as stored.
    static std::unique_ptr<SrgbRows> from_profile(const std::vector<unsigned char>& profile);

    ~SrgbRows();
    SrgbRows(const SrgbRows&) = delete;
    SrgbRows& operator=(const SrgbRows&) = delete;

    // Converts `count` pixels of 3 bytes at `pixels`. Call from one thread at a time.
    void convert(unsigned char* pixels, int count) const;

private:
    explicit SrgbRows(cmsHTRANSFORM transform) : transform_(transform) {}

    cmsHTRANSFORM transform_;
};

}  // namespace quillmere
