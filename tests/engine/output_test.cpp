/*
 * Checks how finished grids become files, from the choice of a quality up to whole jobs. The first
 * tests drive the quality search with made-up size curves and compare it with a plain scan of all
 * qualities. The next ones encode small synthetic pictures, look into the bytes and decode them
 * again, then save and place grids in temporary folders. The last group runs complete jobs over a
 * folder of six photos and compares log lines, file names, records and bytes. Many checks rest on
 * equal input giving equal bytes, so picture seeds and job seeds are fixed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/files/paths.h"
#include "engine/library/encode.h"
#include "engine/library/quality_search.h"
#include "engine/library/save.h"
#include "engine/library/srgb_profile.h"
#include "engine/options/option_texts.h"
#include "engine/threads/grid_placing.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// PNG stays out because the tests over this list need a size that falls with the quality.
constexpr OutputFormat kLossyFormats[] = {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::avif};
constexpr OutputFormat kAllFormats[] = {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::avif,
                                        OutputFormat::png};

// The extension comes with its dot, which is dropped here: ".jpg" gives "jpg", for traces and for
// folder names.
std::string name_of(OutputFormat format) { return std::string(file_extension(format).substr(1)); }

// ---------------------------------------------------------------- the quality search

TEST(FitInSize, FindsTheHighestQualityThatFitsInAtMostSevenEncodes)
{
    // Sizes that grow with the quality: smoothly, steeply near the top as
    // JPEG's do, in a straight line, and in steps where qualities tie.
    const std::vector<std::pair<const char*, std::function<std::size_t(int)>>> models = {
        {"exponential", [](int q) { return static_cast<std::size_t>(5000 * std::exp(0.035 * q)); }},
        {"steep near the top", [](int q) { return static_cast<std::size_t>(20000 + 30 * q + 0.25 * q * q * q); }},
        {"straight", [](int q) { return static_cast<std::size_t>(1000 + 100 * q); }},
        {"in steps", [](int q) { return static_cast<std::size_t>(1000 + 500 * (q / 7)); }},
    };
    for (const auto& [model, size_at] : models) {
        // With a floor of 10, a highest of 73 leaves 64 qualities and 74 leaves 65, the point
        // where plain halving needs one more step. At 10 and below only one quality is left to
        // try.
        for (const int highest : {100, 95, 74, 73, 40, 11, 10, 5, 1}) {
            const int lowest = std::min(kLowestFittingQuality, highest);
            // Under limit 0 nothing fits; under twice the size at 100 everything does.
            std::set<std::size_t> limits = {0, size_at(100) * 2};
            // One byte either side of each size tests the exact boundary, where a size equal to
            // the limit still fits. The smallest modelled size is 1000, so the subtraction cannot
            // wrap below zero.
            for (int q = lowest; q <= highest; ++q)
                limits.insert({size_at(q) - 1, size_at(q), size_at(q) + 1});
            for (const std::size_t limit : limits) {
                SCOPED_TRACE(std::string(model) + ", highest " + std::to_string(highest) + ", limit " +
                             std::to_string(limit));
                std::vector<int> tried;
                const FittedEncoding fitted = fit_in_size(highest, limit, [&](int quality) {
                    tried.push_back(quality);
                    return std::string(size_at(quality), static_cast<char>(quality));
                });
                // The expected answer comes from a full scan. In the stepped model qualities 14 to
                // 20 all take 2000 bytes and 21 takes 2500, so limit 2000 must give 20, the
                // highest of the tie. If nothing fits, the answer stays at the lowest quality.
                int answer = lowest;
                for (int q = lowest; q <= highest; ++q) {
                    if (size_at(q) <= limit)
                        answer = q;
                }
                EXPECT_EQ(fitted.quality, answer);
                // False only when even the lowest quality is too large; its bytes are returned all
                // the same.
                EXPECT_EQ(fitted.fits, size_at(answer) <= limit);
                EXPECT_EQ(fitted.bytes, std::string(size_at(answer), static_cast<char>(answer)));
                EXPECT_LE(tried.size(), static_cast<std::size_t>(kMaxSizeEncodes));
                EXPECT_EQ(std::set<int>(tried.begin(), tried.end()).size(), tried.size()) << "a quality twice";
                EXPECT_TRUE(std::all_of(tried.begin(), tried.end(),
                                        [&](int q) { return q >= lowest && q <= highest; }));
            }
        }
    }
}

TEST(FitInSize, AGridThatFitsAtTheHighestQualityTakesOneEncode)
{
    int encodes = 0;
    // Ten bytes fit whatever the quality, so a single call is possible only if the search tries
    // the highest quality first.
    const FittedEncoding fitted = fit_in_size(73, 1000, [&](int) {
        ++encodes;
        return std::string(10, 'x');
    });
    EXPECT_EQ(fitted.quality, 73);
    EXPECT_EQ(encodes, 1);
}

// ---------------------------------------------------------------- encoding

// `bytes` decoded by the library, through a file, as a reader would.
vips::VImage decoded(const std::string& bytes, OutputFormat format)
{
    // Shared by all calls and kept until the program ends, so no file disappears under an image
    // still in use.
    static TempDir dir;
    // Each call gets a new file name: libvips caches loads by name, and a reused one could bring
    // back an earlier picture.
    static int count = 0;
    const std::filesystem::path file = dir / (std::to_string(count++) + std::string(file_extension(format)));
    write_bytes(file, bytes);
    // Opening a file is lazy in libvips; the copy forces the whole decode here, so later pixel
    // checks work on memory.
    return vips::VImage::new_from_file(path_text(file).c_str()).copy_memory();
}

// The markers of a JPEG file up to its first scan: each marker's second byte
// and its segment, without the length.
std::vector<std::pair<unsigned char, std::string>> jpeg_segments(const std::string& file)
{
    std::vector<std::pair<unsigned char, std::string>> segments;
    // Starts after the two-byte start marker and stops at the first position that does not hold a
    // marker with a complete length.
    for (std::size_t at = 2; at + 4 <= file.size() && static_cast<unsigned char>(file[at]) == 0xFF;) {
        const auto marker = static_cast<unsigned char>(file[at + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. Bytes 00 11
        // mean 17: the segment keeps 15 bytes and the next marker lies 19 bytes on.
        const std::size_t length =
            static_cast<unsigned char>(file[at + 2]) * 256u + static_cast<unsigned char>(file[at + 3]);
        segments.emplace_back(marker, file.substr(at + 4, length - 2));
        // Compressed scan data follows this header, and it has no segment lengths to step over.
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return segments;
}

TEST(EncodeImage, AJpegIsBaselineAtFullChromaAndCarriesNothingButItsProfile)
{
    const vips::VImage grid = photo_like(64, 48, 5);
    for (const bool tagged : {false, true}) {
        SCOPED_TRACE(tagged ? "tagged" : "untagged");
        std::set<unsigned char> markers;
        for (const auto& [marker, segment] : jpeg_segments(encode_image(grid, OutputFormat::jpeg, 95, tagged))) {
            markers.insert(marker);
            // 0xC0 starts a baseline frame; a progressive file would have 0xC2 instead, and the
            // check for 0xC0 after the loop would fail.
            if (marker == 0xC0) {
                // Precision, height, width, 3 components of id, sampling, table.
                ASSERT_EQ(segment.size(), 15u);
                // The components start at byte 6, three bytes each, so the sampling bytes are 7,
                // 10 and 13. 0x11 means one by one: no component is stored at reduced resolution.
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(static_cast<unsigned char>(segment[6 + 3 * c + 1]), 0x11) << "component " << c;
            }
        }
        EXPECT_THAT(markers, Contains(0xC0)) << "baseline";
        EXPECT_EQ(markers.count(0xE0) + markers.count(0xE1), 0u) << "no JFIF or Exif block";
        // APP2 segments carry the ICC profile. The markers are a set, so the count is 1 however
        // many such segments there are.
        EXPECT_EQ(markers.count(0xE2), tagged ? 1u : 0u) << "the profile only when tagged";
    }
}

TEST(EncodeImage, EachFormatHasItsSignatureDecodesBackWithinItsLossAndRepeatsItsBytes)
{
    EXPECT_NO_THROW(check_encoder(OutputFormat::avif)) << "Debian's libheif has the aom AV1 encoder";
    const vips::VImage grid = photo_like(160, 120, 3);
    const struct {
        OutputFormat format;
        std::string signature;
        // Offset of the signature: WebP has "RIFF" and a four-byte size before it, AVIF the
        // four-byte length of its first box.
        std::size_t at;
        double least_psnr;  // infinite: exact
    } cases[] = {
        {OutputFormat::jpeg, "\xFF\xD8\xFF", 0, 38},
        {OutputFormat::webp, "WEBPVP8", 8, 30},
        {OutputFormat::avif, "ftypavif", 4, 30},
        {OutputFormat::png, "\x89PNG\r\n\x1A\n", 0, INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name_of(c.format));
        const std::string bytes = encode_image(grid, c.format, 90, false);
        EXPECT_EQ(bytes.substr(c.at, c.signature.size()), c.signature);
        // A second encode of the same picture must give the same bytes; the job tests that compare
        // files depend on it.
        EXPECT_EQ(encode_image(grid, c.format, 90, false), bytes);
        const vips::VImage back = decoded(bytes, c.format);
        ASSERT_EQ(back.width(), 160);
        ASSERT_EQ(back.height(), 120);
        ASSERT_EQ(back.bands(), 3);
        EXPECT_FALSE(back.get_typeof(VIPS_META_ICC_NAME)) << "untagged";
        // Lossless PNG must match in every pixel, while the lossy formats only have to reach their
        // signal-to-noise floor in decibels.
        if (std::isinf(c.least_psnr))
            EXPECT_EQ((back - grid).abs().max(), 0);
        else
            EXPECT_GE(psnr(back, grid), c.least_psnr);

        // Tagged: the compact profile and nothing else changes the picture.
        const std::string tagged = encode_image(grid, c.format, 90, true);
        EXPECT_EQ(encode_image(grid, c.format, 90, true), tagged);
        const vips::VImage tagged_back = decoded(tagged, c.format);
        EXPECT_TRUE(tagged_back.get_typeof(VIPS_META_ICC_NAME));
        if (c.format == OutputFormat::png) {
            // PNG deflates its profile: read it back through the decoder.
            std::size_t length = 0;
            const void* profile = tagged_back.get_blob(VIPS_META_ICC_NAME, &length);
            EXPECT_EQ(std::string(static_cast<const char*>(profile), length), compact_srgb_profile());
        } else {
            // A plain byte search works because these formats store the profile uncompressed, and
            // it is small enough for a single JPEG segment.
            EXPECT_NE(tagged.find(compact_srgb_profile()), std::string::npos) << "the profile as it is";
        }
        // Compared with the untagged decode, not with the source, so the loss of the format plays
        // no part and the difference must be zero.
        EXPECT_EQ((tagged_back - back).abs().max(), 0);
    }
    EXPECT_LT(compact_srgb_profile().size(), 600u);
}

TEST(EncodeImage, FilesShrinkAsTheQualityFalls)
{
    const vips::VImage grid = photo_like(200, 150, 5);
    for (const OutputFormat format : kLossyFormats) {
        SCOPED_TRACE(name_of(format));
        // Starts at the largest value so that the first quality passes; after that each size must
        // be strictly below the one before.
        std::size_t larger = SIZE_MAX;
        for (const int quality : {95, 75, 50, 25, 10}) {
            const std::size_t size = encode_image(grid, format, quality, false).size();
            EXPECT_LT(size, larger) << "quality " << quality;
            larger = size;
        }
    }
}

TEST(SaveGrid, KeepsEachGridUnderTheLimitAtTheHighestQualityThatFits)
{
    TempDir dir;
    std::vector<vips::VImage> grids;
    for (int seed = 0; seed < 5; ++seed)
        grids.push_back(photo_like(200 + 30 * seed, 150, 10 + seed));  // five contents, five sizes
    for (const OutputFormat format : kLossyFormats) {
        SCOPED_TRACE(name_of(format));
        // A limit that the middle grid meets at about quality 35, so the
        // others need qualities of their own. (AV1 is slow at high qualities,
        // so the search starts at 60.)
        const int max_kb = static_cast<int>(encode_image(grids[2], format, 35, false).size() / 1000);
        // The division above rounds down to whole kilobytes, so the middle grid may itself need a
        // little less than 35: 8640 bytes would become a limit of 8000.
        std::set<int> qualities;
        for (std::size_t i = 0; i < grids.size(); ++i) {
            SCOPED_TRACE(i);
            const std::filesystem::path target = dir / (std::to_string(i) + std::string(file_extension(format)));
            const SavedGrid saved = save_grid(grids[i], target, {format, 60, max_kb, false});
            const std::string file = read_bytes(target);
            ASSERT_TRUE(saved.fits);
            // A kilobyte is 1000 bytes here, not 1024.
            EXPECT_LE(file.size(), static_cast<std::size_t>(max_kb) * 1000);
            EXPECT_EQ(file, encode_image(grids[i], format, saved.quality, false)) << "saved at its quality";
            // At 60, the top of the search, there is no higher quality to rule out. Below it, one
            // step up must break the limit, which shows that the search did not stop early.
            if (saved.quality < 60) {
                EXPECT_GT(encode_image(grids[i], format, saved.quality + 1, false).size(),
                          static_cast<std::size_t>(max_kb) * 1000)
                    << "the next quality up would fit too";
            }
            qualities.insert(saved.quality);
        }
        EXPECT_GE(qualities.size(), 3u) << "the limit forces different qualities";
    }
    EXPECT_THAT(files_below(dir.path()), Contains("0.jpg"));
    // Five grids in each of three formats, told apart by their extensions.
    EXPECT_EQ(files_below(dir.path()).size(), 15u) << "no temporary file left";
}

TEST(GridPlacing, ReportsEachGridOnceItIsInPlaceInTheOrderWrittenAndAPlaceTakenMeanwhileFailsLeavingNothing)
{
    TempDir dir;
    // Quality 95 with a limit of 0, which means no limit.
    const OutputEncoding jpeg{OutputFormat::jpeg, 95, 0, false};
    std::vector<std::string> reports;
    {
        GridPlacing placing;
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
            WrittenGrid grid(photo_like(40, 30, 1), dir / name, jpeg);
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << "only the temporary file until placed";
            // The grid moves into the placing, which now owns its temporary file. The callback
            // copies `name` because it may run after this turn of the loop, when the loop variable
            // is gone.
            placing.start(std::move(grid), [&, name](const SavedGrid&) {
                EXPECT_TRUE(std::filesystem::exists(dir / name)) << "reported once in place";
                reports.push_back(name);
            });
        }
        // The reports are complete only after this returns, so they are compared below it.
        placing.finish();
    }
    EXPECT_THAT(reports, ElementsAre("1.jpg", "2.jpg", "3.jpg"));

    // A folder made at the grid's place after its file was written: the
    // rename fails, the failure names the grid, and its temporary file goes.
    WrittenGrid late(photo_like(40, 30, 2), dir / "4.jpg", jpeg);
    // A file cannot be renamed over a folder, so placing this grid has to fail.
    std::filesystem::create_directories(dir / "4.jpg" / "inside");
    GridPlacing placing;
    placing.start(std::move(late), [](const SavedGrid&) { ADD_FAILURE() << "a grid not in place is reported"; });
    // The failure surfaces in finish(), not in start(), so a caller that skips finish() would not
    // see it here.
    EXPECT_THAT([&] { placing.finish(); }, ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("4.jpg")));
    // The folder 4.jpg may remain, but the listing holds files only, and there is none inside.
    EXPECT_THAT(files_below(dir.path()), ElementsAre("1.jpg", "2.jpg", "3.jpg"));

    // A grid written and never placed leaves nothing.
    { WrittenGrid dropped(photo_like(40, 30, 3), dir / "5.jpg", jpeg); }
    // The inner braces destroy the grid before the listing, and its temporary file must go with
    // it.
    EXPECT_THAT(files_below(dir.path()), ElementsAre("1.jpg", "2.jpg", "3.jpg"));
}

// ---------------------------------------------------------------- whole jobs

class OutputJob : public ::testing::Test {
protected:
    // Six photos at two per grid make three grids, which is where the "3/3" of the tests comes
    // from. googletest builds a new fixture for each test, so changes to the folder or the
    // parameters do not carry over.
    OutputJob()
    {
        for (int i = 0; i < 6; ++i)
            write_image(dir / "shoot" / (std::to_string(i) + ".png"), photo_like(90, 70, 40 + i));
        params.input_path = (dir / "shoot").string();
        params.output_path = (dir / "out").string();
        params.total_w = 200;
        params.total_h = 400;
        params.seed = 11;
    }

    // The job repeats the name of the input folder, "shoot", below the output folder.
    std::filesystem::path grid(const std::string& name) const { return dir / "out" / "shoot" / name; }

    TempDir dir;
    JobParams params;
};

TEST_F(OutputJob, EachFormatNamesItsFilesRecordsAndRenamesThemAndRepeatsItsBytesForASeed)
{
    // One photo does not decode, so its grid is left out and the grid after
    // it takes its number, under the format's extension.
    write_bytes(dir / "shoot" / "3.png", "not a png");
    params.skip_unreadable = true;
    params.quality = 80;
    for (const OutputFormat format : kAllFormats) {
        SCOPED_TRACE(name_of(format));
        const std::string extension(file_extension(format));
        params.format = format;
        // Runs the job into its own folder, record included, and returns the bytes of both grids.
        // It changes the shared `params`, so the format set above stays in force for both runs.
        const auto run_into = [&](const std::string& out) {
            params.output_path = (dir / out).string();
            params.record_path = (dir / out / "grids.csv").string();
            // Three grids were planned; the one holding the broken photo is dropped, along with
            // its readable partner.
            EXPECT_EQ(run_job_lines(params).back(), "done: 2/3 skipped 1");
            return std::pair{read_bytes(dir / out / "shoot" / ("1" + extension)),
                             read_bytes(dir / out / "shoot" / ("2" + extension))};
        };
        const auto first = run_into("first-" + name_of(format));
        EXPECT_EQ(run_into("again-" + name_of(format)), first) << "byte for byte";
        // The exact list also shows that number 3 is not used and no temporary file stays behind.
        EXPECT_THAT(files_below(dir / ("first-" + name_of(format))),
                    ElementsAre("grids.csv", "shoot/1" + extension, "shoot/2" + extension));
        const std::string record = read_bytes(dir / ("first-" + name_of(format)) / "grids.csv");
        // The line break in front ties the match to the start of a row, so the record must give
        // the same name and number as the file on disk.
        EXPECT_THAT(record, HasSubstr("\r\n1" + extension + ",1,.,"));
        EXPECT_THAT(record, HasSubstr("\r\n2" + extension + ",2,.,"));
    }
}

TEST_F(OutputJob, ALimitTooSmallSavesAtQualityTenAndSaysSo)
{
    // 1000 bytes are too few for these 200 x 400 grids at the lowest quality, which forces the
    // fallback.
    params.max_kb = 1;
    const std::vector<std::string> lines = run_job_lines(params);
    ASSERT_EQ(lines.back(), "done: 3/3");
    // The log keeps the "." that stands for the top folder of the input, so the expected path has
    // to contain it too.
    const std::string first = (dir / "out" / "shoot" / "." / "1.jpg").string();
    EXPECT_THAT(lines, Contains(StartsWith("log: ⚠ Too large: " + first +
                                           " does not fit in 1 KB even at quality 10; saved at that quality, ")));
    // Read before the second job, which writes to the same path.
    const std::string limited = read_bytes(grid("1.jpg"));

    JobParams at_ten = params;
    // Without a limit and at plain quality 10, the job must give the same bytes as the fallback
    // did.
    at_ten.max_kb = 0;
    at_ten.quality = 10;
    run_job_lines(at_ten);
    EXPECT_EQ(read_bytes(grid("1.jpg")), limited);
}

TEST_F(OutputJob, TheDefaultsAndAGenerousLimitGiveTheGridsOfAJobWithoutTheNewOptions)
{
    ASSERT_EQ(run_job_lines(params).back(), "done: 3/3");
    const std::string first = read_bytes(grid("1.jpg")), third = read_bytes(grid("3.jpg"));

    OptionTexts spelled_out;
    spelled_out[Option::input] = params.input_path;
    spelled_out[Option::output] = params.output_path;
    spelled_out[Option::size] = "200x400";
    spelled_out[Option::layout] = "false";
    spelled_out[Option::margin] = "0";
    spelled_out[Option::format] = "jpeg";
    spelled_out[Option::quality] = "95";
    spelled_out[Option::max_kb] = "0";
    JobParams with_defaults = collect_job_params(spelled_out, JobMode::run);
    // The seed is not among the texts, so it is copied; otherwise the comparison of all parameters
    // below could not hold.
    with_defaults.seed = params.seed;
    EXPECT_EQ(with_defaults, params);
    ASSERT_EQ(run_job_lines(with_defaults).back(), "done: 3/3");
    // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message.
    EXPECT_TRUE(read_bytes(grid("1.jpg")) == first && read_bytes(grid("3.jpg")) == third) << "the same bytes";

    JobParams generous = params;
    // Ten million bytes, while a raw grid has only 200 x 400 x 3 = 240000, so the first encode at
    // 95 already fits.
    generous.max_kb = 10000;
    ASSERT_EQ(run_job_lines(generous).back(), "done: 3/3");
    EXPECT_TRUE(read_bytes(grid("1.jpg")) == first && read_bytes(grid("3.jpg")) == third) << "saved at 95";

    // Converting to sRGB tags the file and leaves the picture alone: these
    // photos carry no profile.
    JobParams tagged = params;
    tagged.reading.srgb = true;
    ASSERT_EQ(run_job_lines(tagged).back(), "done: 3/3");
    const vips::VImage tagged_grid = vips::VImage::new_from_file(path_text(grid("1.jpg")).c_str());
    EXPECT_TRUE(tagged_grid.get_typeof(VIPS_META_ICC_NAME));
    // `first` is the untagged grid of the first run; both went through the same JPEG encoding, so
    // even small differences count.
    EXPECT_EQ((tagged_grid - decoded(first, OutputFormat::jpeg)).abs().max(), 0);
}

TEST_F(OutputJob, ACustomLayoutTakesColumnsTimesRowsPhotosPerGridWithinItsMargin)
{
    // A seventh photo makes the two settings tell apart: two per grid would give three full grids,
    // three per grid gives two and leaves one photo over.
    write_image(dir / "shoot" / "6.png", photo_like(90, 70, 46));
    params.images_per_grid = 2;
    // One column by three rows; this replaces the two photos per grid set above.
    params.layout = Layout{1, 3};
    params.margin = 9;
    params.bg_color = "#ff00ff";
    // Lossless, so that the margin pixels can be compared exactly.
    params.format = OutputFormat::png;
    params.record_path = (dir / "out" / "grids.csv").string();
    ASSERT_EQ(run_job_lines(params).back(), "done: 2/2") << "7 photos make two grids of three";
    const std::string record = read_bytes(dir / "out" / "grids.csv");
    // The separator stands between photos, two for a row of three, so two grids give four.
    EXPECT_EQ(std::count(record.begin(), record.end(), '|'), 4) << record;  // three photos a grid
    const vips::VImage saved = vips::VImage::new_from_file(path_text(grid("1.png")).c_str());
    // With a margin of 9 on 200 x 400, the background covers columns 0 to 8 and 191 to 199 and
    // rows 0 to 8 and 391 to 399. The points are two opposite corners and the innermost margin
    // pixels on the left, right and bottom.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {8, 200}, {191, 200}, {100, 391}, {199, 399}})
        EXPECT_EQ(pixel_at(saved, x, y), (std::vector<double>{255, 0, 255})) << x << "," << y;
    // The first pixel inside both margins already belongs to a photo.
    EXPECT_NE(pixel_at(saved, 9, 9), (std::vector<double>{255, 0, 255}));
}

}  // namespace
