// An embedded ICC profile on any bytes: folding it into tables and converting
// pixels through them never goes wrong (the sanitizers watch: no overflow,
// no read outside the tables). Whether the tables may be used for a profile
// is proven at run time against lcms2 on every color (srgb_rows.cpp), which
// is too slow to repeat for every input here.
#include <cstddef>
#include <optional>
#include <vector>

#include <lcms2.h>

#include "engine/color/matrix_shaper.h"

namespace {

// Colors spread over the whole cube, shifted by the input so that runs look
// at other colors too.
std::vector<unsigned char> sample_colors(const unsigned char* data, std::size_t size)
{
    const unsigned shift = size > 0 ? data[size / 2] % 17 : 0;
    std::vector<unsigned char> colors;
    for (unsigned r = shift; r < 256; r += 17)
        for (unsigned g = shift; g < 256; g += 17)
            for (unsigned b = shift; b < 256; b += 17)
                colors.insert(colors.end(), {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                             static_cast<unsigned char>(b)});
    return colors;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size));
    if (!profile)
        return 0;
    if (const std::optional<quillmere::MatrixShaperToSrgb> tables = quillmere::MatrixShaperToSrgb::from(profile)) {
        std::vector<unsigned char> colors = sample_colors(data, size);
        tables->convert(colors.data(), static_cast<int>(colors.size() / 3));
    }
    cmsCloseProfile(profile);
    return 0;
}
