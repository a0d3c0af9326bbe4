#include "engine/color/matrix_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>

namespace quillmere {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Linear light is looked up in sRGB's encoding at kEncodingSteps + 1 points,
// as lcms2 does; the shares carry 8 more bits, rounded away at the lookup.
constexpr int kEncodingSteps = 1 << 14;
constexpr int kShareBits = 8;
constexpr double kShareScale = kEncodingSteps << kShareBits;
// A share may be at most 2^28 either way, so three of them and the rounding
// always add up within 32 bits; a profile whose curves or matrix reach
// further (sixteen times full scale) is left to lcms2.
constexpr double kLargestShare = 1 << 28;

constexpr cmsTagSignature kCurves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
constexpr cmsTagSignature kColorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
constexpr cmsTagSignature kLookupTables[] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag,
                                             cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag};

// The profile's RGB to XYZ matrix: its colorants are the columns.
std::optional<Matrix> colorant_matrix(cmsHPROFILE profile)
{
    Matrix matrix{};
    for (std::size_t column = 0; column < 3; ++column) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorants[column]));
        if (!xyz)
            return std::nullopt;
        matrix[0][column] = xyz->X;
        matrix[1][column] = xyz->Y;
        matrix[2][column] = xyz->Z;
    }
    return matrix;
}

std::optional<Matrix> inverse(const Matrix& m)
{
    const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(determinant) < 1e-9)
        return std::nullopt;
    Matrix result{};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            const std::size_t r1 = (column + 1) % 3, r2 = (column + 2) % 3;
            const std::size_t c1 = (row + 1) % 3, c2 = (row + 2) % 3;
            result[row][column] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / determinant;
        }
    }
    return result;
}

Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix result{};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            for (std::size_t k = 0; k < 3; ++k)
                result[row][column] += a[row][k] * b[k][column];
    return result;
}

struct Srgb {
    Matrix from_xyz;
    std::array<unsigned char, kEncodingSteps + 1> encoding;
};

// sRGB as lcms2 builds it: the inverse of its colorant matrix, and its tone
// curve reversed and sampled.
std::unique_ptr<const Srgb> make_srgb()
{
    auto srgb = std::make_unique<Srgb>();
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const std::optional<Matrix> to_xyz = colorant_matrix(profile);
    cmsToneCurve* reversed = cmsReverseToneCurve(static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurves[0])));
    cmsCloseProfile(profile);
    srgb->from_xyz = *inverse(*to_xyz);
    for (int step = 0; step <= kEncodingSteps; ++step) {
        const float encoded = cmsEvalToneCurveFloat(reversed, static_cast<float>(step) / kEncodingSteps);
        srgb->encoding[static_cast<std::size_t>(step)] =
            static_cast<unsigned char>(std::clamp(std::lround(encoded * 255.0f), 0L, 255L));
    }
    cmsFreeToneCurve(reversed);
    return srgb;
}

const Srgb& srgb()
{
    static const std::unique_ptr<const Srgb> instance = make_srgb();
    return *instance;
}

}  // namespace

std::optional<MatrixShaperToSrgb> MatrixShaperToSrgb::from(cmsHPROFILE source)
{
    if (cmsGetColorSpace(source) != cmsSigRgbData || !cmsIsMatrixShaper(source))
        return std::nullopt;
    for (cmsTagSignature table : kLookupTables) {
        if (cmsIsTag(source, table))
            return std::nullopt;
    }
    const std::optional<Matrix> to_xyz = colorant_matrix(source);
    if (!to_xyz)
        return std::nullopt;
    const Matrix to_srgb = product(srgb().from_xyz, *to_xyz);
    MatrixShaperToSrgb tables;
    for (std::size_t input = 0; input < 3; ++input) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, kCurves[input]));
        if (!curve)
            return std::nullopt;
        for (std::size_t value = 0; value < 256; ++value) {
            const double linear = cmsEvalToneCurveFloat(curve, static_cast<float>(value) / 255.0f);
            for (std::size_t output = 0; output < 3; ++output) {
                const double share = std::round(to_srgb[output][input] * linear * kShareScale);
                // Also false for NaN.
                if (!(std::abs(share) <= kLargestShare))
                    return std::nullopt;
                tables.shares_[input][value][output] = static_cast<std::int32_t>(share);
            }
        }
    }
    return tables;
}

void MatrixShaperToSrgb::convert(unsigned char* pixels, int count) const
{
    const auto& encoding = srgb().encoding;
    const auto encode = [&](std::int32_t linear) {
        const std::int32_t step = std::clamp((linear + (1 << (kShareBits - 1))) >> kShareBits, 0, kEncodingSteps);
        return encoding[static_cast<std::size_t>(step)];
    };
    for (unsigned char* pixel = pixels; pixel < pixels + 3 * static_cast<std::ptrdiff_t>(count); pixel += 3) {
        const auto& red = shares_[0][pixel[0]];
        const auto& green = shares_[1][pixel[1]];
        const auto& blue = shares_[2][pixel[2]];
        // All three read before any is written: the bytes alias the tables
        // as far as the compiler knows.
        const unsigned char r = encode(red[0] + green[0] + blue[0]);
        const unsigned char g = encode(red[1] + green[1] + blue[1]);
        const unsigned char b = encode(red[2] + green[2] + blue[2]);
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
    }
}

}  // namespace quillmere
