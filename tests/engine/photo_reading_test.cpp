#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include <lcms2.h>

#include "engine/color/matrix_shaper.h"
#include "engine/color/srgb_rows.h"
#include "engine/decode/decode.h"
#include "engine/decode/exif_orientation.h"
#include "engine/decode/heif_decode.h"
#include "engine/files/paths.h"
#include "engine/grid/compose.h"
#include "engine/grid/watermark.h"
#include "engine/library/solid_image.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::HasSubstr;

namespace {

// --- Helpers -----------------------------------------------------------------

double max_difference(const vips::VImage& a, const vips::VImage& b)
{
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max();
}

// The cell a photo gets alone on a grid of one column: `cell` pixels square
// or as given.
vips::VImage cell_of(const std::filesystem::path& photo, PixelSize cell, CellFit fit, ReadingOptions reading)
{
    return compose_grid({photo}, grid_spec(2, cell.width, 2 * cell.height, 0, "#102030", fit, reading))
        .extract_area(0, 0, cell.width, cell.height)
        .copy_memory();
}

vips::VImage tagged(vips::VImage image, int orientation)
{
    image = image.copy();
    image.set("orientation", orientation);
    return image;
}

// The stored image that viewers show as `upright` when it carries the tag
// `orientation`, found among the eight turns and mirrors by the library's
// own reading of the tag.
vips::VImage stored_for(const vips::VImage& upright, int orientation)
{
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (bool mirror : {false, true}) {
            vips::VImage candidate = upright;
            for (int i = 0; i < quarter; ++i)
                candidate = candidate.rot90();
            if (mirror)
                candidate = candidate.flip(VIPS_DIRECTION_HORIZONTAL);
            const vips::VImage seen = tagged(candidate, orientation).autorot();
            if (seen.width() == upright.width() && seen.height() == upright.height() &&
                max_difference(seen, upright) == 0)
                return candidate.copy_memory();
        }
    }
    throw std::logic_error("no turn of the image fits the tag");
}

std::string byte_string(std::initializer_list<int> bytes)
{
    std::string out;
    for (int byte : bytes)
        out.push_back(static_cast<char>(byte));
    return out;
}

// An Exif block with one directory of 12-byte entries, in either byte order.
struct Entry {
    int tag;
    int type;
    std::uint32_t count;
    std::uint32_t value;
};
std::string exif_block(bool big_endian, const std::vector<Entry>& entries, std::uint32_t directory = 8,
                       int declared_entries = -1)
{
    const auto number = [&](std::uint32_t value, int bytes) {
        std::string out(static_cast<std::size_t>(bytes), '\0');
        for (int i = 0; i < bytes; ++i)
            out[static_cast<std::size_t>(big_endian ? bytes - 1 - i : i)] = static_cast<char>(value >> (8 * i) & 0xFF);
        return out;
    };
    std::string block = std::string("Exif\0\0", 6) + (big_endian ? std::string("MM\0*", 4) : std::string("II*\0", 4)) +
                        number(directory, 4);
    block += number(static_cast<std::uint32_t>(declared_entries < 0 ? entries.size() : declared_entries), 2);
    for (const Entry& entry : entries) {
        block += number(static_cast<std::uint32_t>(entry.tag), 2) + number(static_cast<std::uint32_t>(entry.type), 2) +
                 number(entry.count, 4);
        // A short value sits in the first two bytes of the value field.
        block += entry.type == 3 ? number(entry.value, 2) + std::string(2, '\0') : number(entry.value, 4);
    }
    return block;
}

// `jpeg` with an APP1 segment holding `payload` right after its start marker.
std::string with_app1(const std::string& jpeg, const std::string& payload)
{
    const std::size_t length = payload.size() + 2;
    return jpeg.substr(0, 2) + byte_string({0xFF, 0xE1, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)}) +
           payload + jpeg.substr(2);
}

// --- Orientation tag -------------------------------------------------------

