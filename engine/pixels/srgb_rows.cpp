/*
 * Builds an lcms2 transform from an embedded RGB profile to sRGB, then runs it over rows in place
 * until the object is destroyed.
 */
#include "engine/pixels/srgb_rows.h"

#include <limits>

namespace quillmere {

std::unique_ptr<SrgbRows> SrgbRows::from_profile(const std::vector<unsigned char>& profile)
{
    // lcms2 takes a 32-bit length, which the cast below would otherwise cut.
    if (profile.empty() || profile.size() > std::numeric_limits<cmsUInt32Number>::max())
        return nullptr;
    cmsHPROFILE source =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!source)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(source) == cmsSigRgbData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        transform = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsCloseProfile(srgb);
    }
    // A finished transform no longer needs its profiles, so both are closed on success and failure
    // alike.
    cmsCloseProfile(source);
    if (!transform)
        return nullptr;
    return std::unique_ptr<SrgbRows>(new SrgbRows(transform));
}

SrgbRows::~SrgbRows()
{
    cmsDeleteTransform(transform_);
}

void SrgbRows::convert(unsigned char* pixels, int count) const
{
    cmsDoTransform(transform_, pixels, pixels, static_cast<cmsUInt32Number>(count));
}

}  // namespace quillmere
