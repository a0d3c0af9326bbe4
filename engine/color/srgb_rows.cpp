#include "engine/color/srgb_rows.h"

#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>

namespace quillmere {

namespace {

// Every level of every channel in steps of 15, which covers the ends, the
// middle and the curves' bends of all three channels together.
std::vector<unsigned char> probe_colors()
{
    std::vector<unsigned char> colors;
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15)
                colors.insert(colors.end(), {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                             static_cast<unsigned char>(b)});
    return colors;
}

// Whether the tables give lcms2's answer, to the rounding, on the probe
// colors: a profile whose curves or white point lcms2 reads in some way the
// tables do not follow keeps lcms2's own conversion.
bool agree(const MatrixShaperToSrgb& tables, cmsHTRANSFORM transform)
{
    std::vector<unsigned char> expected = probe_colors();
    std::vector<unsigned char> actual = expected;
    const int count = static_cast<int>(expected.size() / 3);
    cmsDoTransform(transform, expected.data(), expected.data(), static_cast<cmsUInt32Number>(count));
    tables.convert(actual.data(), count);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::abs(expected[i] - actual[i]) > 1)
            return false;
    }
    return true;
}

struct CachedConversion {
    std::vector<unsigned char> profile;
    std::shared_ptr<const SrgbRows> rows;
};

// A job meets a handful of profiles at most; a few recent ones are kept.
constexpr std::size_t kCachedProfiles = 8;

}  // namespace

std::shared_ptr<const SrgbRows> SrgbRows::from_profile(const std::vector<unsigned char>& profile)
{
    // Most photos carry no profile: they cost no look-up and take no place.
    if (profile.empty() || profile.size() > std::numeric_limits<cmsUInt32Number>::max())
        return nullptr;
    static std::mutex mutex;
    static std::deque<CachedConversion> cache;
    {
        const std::lock_guard lock(mutex);
        for (const CachedConversion& cached : cache) {
            if (cached.profile == profile)
                return cached.rows;
        }
    }
    std::shared_ptr<const SrgbRows> rows = make(profile);
    const std::lock_guard lock(mutex);
    for (const CachedConversion& cached : cache) {
        if (cached.profile == profile)
            return cached.rows;  // made meanwhile on another thread
    }
    cache.push_front({profile, rows});
    if (cache.size() > kCachedProfiles)
        cache.pop_back();
    return rows;
}

std::shared_ptr<const SrgbRows> SrgbRows::make(const std::vector<unsigned char>& profile)
{
    cmsHPROFILE source =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!source)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    std::optional<MatrixShaperToSrgb> tables;
    if (cmsGetColorSpace(source) == cmsSigRgbData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Without lcms2's one-pixel cache, a transform may run on several
        // threads at once.
        transform = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
        if (transform)
            tables = MatrixShaperToSrgb::from(source);
    }
    cmsCloseProfile(source);
    if (!transform)
        return nullptr;
    if (tables && agree(*tables, transform)) {
        cmsDeleteTransform(transform);
        transform = nullptr;
    } else {
        tables.reset();
    }
    return std::shared_ptr<const SrgbRows>(new SrgbRows(transform, std::move(tables)));
}

SrgbRows::~SrgbRows()
{
    if (transform_)
        cmsDeleteTransform(transform_);
}

void SrgbRows::convert(unsigned char* pixels, int count) const
{
    if (tables_)
        tables_->convert(pixels, count);
    else
        cmsDoTransform(transform_, pixels, pixels, static_cast<cmsUInt32Number>(count));
}

}  // namespace quillmere
