/*
 * One check of the embedded profile decides whether an image is returned untouched or run through
 * an ICC transform to sRGB.
 */
#include "engine/color/color_profile.h"

namespace quillmere {

namespace {

constexpr const char* kProfileField = "icc-profile-data";

bool has_usable_profile(const vips::VImage& image)
{
    // Tested first because get_blob throws when the field is missing.
    if (!image.get_typeof(kProfileField))
        return false;
    std::size_t size = 0;
    const void* data = image.get_blob(kProfileField, &size);
    return vips_icc_is_compatible_profile(image.get_image(), data, size);
}

}  // namespace

vips::VImage convert_to_srgb(const vips::VImage& image)
{
    const bool usable = has_usable_profile(image);
    if (!usable && image.interpretation() != VIPS_INTERPRETATION_CMYK)
        return image;
    auto options = vips::VImage::option()->set("intent", VIPS_INTENT_RELATIVE)->set("embedded", usable);
    // Only CMYK gets here without a usable profile, since the early return took the rest.
    if (!usable)
        options->set("input_profile", "cmyk");
    return image.icc_transform("srgb", options);
}

}  // namespace quillmere