TEST(ExifOrientation, ReadsTheTagAndTakesAnythingDamagedAsUpright)
{
    const Entry make = {0x010F, 2, 4, 0};
    struct Case {
        const char* name;
        std::string block;
        int expected;
    };
    const Case cases[] = {
        {"big endian", exif_block(true, {{0x0112, 3, 1, 6}}), 6},
        {"little endian", exif_block(false, {{0x0112, 3, 1, 8}}), 8},
        {"after another tag", exif_block(false, {make, {0x0112, 3, 1, 3}}), 3},
        {"value above 8", exif_block(true, {{0x0112, 3, 1, 9}}), 1},
        {"value 0", exif_block(true, {{0x0112, 3, 1, 0}}), 1},
        {"stored as a long", exif_block(true, {{0x0112, 4, 1, 6}}), 1},
        {"no orientation", exif_block(true, {make}), 1},
        {"more entries declared than stored", exif_block(true, {make}, 8, 40), 1},
        {"directory past the end", exif_block(false, {{0x0112, 3, 1, 6}}, 0xFFFFFFF0u), 1},
        {"directory cut short", exif_block(true, {{0x0112, 3, 1, 6}}).substr(0, 24), 1},
        {"unknown byte order", "Exif" + std::string(2, '\0') + "XX*" + std::string(5, '\0'), 1},
        {"only the header", std::string("Exif\0\0", 6), 1},
        {"not Exif", "http://ns.adobe.com/xap/1.0/", 1},
        {"empty", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exif_orientation(reinterpret_cast<const unsigned char*>(c.block.data()), c.block.size()),
                  c.expected);
    }
}

TEST(Upright, EveryTagGivesTheCellOfTheUprightPhotoAndWithoutItThePhotoLiesAsStored)
{
    // One photo stored in each of the eight ways its tag can describe. With
    // upright, each cell must be the tag-1 cell: the two resampling passes
    // run in the other order when width and height swap, and JPEG rounds
    // the turned pixels on its own, so a few levels are allowed (an offset
    // off by one pixel would cost tens). Without it, the tag is ignored.
    TempDir dir;
    const vips::VImage upright = photo_like(96, 64, 5);
    struct Format {
        const char* extension;
        double tolerance;
    };
    for (const Format format : {Format{".jpg", 4}, Format{".webp", 2}}) {
        for (const CellFit fit : {CellFit::stretch, CellFit::fill, CellFit::fit}) {
            SCOPED_TRACE(std::string(format.extension) + " fit " + std::to_string(static_cast<int>(fit)));
            const ReadingOptions on{.upright = true};
            std::optional<vips::VImage> reference;
            for (int orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(orientation);
                const vips::VImage stored = stored_for(upright, orientation);
                const auto file = dir / ("tag" + std::to_string(orientation) + format.extension);
                const auto plain = dir / ("plain" + std::to_string(orientation) + format.extension);
                write_image(file, tagged(stored, orientation));
                write_image(plain, stored);
                const vips::VImage cell = cell_of(file, {50, 70}, fit, on);
                if (!reference)
                    reference = cell;
                EXPECT_LE(max_difference(cell, *reference), format.tolerance);
                EXPECT_EQ(max_difference(cell_of(file, {50, 70}, fit, {}), cell_of(plain, {50, 70}, fit, {})), 0);
            }
        }
    }
}

TEST(Upright, ADamagedExifBlockLeavesTheJpegAsStored)
{
    TempDir dir;
    write_image(dir / "plain.jpg", photo_like(40, 30, 2));
    const std::string jpeg = read_bytes(dir / "plain.jpg");
    write_bytes(dir / "damaged.jpg", with_app1(jpeg, exif_block(true, {{0x0112, 3, 1, 6}}, 8, 900).substr(0, 20)));
    const ReadingOptions on{.upright = true};
    EXPECT_EQ(max_difference(cell_of(dir / "damaged.jpg", {30, 30}, CellFit::fill, on),
                             cell_of(dir / "plain.jpg", {30, 30}, CellFit::fill, on)),
              0);
}

// --- Color profiles ------------------------------------------------------

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

// An RGB profile of the given primaries and one tone curve for all channels,
// white D65.
Profile rgb_profile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsToneCurve* curves[] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves), cmsCloseProfile);
    cmsFreeToneCurve(curve);
    return profile;
}

