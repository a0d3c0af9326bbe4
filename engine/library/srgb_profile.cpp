#include "engine/library/srgb_profile.h"

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace quillmere {

namespace {

// Where an ICC header keeps its creation date and time: six big-endian
// 16-bit numbers from byte 24. The colour management library stamps the
// current time there, which would make every run's files differ.
constexpr std::size_t kDateOffset = 24;
constexpr std::array<std::uint16_t, 6> kFixedDate = {2024, 1, 1, 0, 0, 0};

std::string make_profile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    std::string bytes;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    if (bytes.size() < kDateOffset + 2 * kFixedDate.size())
        throw std::runtime_error("Cannot make the sRGB profile.");
    for (std::size_t i = 0; i < kFixedDate.size(); ++i) {
        bytes[kDateOffset + 2 * i] = static_cast<char>(kFixedDate[i] >> 8);
        bytes[kDateOffset + 2 * i + 1] = static_cast<char>(kFixedDate[i] & 0xff);
    }
    return bytes;
}

}  // namespace

const std::string& compact_srgb_profile()
{
    static const std::string profile = make_profile();
    return profile;
}

}  // namespace quillmere
