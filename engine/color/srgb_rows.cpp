#include "engine/color/srgb_rows.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>

#include "engine/threads/side_by_side.h"

namespace quillmere {

namespace {

// Whether the tables give lcms2's answer to within one level on every one of
// the 2^24 colors, so that they are only ever used where they are proven
// right: a profile whose curves or white point lcms2 reads in some way the
// tables do not follow keeps lcms2's own conversion. Converting every color
// both ways takes about 0.2 s of CPU, split over both cores, once for each
// profile the process meets.
bool agree(const MatrixShaperToSrgb& tables, cmsHTRANSFORM transform)
{
    // One red level at a time: all of green and blue.
    constexpr int kColors = 256 * 256;
    std::atomic<bool> disagree = false;
    for_each_side_by_side(256, [&](std::size_t red) {
        if (disagree)
            return;
        std::vector<unsigned char> expected(3 * kColors);
        for (int i = 0; i < kColors; ++i) {
            expected[3 * i] = static_cast<unsigned char>(red);
            expected[3 * i + 1] = static_cast<unsigned char>(i >> 8);
            expected[3 * i + 2] = static_cast<unsigned char>(i & 0xff);
        }
        std::vector<unsigned char> actual = expected;
        cmsDoTransform(transform, expected.data(), expected.data(), kColors);
        tables.convert(actual.data(), kColors);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (std::abs(expected[i] - actual[i]) > 1) {
                disagree = true;
                return;
            }
        }
    });
    return !disagree;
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
    // Held while a conversion is made, so that photos met at once on both
    // lanes wait for one proof of their profile instead of making two.
    const std::lock_guard lock(mutex);
    for (const CachedConversion& cached : cache) {
        if (cached.profile == profile)
            return cached.rows;
    }
    std::shared_ptr<const SrgbRows> rows = make(profile);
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