// Display P3: the P3 primaries with a D65 white and the sRGB tone curve.
// (1000 x)^1: a valid parametric curve that leaves full scale far behind.
cmsToneCurve* steep_curve()
{
    const double params[] = {1.0, 1000.0, 0.0};
    return cmsBuildParametricToneCurve(nullptr, 2, params);
}

Profile display_p3()
{
    const double srgb_curve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return rgb_profile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}},
                       cmsBuildParametricToneCurve(nullptr, 4, srgb_curve));
}

// A grey profile with a linear tone curve: grey 128 is far lighter in sRGB.
Profile linear_grey()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), linear), cmsCloseProfile);
    cmsFreeToneCurve(linear);
    return profile;
}

std::vector<unsigned char> profile_bytes(const Profile& profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile.get(), nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
    return bytes;
}

// What lcms2 itself makes of `input` in `profile`, in sRGB (relative colorimetric).
std::vector<double> lcms_srgb(const Profile& profile, std::vector<std::uint8_t> input, cmsUInt32Number input_type)
{
    Profile srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile.get(), input_type, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    std::uint8_t output[3];
    cmsDoTransform(transform, input.data(), output, 1);
    cmsDeleteTransform(transform);
    return {double(output[0]), double(output[1]), double(output[2])};
}

vips::VImage with_profile_bytes(vips::VImage image, const std::vector<unsigned char>& bytes)
{
    image = image.copy();
    vips_image_set_blob_copy(image.get_image(), "icc-profile-data", bytes.data(), bytes.size());
    return image;
}

vips::VImage solid(int bands, std::vector<double> values, VipsInterpretation interpretation)
{
    return vips::VImage::black(24, 24, vips::VImage::option()->set("bands", bands))
        .new_from_image(values)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", interpretation));
}

void expect_cell_color(const vips::VImage& cell, const std::vector<double>& rgb, double tolerance)
{
    ASSERT_EQ(cell.bands(), 3);
    for (int band = 0; band < 3; ++band) {
        EXPECT_NEAR(cell.extract_band(band).min(), rgb[static_cast<std::size_t>(band)], tolerance) << "band " << band;
        EXPECT_NEAR(cell.extract_band(band).max(), rgb[static_cast<std::size_t>(band)], tolerance) << "band " << band;
    }
}

TEST(Srgb, EmbeddedProfilesAreConvertedAsLcmsConvertsThem)
{
    TempDir dir;
    const Profile p3 = display_p3();
    const Profile grey = linear_grey();
    const vips::VImage p3_orange =
        with_profile_bytes(solid(3, {200, 100, 50}, VIPS_INTERPRETATION_sRGB), profile_bytes(p3));
    const std::vector<double> p3_in_srgb = lcms_srgb(p3, {200, 100, 50}, TYPE_RGB_8);
    struct Case {
        const char* file;
        vips::VImage image;
        std::vector<double> converted;
        std::vector<double> as_stored;
    };
    const Case cases[] = {
        {"p3.jpg", p3_orange, p3_in_srgb, {200, 100, 50}},
        {"p3.png", p3_orange, p3_in_srgb, {200, 100, 50}},
        {"p3.webp", p3_orange, p3_in_srgb, {200, 100, 50}},
        {"grey.jpg", with_profile_bytes(solid(1, {128}, VIPS_INTERPRETATION_B_W), profile_bytes(grey)),
         lcms_srgb(grey, {128}, TYPE_GRAY_8), {128, 128, 128}},
        // A profile that does not parse is no reason to fail the photo.
        {"broken profile.jpg",
         with_profile_bytes(solid(3, {200, 100, 50}, VIPS_INTERPRETATION_sRGB), {'n', 'o', 't', 'i', 'c', 'c'}),
         {200, 100, 50}, {200, 100, 50}},
        {"no profile.jpg", solid(3, {200, 100, 50}, VIPS_INTERPRETATION_sRGB), {200, 100, 50}, {200, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_image(dir / c.file, c.image);
        expect_cell_color(cell_of(dir / c.file, {20, 20}, CellFit::stretch, {.srgb = true}), c.converted, 2);
        expect_cell_color(cell_of(dir / c.file, {20, 20}, CellFit::stretch, {}), c.as_stored, 2);
    }
    ASSERT_GT(p3_in_srgb[0], 210);  // the conversion is visible at all
}

TEST(Srgb, RowsConvertAsLcmsDoesWhateverTheRgbProfileIsMadeOf)
{
    const cmsCIExyYTRIPLE adobe_primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    const cmsCIExyYTRIPLE srgb_primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    // Curves and a matrix, but also a lookup table, which colour management
    // prefers: this one swaps red and blue, so the curves and matrix alone
    // would give other colours.
    Profile with_table = display_p3();
    cmsPipeline* swap = cmsPipelineAlloc(nullptr, 3, 3);
    const double swap_matrix[] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    // Stored as curves, matrix, curves: a lone matrix is not a valid table.
    cmsPipelineInsertStage(swap, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(swap, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, swap_matrix, nullptr));
    cmsPipelineInsertStage(swap, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(with_table.get(), cmsSigAToB0Tag, swap);
    cmsPipelineFree(swap);
    struct Case {
        const char* name;
        Profile profile;
        bool folds_into_tables;
    };
    Case cases[] = {
        {"Display P3", display_p3(), true},
        {"Adobe RGB", rgb_profile(adobe_primaries, cmsBuildGamma(nullptr, 563.0 / 256)), true},
        {"linear sRGB", rgb_profile(srgb_primaries, cmsBuildGamma(nullptr, 1.0)), true},
        {"with a lookup table", std::move(with_table), false},
        // Valid, but its curves reach a thousand times full scale: tables of
        // 32-bit shares would overflow, so lcms2 converts it.
        {"curves far past full scale", rgb_profile(adobe_primaries, steep_curve()), false},
    };
    std::vector<std::uint8_t> colors;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5)
                colors.insert(colors.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
    const int count = static_cast<int>(colors.size() / 3);
    Profile srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file's bytes, saved and read back, as a photo carries them.
        const std::vector<unsigned char> bytes = profile_bytes(c.profile);
        const Profile reloaded(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())),
                               cmsCloseProfile);
        std::vector<std::uint8_t> expected = colors;
        cmsHTRANSFORM transform = cmsCreateTransform(reloaded.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                                     INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_TRUE(transform);
        cmsDoTransform(transform, expected.data(), expected.data(), static_cast<cmsUInt32Number>(count));
        cmsDeleteTransform(transform);
        const auto expect_lcms_colors = [&](auto&& convert) {
            std::vector<std::uint8_t> actual = colors;
            convert(actual.data(), count);
            int worst = 0;
            for (std::size_t i = 0; i < colors.size(); ++i)
                worst = std::max(worst, std::abs(int(actual[i]) - int(expected[i])));
            EXPECT_LE(worst, 1);
            EXPECT_NE(actual, colors);  // converted at all
        };
        const std::optional<MatrixShaperToSrgb> tables = MatrixShaperToSrgb::from(reloaded.get());
        EXPECT_EQ(tables.has_value(), c.folds_into_tables);
        if (tables)
            expect_lcms_colors([&](unsigned char* pixels, int n) { tables->convert(pixels, n); });
        const auto rows = SrgbRows::from_profile(bytes);
        ASSERT_TRUE(rows);
        expect_lcms_colors([&](unsigned char* pixels, int n) { rows->convert(pixels, n); });
    }
}

TEST(Srgb, ACmykJpegWithoutProfileGetsPlausibleColors)
{
    // Magenta and yellow ink: red on paper.
    TempDir dir;
    write_image(dir / "red.jpg", solid(4, {0, 255, 255, 0}, VIPS_INTERPRETATION_CMYK));
    const vips::VImage cell = cell_of(dir / "red.jpg", {20, 20}, CellFit::stretch, {.srgb = true});
    EXPECT_GT(cell.extract_band(0).min(), 180);
    EXPECT_LT(cell.extract_band(1).max(), 90);
    EXPECT_LT(cell.extract_band(2).max(), 90);
}

TEST(Srgb, AWatermarkIsConvertedButNeverTurned)
{
    // A Display P3 mark, left half orange and right half blue, tagged to be
    // turned half round: its colors are converted, its halves stay put.
    TempDir dir;
    const Profile p3 = display_p3();
    const vips::VImage halves =
        solid(3, {200, 100, 50}, VIPS_INTERPRETATION_sRGB)
            .join(solid(3, {50, 100, 200}, VIPS_INTERPRETATION_sRGB), VIPS_DIRECTION_HORIZONTAL);
    write_image(dir / "mark.jpg", tagged(with_profile_bytes(halves, profile_bytes(p3)), 3));
    const vips::VImage base = solid_image(96, 48, {0, 0, 0});
    const vips::VImage marked = apply_watermark(base, dir / "mark.jpg", {.upright = true, .srgb = true});
    const auto left = lcms_srgb(p3, {200, 100, 50}, TYPE_RGB_8);
    const auto right = lcms_srgb(p3, {50, 100, 200}, TYPE_RGB_8);
    for (int band = 0; band < 3; ++band) {
        EXPECT_NEAR(pixel_at(marked, 10, 24)[static_cast<std::size_t>(band)], left[static_cast<std::size_t>(band)], 2);
        EXPECT_NEAR(pixel_at(marked, 85, 24)[static_cast<std::size_t>(band)], right[static_cast<std::size_t>(band)], 2);
    }
}

// --- Failures on the way ---------------------------------------------------

TEST(SourceDecoding, AnyFailureOnAPhotosWayNamesThePhoto)
{
    // Whatever fails while a photo is read and made into its cell, the
    // failure is the photo's, so that a job can name it and skip its grid.
    struct Case {
        const char* name;
        SourceDecoding::Way way;
        std::string reason;
    };
    const Case cases[] = {
        {"out of memory", [](const vips::VImage&) -> vips::VImage { throw std::bad_alloc(); }, "out of memory"},
        {"the library fails", [](const vips::VImage& image) { return image.extract_area(0, 0, 1000, 1000); },
         "extract_area"},
        {"any other failure", [](const vips::VImage&) -> vips::VImage { throw std::runtime_error("no room"); },
         "no room"},
    };
    TempDir dir;
    for (const char* name : {"photo.jpg", "photo.png"}) {
        const auto photo = dir / name;
        write_solid_image(photo, 64, 48, {10, 20, 30});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            SourceDecoding source(photo, Alpha::drop);
            source.start({64, 48}, {0, 0, 64, 48});
            EXPECT_THAT([&] { source.made(c.way); },
                        ::testing::ThrowsMessage<UnreadableImage>(::testing::AllOf(
                            ::testing::StartsWith("Cannot read image '" + photo.string() + "': "),
                            ::testing::HasSubstr(c.reason))));
        }
    }
}

// --- Phone formats --------------------------------------------------------

TEST(Heif, HeicAndAvifDecodeWhenAskedForAndAreRefusedOtherwise)
{
    if (const char* reason = why_heif_cannot_be_written())
        GTEST_SKIP() << reason;
    // Encoded with libheif's own tool (Debian's libheif-examples, installed
    // by scripts/bootstrap.sh): a missing tool fails the test.
    TempDir dir;
    for (const char* file : {"photo.heic", "photo.avif"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_THROW(write_heif_image(dir / file, 64, 48, {120, 180, 60}));
        const vips::VImage cell = cell_of(dir / file, {32, 24}, CellFit::stretch, {.heif = true});
        expect_cell_color(cell, {120, 180, 60}, 8);
        EXPECT_THAT([&] { cell_of(dir / file, {32, 24}, CellFit::stretch, {}); },
                    ::testing::ThrowsMessage<UnreadableImage>(HasSubstr("not a JPEG, PNG or WebP image")));
    }
    // With phone formats on, other content is still refused by name.
    write_bytes(dir / "notes.heic", "....ftypqt  ....");
    EXPECT_THAT([&] { cell_of(dir / "notes.heic", {32, 24}, CellFit::stretch, {.heif = true}); },
                ::testing::ThrowsMessage<UnreadableImage>(HasSubstr("not a JPEG, PNG, WebP, HEIF or AVIF image")));
}

TEST(Heif, PicturesDecodeAsTheLibrarysOwnLoaderDecodesThem)
{
    if (const char* reason = why_heif_cannot_be_written())
        GTEST_SKIP() << reason;
    // Decoded by libheif directly (heif_decode.h), a picture comes out as the
    // image library's loader gives it: pixels, bands, depth and profile.
    TempDir dir;
    const vips::VImage photo = photo_like(61, 47, 3);  // odd sides: padded rows
    const vips::VImage deep = (photo.cast(VIPS_FORMAT_USHORT) * 257)
                                  .cast(VIPS_FORMAT_USHORT)
                                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const auto profile = [](const vips::VImage& image) {
        if (image.get_typeof("icc-profile-data") == 0)
            return std::string();
        std::size_t size = 0;
        const void* data = image.get_blob("icc-profile-data", &size);
        return std::string(static_cast<const char*>(data), size);
    };
    struct Case {
        const char* name;
        vips::VImage image;
        int bands = 3;
        VipsBandFormat format = VIPS_FORMAT_UCHAR;
    };
    const Case cases[] = {
        {"photo.heic", photo},
        {"photo.avif", photo},
        {"alpha.heic", photo.bandjoin(photo.extract_band(1)), 4},
        {"ten bits.heic", deep, 3, VIPS_FORMAT_USHORT},
        {"profile.avif", with_profile_bytes(photo, profile_bytes(display_p3()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_THROW(write_heif_image(dir / c.name, c.image));
        const vips::VImage ours = decode_heif(dir / c.name);
        const vips::VImage library = vips::VImage::heifload(path_text(dir / c.name).c_str());
        EXPECT_EQ(ours.bands(), c.bands);
        EXPECT_EQ(ours.format(), c.format);
        EXPECT_EQ(ours.bands(), library.bands());
        EXPECT_EQ(ours.format(), library.format());
        EXPECT_EQ(ours.interpretation(), library.interpretation());
        EXPECT_EQ(max_difference(ours, library), 0);
        EXPECT_EQ(profile(ours), profile(library));
    }
    EXPECT_NE(profile(decode_heif(dir / "profile.avif")), "");
}

// --- A source that changes ------------------------------------------------

TEST(SourceDecoding, APhotoReplacedBetweenOpeningAndDecodingIsRefused)
{
    // Everything after opening is planned on the size read then; a photo put
    // in its place before decoding (a WebP read again at a reduced scale, a
    // HEIF read again whole) is refused, not drawn at the wrong size.
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&, PixelSize)> write;
        PixelSize first, second;
        std::string reason;
        bool write_heif = false;
    };
    const auto webp = [](const std::filesystem::path& path, PixelSize size) {
        write_image(path, photo_like(size.width, size.height, 1));
    };
    const auto heif = [](const std::filesystem::path& path, PixelSize size) {
        write_heif_image(path, size.width, size.height, {10, 20, 30});
    };
    const Case cases[] = {
        {"photo.webp", webp, {200, 200}, {200, 160},
         "the picture is 50 x 40 pixels at 1/4 scale but its header says 200 x 200"},
        {"photo.heic", heif, {64, 48}, {48, 64}, "the picture is 48 x 64 pixels but its header says 64 x 48", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write_heif && why_heif_cannot_be_written())
            continue;
        const auto path = dir / c.name;
        c.write(path, c.first);
        SourceDecoding source(path, Alpha::drop, {.heif = true});
        // Replaced as a folder sync replaces files: a new file renamed over.
        c.write(dir / ("new " + std::string(c.name)), c.second);
        std::filesystem::rename(dir / ("new " + std::string(c.name)), path);
        EXPECT_THAT([&] { source.start({25, 25}, {0, 0, 25, 25}); },
                    ::testing::ThrowsMessage<UnreadableImage>(
                        HasSubstr("Cannot read image '" + path.string() + "': " + c.reason)));
    }
}

}  // namespace
