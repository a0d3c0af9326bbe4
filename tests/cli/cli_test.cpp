// End-to-end tests of quillmere-batch: the program is started as a child
// process with exact arguments, and its exit status, both output streams and
// the files it leaves on disk are checked.

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/files/paths.h"
#include "tests/cli/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"

namespace fs = std::filesystem;
using quillmere::path_text;
using quillmere::Rgb;
using namespace quillmere::testing;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Splits at line feeds and gives no empty last line for a text that ends in one: "a\nb\n" and
// "a\nb" both give a and b, while "a\n\n" gives a and an empty line. An empty text gives no lines.
// A test that cares about the final line break has to check it apart.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// `base` is a copy, so an argument list shared by several runs stays as it was. The added
// arguments come last on the command line, which matters where an option is given twice and the
// later one counts.
std::vector<std::string> plus(std::vector<std::string> base, const std::vector<std::string>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// `count` PNG images of one color, named <stem>0.png, <stem>1.png, ...
void write_pngs(const fs::path& folder, int count, Rgb color, const std::string& stem = "img")
{
    for (int i = 0; i < count; ++i)
        write_solid_image(folder / (stem + std::to_string(i) + ".png"), 8, 8, color);
}

// Empty files with image names: enough for anything that only counts images.
void write_named_images(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
        write_bytes(folder / ("p" + std::to_string(i) + ".jpg"), "");
}

struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};

// Lets a failed comparison print sizes as 60x120 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Size& size) { return os << size.width << "x" << size.height; }

// Opening an image with libvips reads its header and leaves the pixels for later, so a right size
// here says nothing about whether the picture data is whole. decodes_completely() answers that.
Size image_size(const fs::path& path)
{
    const vips::VImage image = vips::VImage::new_from_file(path_text(path).c_str());
    return {image.width(), image.height()};
}

// Decodes every pixel, failing on any truncation or corruption.
bool decodes_completely(const fs::path& path)
{
    try {
        // Opening alone would accept a file cut short, as the pixels are decoded only when
        // something asks for them. avg() asks for all of them, and the "fail" option turns a
        // decoding problem into an exception instead of a picture with missing parts. Sequential
        // access lets the decoder stream from top to bottom.
        vips::VImage image = vips::VImage::new_from_file(
            path_text(path).c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail", true));
        (void)image.avg();
        return true;
    } catch (const vips::VError&) {
        return false;
    }
}

// Compares the first three bands, each on its own and with the tolerance included: 100 with a
// tolerance of 8 accepts 92 to 108. A pixel with fewer than three bands is no match; a fourth band
// is ignored.
bool near_color(const std::vector<double>& pixel, Rgb color, double tolerance)
{
    if (pixel.size() < 3)
        return false;
    for (std::size_t band = 0; band < 3; ++band) {
        if (std::abs(pixel[band] - color[band]) > tolerance)
            return false;
    }
    return true;
}

// Gives a color the type that pixel_at() returns, for exact comparisons. They suit images written
// without loss and without an alpha band, since a fourth value would make the two lists unequal.
std::vector<double> as_pixel(Rgb color) { return {double(color[0]), double(color[1]), double(color[2])}; }

// The quantisation table with id 0 (luminance) of a baseline JPEG, in file order.
std::vector<int> luminance_table(const std::string& jpeg)
{
    // The first two bytes are the start-of-image marker, which has no length; the segments begin
    // after it.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the two of the marker. A
        // segment with one 8-bit table has the length bytes 0x00 0x43, that is 67 = 2 + 1 + 64,
        // and the next marker lies 2 + 67 bytes on.
        const std::size_t length =
            static_cast<unsigned char>(jpeg[at + 2]) * 256u + static_cast<unsigned char>(jpeg[at + 3]);
        // After the start of scan comes entropy-coded data, which is not divided into segments
        // with lengths, so the walk must end here.
        if (marker == 0xDA)
            break;
        if (marker == 0xDB) {
            // One segment may hold several tables. An 8-bit one takes 65 bytes, its info byte and
            // 64 values, so in a segment of length 132 = 2 + 2 * 65 they start at `at` + 4 and
            // `at` + 69. The condition lets in only a table whose 65 bytes lie inside the segment.
            for (std::size_t t = at + 4; t + 65 <= at + 2 + length;) {
                const auto info = static_cast<unsigned char>(jpeg[t]);
                // The high half of the info byte is the precision, 0 for one byte a value and
                // otherwise two; the low half is the table's id.
                const std::size_t entry_size = (info >> 4) ? 2 : 1;
                if ((info & 0x0F) == 0 && entry_size == 1) {
                    std::vector<int> table;
                    for (std::size_t i = 0; i < 64; ++i)
                        table.push_back(static_cast<unsigned char>(jpeg[t + 1 + i]));
                    return table;
                }
                // Steps over a table that is not the wanted one: 65 bytes for 8-bit values, 129
                // for 16-bit ones.
                t += 1 + 64 * entry_size;
            }
        }
        at += 2 + length;
    }
    // A file without such a table gives an empty list, which cannot equal the 64 expected values.
    return {};
}

// The standard luminance table scaled for a quality setting the way the
// common JPEG encoders do it, sorted (the file stores it in zig-zag order).
std::vector<int> expected_luminance_values(int quality)
{
    static const int kStandard[64] = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40,  57,
        69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
    };
    // `quality` has to be at least 1, as it divides here. Quality 50 gives a scale of 100 and so
    // the table itself; 95 gives 200 - 190 = 10, a tenth of each value.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::vector<int> values;
    // Adding 50 before the division by 100 rounds to the nearest whole number. At scale 10 the
    // entry 16 becomes (160 + 50) / 100 = 2 and 99 becomes 1040 / 100 = 10. The clamp keeps each
    // value within what an 8-bit table may hold, where 0 is not allowed.
    for (int q : kStandard)
        values.push_back(std::clamp((q * scale + 50) / 100, 1, 255));
    std::sort(values.begin(), values.end());
    return values;
}

const std::string kNoWatermarkImages = "⚠ Watermarking is enabled, but no watermark images were found.";

// Each test gets a fixture and so a temporary folder of its own. The three paths are names only
// until a test writes below them, which is why a missing `out` after a run shows that the program
// created nothing there.
class BatchCommand : public ::testing::Test {
protected:
    // Has to stay the first member: the paths after it are built from it, and members are
    // initialized in the order of their declaration.
    TempDir dir;
    // The folder's own name reappears below the output folder, hence the "shoot/1.jpg" in so many
    // expectations.
    const fs::path in = dir / "shoot";
    const fs::path out = dir / "out";
    const fs::path marks = dir / "marks";

    // As the program names it: with the system's own separators.
    std::string s(const fs::path& path) const { return fs::path(path).make_preferred().string(); }
};

// ---------------------------------------------------------------------------
// Refusals before any job starts

TEST_F(BatchCommand, RefusesBadOptionsFoldersAndCommandLinesWithExitTwoAndTouchesNothing)
{
    // A valid input folder with photos for two grids, so that a case built on `folders` is refused
    // for the option it adds and not for its folders.
    write_images(in, 4);
    write_bytes(dir / "plain.txt", "not a folder");
    const std::string missing = s(dir / "missing");
    // Marks whose copies cannot be laid at the sizes asked for.
    write_solid_image(dir / "wide_marks/wide.png", 1000, 2, {9, 9, 9});
    // At 1 % of a canvas 600 pixels wide a mark is 6 pixels wide. The 1000 x 2 mark would then be
    // 0.012 pixels high, which the refusal reports as 6 x 0. The square one is 6 x 6, so tiling
    // 600 x 1200 pixels without margins takes 100 x 200 = 20,000 copies.
    write_solid_image(dir / "square_marks/square.png", 10, 10, {9, 9, 9});
    // A watermark whose header does not read, and places no written file may take.
    write_bytes(dir / "damaged_marks/m.png", "\x89PNG\r\n\x1a\n cut short");
#ifndef _WIN32  // Windows file systems hold neither FIFOs nor devices
    ASSERT_EQ(mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
    // Making a device node takes root's rights. Without them the device's case below uses the FIFO
    // again and expects the words for a FIFO.
    if (running_as_root()) {
        ASSERT_EQ(mknod((dir / "device.csv").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
#endif
    fs::create_directories(dir / "taken/shoot/1.jpg");  // a folder where a grid goes

    // What a refusal has to look like. Unless `exact` is set, `stderr_start` is just a prefix, and
    // an empty prefix accepts any text, so the loop below also demands that stderr is not empty.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string stderr_start;  // the whole of stderr when `exact`
        bool exact = false;
        std::string mentions = {};      // a text stderr must hold
        std::string not_mentions = {};  // a text it must not hold
    };
    const std::string no_input = "Error: Please select a valid input folder.\n";
    // The message quotes the input as it was given, so the same text goes into the argument and
    // into the expectation.
    const auto not_a_folder = [](const std::string& input) {
        return "Error: Please select a valid input folder: '" + input + "' is not a folder.\n";
    };
    const std::string no_output = "Error: Please select an output folder.\n";
    // Also a mark for the loop below: a case whose expected start is exactly this text is checked
    // to have printed a single line.
    const std::string invalid = "Invalid Options: ";
    const std::string usage = "";  // any non-empty complaint

    const std::vector<std::string> folders = {"--input", s(in), "--output", s(out)};
    // Cases with two faults fix the order of the checks: requested before per, upscale before gap
    // before startnum, and numbers before folders; `not_mentions` shows that only the first fault
    // is told. Others sit just past a limit. Four photos make two grids, so a start at 2147483647
    // would need 2147483648 as well. A canvas of 20000 x 20000 has 400,000,000 pixels, above
    // 268,402,689, and a width of 6000 upscaled by 11 gives the 66000 that JPEG cannot hold.
    const std::vector<Case> cases = {
        {"requested not a number", plus(folders, {"--requested", "abc"}), invalid, false, "abc"},
        {"requested empty", plus(folders, {"--requested", ""}), invalid},
        {"requested too large for a whole number", plus(folders, {"--requested", "3000000000"}),
         invalid + "How many grids to try: \"3000000000\" is out of range.\n", true},
        {"per not a number", plus(folders, {"--per", "two"}), invalid, false, "two"},
        {"upscale not a number", plus(folders, {"--upscale", "fast"}), invalid, false, "fast"},
        {"gap not a number", plus(folders, {"--gap", "wide"}), invalid, false, "wide"},
        {"startnum empty", plus(folders, {"--startnum", ""}), invalid},
        {"requested is read before per",
         plus(folders, {"--per", "p-bad", "--requested", "r-bad"}), invalid, false, "r-bad", "p-bad"},
        {"upscale is read before gap",
         plus(folders, {"--gap", "g-bad", "--upscale", "u-bad"}), invalid, false, "u-bad", "g-bad"},
        {"gap is read before startnum",
         plus(folders, {"--startnum", "s-bad", "--gap", "g-bad"}), invalid, false, "g-bad", "s-bad"},
        {"bad number before missing folders", {"--input", missing, "--gap", "abc"}, invalid, false, "abc"},
        {"bad number before missing folders in preview",
         {"--input", missing, "--per", "x", "--preview", s(dir / "p.png")}, invalid},
        {"no input at all", {"--output", s(out)}, no_input, true},
        {"input does not exist", {"--input", missing, "--output", s(out)}, not_a_folder(missing), true},
        {"input names a file", {"--input", s(dir / "plain.txt"), "--output", s(out)},
         not_a_folder(s(dir / "plain.txt")), true},
        {"input only white space", {"--input", "  \t ", "--output", s(out)}, no_input, true},
        {"missing input before missing output", {"--input", missing, "--output", "   "}, not_a_folder(missing), true},
        {"preview with missing input", {"--input", missing, "--preview", s(dir / "p.png")}, not_a_folder(missing),
         true},
        {"output value taken verbatim", {"--output", "--input"}, no_input, true},
        {"no output", {"--input", s(in)}, no_output, true},
        {"output only white space", {"--input", s(in), "--output", "   "}, no_output, true},
        {"output empty", {"--input=" + s(in), "--output="}, no_output, true},
        {"unknown option", {"--input", s(in), "--output", s(out), "--colour", "red"}, usage},
        {"missing value at the end", {"--input", s(in), "--output"}, usage},
        {"stray argument", {"--input", s(in), "--output", s(out), "extra"}, usage},
        {"single dash option", {"-input", s(in), "--output", s(out)}, usage},
        {"seed not a number", plus(folders, {"--seed", "-1"}),
         invalid + "Seed: \"-1\" is not a whole number from 0 to 18446744073709551615.\n", true},
        {"shard without a seed", plus(folders, {"--shard", "1/3"}), usage, false, "--seed"},
        {"shard counted from 1", plus(folders, {"--seed", "1", "--shard", "0/3"}),
         invalid + "Shard: \"0/3\" is not K/N with 1 <= K <= N <= 10000.\n", true},
        {"shard beyond the count", plus(folders, {"--seed", "1", "--shard", "4/3"}), invalid, false, "4/3"},
        {"shard not a number", plus(folders, {"--seed", "1", "--shard", "x/3"}), invalid, false, "x/3"},
        {"more shards than allowed", plus(folders, {"--seed", "1", "--shard", "1/10001"}), invalid, false, "1/10001"},
        {"existing neither replace nor skip", plus(folders, {"--existing", "keep"}), invalid, false, "keep"},
        {"digits out of range", plus(folders, {"--digits", "9"}),
         invalid + "Number digits: \"9\" is out of range (0 to 6).\n", true},
        {"flag given a value", plus(folders, {"--skip-unreadable=yes"}), usage},
        {"reading flag given a value", plus(folders, {"--heif=true"}), usage},
        {"unknown cell fit", plus(folders, {"--fit", "zoom"}),
         invalid + "Cell fit: \"zoom\" is not one of stretch, fill, fill-smart or fit.\n", true},
        {"cell fit in the window's words", plus(folders, {"--fit=Fill (smart)"}),
         invalid + "Cell fit: \"Fill (smart)\" is not one of stretch, fill, fill-smart or fit.\n", true},
        {"cell fit without a value", {"--input", s(in), "--fit"}, usage},
        {"record of a preview", {"--input", s(in), "--preview", s(dir / "p.png"), "--record", s(dir / "r.csv")}, usage},
        {"record named like an image", plus(folders, {"--record", s(dir / "list.jpg")}),
         "Error: The list of grids '" + s(dir / "list.jpg") +
             "' is named like an image: choose a file name ending in .csv.\n", true},
        // Options that read as numbers or text but cannot make a grid.
        {"images per grid without a layout", plus(folders, {"--per", "3"}),
         invalid + "Images per grid must be 2, 4, 6, or 8.\n", true},
        {"color that does not read", plus(folders, {"--bg", "notacolor"}),
         invalid + "Unknown background color \"notacolor\": use #rgb, #rrggbb or a color name such as white.\n",
         true},
        {"color that does not read, in a preview",
         {"--input", s(in), "--bg", "notacolor", "--preview", s(dir / "p.png")}, invalid, false, "notacolor"},
        {"canvas without pixels", plus(folders, {"--size", "0x100"}),
         invalid + "Canvas size 0x100 has no pixels.\n", true},
        {"canvas above the pixel limit", plus(folders, {"--size", "20000x20000"}),
         invalid + "Canvas size 20000x20000 is above the limit of 268402689 pixels.\n", true},
        {"canvas too small for two rows", plus(folders, {"--size", "1x1"}),
         invalid + "A canvas 1 pixel high has no room for 2 cells down.\n", true},
        {"gap that leaves no room", plus(folders, {"--gap", "1200"}),
         invalid + "A gap of 1200 pixels leaves no room for 2 cells down on a canvas 1200 pixels high.\n", true},
        {"cells above the pixel limit", plus(folders, {"--gap", "-1000000000"}), invalid, false,
         "above the limit of 268402689 pixels"},
        {"upscale to nothing", plus(folders, {"--upscale", "0"}),
         invalid + "Upscale factor 0 makes the grid 0 x 0 pixels, below one pixel.\n", true},
        {"upscale past the pixel limit", plus(folders, {"--upscale", "1000"}), invalid, false,
         "above the limit of 268402689 pixels"},
        {"file numbers past the largest", plus(folders, {"--startnum", "2147483647"}),
         invalid + "File numbers from 2147483647 to 2147483648 go past the largest file number, 2147483647: "
                   "choose a smaller start number.\n",
         true},
        {"watermark folder that does not exist", plus(folders, {"--watermark", missing}),
         invalid + "Watermark folder '" + missing + "' does not exist.\n", true},
        {"watermark folder that is a file", plus(folders, {"--watermark", s(dir / "plain.txt")}),
         invalid + "Watermark folder '" + s(dir / "plain.txt") + "' is not a folder.\n", true},
        // Marks: ranges, choices and placeholders, then sizes the grid cannot hold.
        {"mark size out of range", plus(folders, {"--mark-size", "0"}),
         invalid + "Mark size (%): \"0\" is out of range (1 to 100).\n", true},
        {"mark opacity out of range", plus(folders, {"--mark-opacity", "101"}),
         invalid + "Mark opacity (%): \"101\" is out of range (0 to 100).\n", true},
        {"mark margin out of range", plus(folders, {"--mark-margin", "26"}),
         invalid + "Mark margin (%): \"26\" is out of range (0 to 25).\n", true},
        {"unknown mark place", plus(folders, {"--mark-place", "middle"}),
         invalid + "Mark placement: \"middle\" is not one of full, fit, tile, top-left, top, top-right, left, "
                   "center, right, bottom-left, bottom or bottom-right.\n",
         true},
        {"text placed only at an anchor", plus(folders, {"--text-place", "tile"}),
         invalid + "Text placement: \"tile\" is not one of top-left, top, top-right, left, center, right, "
                   "bottom-left, bottom or bottom-right.\n",
         true},
        {"unknown mark cover", plus(folders, {"--mark-on", "photos"}),
         invalid + "Mark on: \"photos\" is not one of grid or cells.\n", true},
        {"unknown placeholder", plus(folders, {"--mark-text", "Shop {nmber}"}),
         invalid + "Text mark \"Shop {nmber}\" has an unknown placeholder {nmber}: use {number}, {folder} or "
                   "{prefix}.\n",
         true},
        {"brace alone", plus(folders, {"--mark-text", "a } b"}),
         invalid + "Text mark \"a } b\" has a \"}\" alone: write \"}}\" for a brace.\n", true},
        {"text below one pixel", plus(folders, {"--mark-text", "x", "--text-size", "1", "--size", "40x80"}),
         invalid + "Text size 1 % makes the text below one pixel high in 40 x 80 pixels: choose a larger text "
                   "size.\n",
         true},
        {"no room for a text and its outline",
         plus(folders, {"--size", "4x2", "--layout", "2x1", "--mark-text", "W", "--text-size", "100",
                        "--mark-margin", "0"}),
         invalid + "Text mark needs at least 3 x 3 pixels within its margins, and 4 x 2 pixels with a margin of 0 "
                   "leave 4 x 2: choose a larger size, a smaller mark margin or no text outline.\n",
         true},
        {"a text too long to lay even at one pixel", plus(folders, {"--mark-text", std::string(40000, 'W')}),
         invalid + "Text mark \"" + std::string(40, 'W') + "…\" is too long to draw", false},
        {"turned-off flag given a value", plus(folders, {"--no-text-outline=yes"}), usage},
        {"no such turned-off flag", plus(folders, {"--no-heif"}), usage},
        {"mark below one pixel",
         plus(folders, {"--watermark", s(dir / "wide_marks"), "--mark-place", "top-left", "--mark-size", "1"}),
         invalid + "Mark size 1 % makes watermark '" + s(dir / "wide_marks/wide.png") +
             "' 6 x 0 pixels, below one pixel: choose a larger mark size.\n",
         true},
        {"tile of too many copies",
         plus(folders, {"--watermark", s(dir / "square_marks"), "--mark-place", "tile", "--mark-size", "1",
                        "--mark-margin", "0"}),
         invalid + "Mark placement tile lays 20,000 copies of watermark '" + s(dir / "square_marks/square.png") +
             "' in 600 x 1200 pixels, more than 10,000: choose a larger mark size.\n",
         true},
        // Layouts, margins, formats, qualities and size limits.
        {"layout without rows", plus(folders, {"--layout", "3"}), usage},
        {"layout of one cell", plus(folders, {"--layout", "1x1"}),
         invalid + "Custom layout 1 x 1 has one cell: a grid needs at least two.\n", true},
        {"layout of nine rows", plus(folders, {"--layout", "2X9"}),
         invalid + "Layout rows: \"9\" is out of range (1 to 8).\n", true},
        {"margin that leaves no room", plus(folders, {"--margin", "300"}),
         invalid + "A margin of 300 pixels leaves no room for 1 cell across on a canvas 600 pixels wide.\n", true},
        {"unknown format", plus(folders, {"--format", "gif"}),
         invalid + "Format: \"gif\" is not one of jpeg, webp, avif or png.\n", true},
        {"quality out of range", plus(folders, {"--quality", "0"}),
         invalid + "Quality: \"0\" is out of range (1 to 100).\n", true},
        {"size limit on PNG files", plus(folders, {"--format", "png", "--max-kb", "100"}),
         invalid + "Max file size 100 KB cannot be kept by PNG files, which are lossless: choose jpeg, webp or "
                   "avif, or no limit.\n",
         true},
        // Sizes that do not read, and sizes a format cannot hold, refused before anything is made.
        {"size with a star", plus(folders, {"--size", "1080*1920"}), usage, false, "1080*1920"},
        {"size with a unit", plus(folders, {"--size", "1080x1920px"}), usage, false, "1080x1920px"},
        {"size with a times sign", plus(folders, {"--size", "1080×1920"}), usage},
        {"size of one side", plus(folders, {"--size", "1080"}), usage, false, "width x height"},
        {"size without its height", plus(folders, {"--size", "800x"}), usage},
        {"AVIF beyond what readers accept", plus(folders, {"--format", "avif", "--layout", "2x1", "--size", "65537x64"}),
         invalid + "Grids of 65537 x 64 pixels are too large for AVIF files, which hold at most 16,384 pixels a "
                   "side: choose a smaller canvas or upscale factor, or another format.\n",
         true},
        {"WebP wider than its bitstream", plus(folders, {"--format", "webp", "--layout", "2x1", "--size", "17000x200"}),
         invalid, false, "too large for WebP files, which hold at most 16,383 pixels"},
        {"JPEG upscaled past its limit", plus(folders, {"--layout", "2x1", "--size", "6000x100", "--upscale", "11"}),
         invalid, false, "Grids of 66000 x 1100 pixels are too large for JPEG files"},
        {"text color named by its option", plus(folders, {"--mark-text", "x", "--text-color", "nocolor"}),
         invalid + "Unknown text color \"nocolor\": use #rgb, #rrggbb or a color name such as white.\n", true},
        // What the job writes never lands on what it reads or on what is no file.
        {"preview over one of its photos", {"--input", s(in), "--preview", s(in / "0.jpg")},
         "Error: The preview file '" + s(in / "0.jpg") +
             "' is one of the job's photos or watermarks: choose another file name ending in .png.\n",
         true},
        {"preview over a folder", {"--input", s(in), "--preview", s(dir / "taken")},
         "Error: The preview file '" + s(dir / "taken") + "' is a folder: choose a file name ending in .png.\n",
         true},
        {"record onto a FIFO", plus(folders, {"--record", s(dir / "fifo.csv")}),
         "Error: The list of grids '" + s(dir / "fifo.csv") + "' is a FIFO: choose a file name ending in .csv.\n",
         true},
        {"record onto a device", plus(folders, {"--record", s(dir / (running_as_root() ? "device.csv" : "fifo.csv"))}),
         "Error: The list of grids '", false, running_as_root() ? "is a device" : "is a FIFO"},
        {"grid onto a folder", {"--input", s(in), "--output", s(dir / "taken")},
         "Error: Output file '" + s(dir / "taken/shoot/./1.jpg") +
             "' is a folder, which a grid may not replace: move it away or choose another output folder.\n",
         true},
        {"grid onto a folder, keeping files", {"--input", s(in), "--output", s(dir / "taken"), "--existing", "skip"},
         "Error: Output file '", false, "is a folder"},
        {"damaged watermark stretched over the grid", plus(folders, {"--watermark", s(dir / "damaged_marks")}),
         "Error: Cannot read image '" + s(dir / "damaged_marks/m.png") + "'", false,
         "replace the watermark or remove it from the folder"},
        {"damaged watermark, even when grids with unreadable photos are skipped",
         plus(folders, {"--watermark", s(dir / "damaged_marks"), "--skip-unreadable"}),
         "Error: Cannot read image '" + s(dir / "damaged_marks/m.png") + "'"},
        {"output that mirrors the photos onto themselves", {"--input", s(in), "--output", s(dir.path())},
         "Error: Output folder '" + s(dir / "shoot/.") + "' is the photo folder '" + s(in) +
             "': choose an output folder outside the photos.\n",
         true},
    };

    // A snapshot of the whole temporary folder: the path of each entry and, for a regular file,
    // its bytes, so that a changed content shows as well as a new or missing name. The FIFO and
    // the device are listed by name alone; opening a FIFO to read would block until somebody
    // writes to it. The sort is needed because directory iteration has no fixed order.
    const auto tree = [&] {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            entries.push_back(entry.path().string() + (entry.is_regular_file() ? " " + read_bytes(entry.path()) : ""));
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    // Taken once before the first case, so all the cases are held against the same untouched
    // state.
    const std::vector<std::string> before = tree();
    for (const Case& c : cases) {
        // Puts the case's name into the message of a failure inside the loop, which would
        // otherwise show only a line shared by all the cases.
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        // The cases stay in the table on Windows and are passed over by name, since the files they
        // need were not made. A new case for such a file must keep this beginning of the name.
        if (std::string_view(c.name).starts_with("record onto a "))  // no FIFO or device made
            continue;
#endif
        const Outcome outcome = run_batch(c.arguments);
        EXPECT_EQ(tree(), before) << "a refused job touches nothing";
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        if (c.exact) {
            EXPECT_EQ(outcome.err, c.stderr_start);
        } else {
            // An empty expected start matches an empty stderr too, so the second check is what
            // demands a complaint from those cases.
            EXPECT_THAT(outcome.err, StartsWith(c.stderr_start));
            EXPECT_THAT(outcome.err, Not(IsEmpty()));
        }
        // A refused option is told in one line. The exact cases have their line break in the
        // expected text and need no count.
        if (c.stderr_start == invalid) {
            EXPECT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
        }
        if (!c.mentions.empty()) {
            EXPECT_THAT(outcome.err, HasSubstr(c.mentions));
        }
        if (!c.not_mentions.empty()) {
            EXPECT_THAT(outcome.err, Not(HasSubstr(c.not_mentions)));
        }
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir / "p.png"));
}

TEST_F(BatchCommand, HelpPrintsUsageOnStdout)
{
    const Outcome outcome = run_batch({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Checks that each text occurs somewhere in the help, not its place or the words around it.
    // The longer entries also pin the listed choices and the defaults.
    for (const char* option : {"--input", "--output", "--watermark", "--requested", "--per", "--size", "--upscale",
                               "--gap", "--bg", "--prefix", "--startnum", "--preview", "--estimate", "--fit MODE",
                               "stretch, fill, fill-smart or fit (default stretch)", "--upright", "--srgb", "--heif",
                               "--layout CxR", "--margin N", "--format FORMAT", "jpeg, webp, avif or png (default jpeg)",
                               "--quality N", "--max-kb N"})
        EXPECT_THAT(outcome.out, HasSubstr(option));
}

TEST_F(BatchCommand, RunsTakeTheCellFitAndTheReadingFlags)
{
    // Two photos make exactly one grid, so the expected list of files is a single name for any of
    // the options.
    write_images(in, 2);
    const std::vector<std::vector<std::string>> options = {
        {"--fit", "stretch"}, {"--fit", "fill"}, {"--fit=fill-smart"}, {"--fit", "fit"}, {"--upright"}, {"--srgb"},
        {"--heif"},           {"--upright", "--srgb", "--heif", "--fit", "fit"},
    };
    for (const auto& given : options) {
        SCOPED_TRACE(given.front());
        // The file has the same name in each round; one left by an earlier round would hide a run
        // that saved nothing.
        fs::remove_all(out);
        const Outcome outcome = run_batch(plus({"--input", s(in), "--output", s(out)}, given));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(files_below(out), std::vector<std::string>{"shoot/1.jpg"});
    }
}

TEST_F(BatchCommand, TheTextOutlineIsOnUnlessTurnedOffAndTheLastWordCounts)
{
    // Both photos are the same flat gray, so the order in which a run shuffles them cannot change
    // the picture. What differs between two previews then comes from the text options alone.
    write_pngs(in, 2, {128, 128, 128});
    const auto preview = [&](const std::vector<std::string>& given) {
        // All the previews go to the same path, each replacing the one before, and are compared
        // through the bytes returned here.
        const fs::path file = dir / "preview.png";
        const Outcome outcome =
            run_batch(plus({"--input", s(in), "--preview", s(file), "--mark-text", "Shop", "--text-size", "10"}, given));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return read_bytes(file);
    };
    const std::string outlined = preview({});
    const std::string plain = preview({"--no-text-outline"});
    // Without this difference the equalities below would hold even if the option did nothing.
    EXPECT_NE(outlined, plain);
    EXPECT_EQ(preview({"--text-outline"}), outlined);
    // Both words are given in both orders: the result has to match the later one, whichever it is.
    EXPECT_EQ(preview({"--text-outline", "--no-text-outline"}), plain);
    EXPECT_EQ(preview({"--no-text-outline", "--text-outline"}), outlined);
}

TEST_F(BatchCommand, PhonePhotosAreFoundAndReadOnlyWithHeifAndTakeTheCellFit)
{
    // 64 x 48 photos into 60 x 60 cells: fitted, they leave white bars above and below.
    const Rgb green{40, 170, 60};
    write_heif_image(in / "a.heic", 64, 48, green);
    // The upper-case ending is on purpose: names are recognized as phone photos whatever the case
    // of their letters.
    write_heif_image(in / "b.HEIC", 64, 48, green);
    const std::vector<std::string> job = {"--input", s(in), "--output", s(out), "--size", "60x120", "--bg", "white",
                                          "--fit", "fit"};

    Outcome outcome = run_batch(plus({"--input", s(in)}, {"--estimate"}));
    // Without --heif the two files do not count as photos at all, so the run ends well with
    // nothing to do instead of failing on files it cannot read.
    EXPECT_EQ(outcome.out, "Max grids available: 0\n");
    outcome = run_batch(job);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(lines_of(outcome.out), ElementsAre("No grids to create. No folder holds a photo."));
    EXPECT_FALSE(fs::exists(out));

    outcome = run_batch(plus({"--input", s(in), "--heif"}, {"--estimate"}));
    EXPECT_EQ(outcome.out, "Max grids available: 1\n");
    outcome = run_batch(plus(job, {"--heif"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_EQ(files_below(out), std::vector<std::string>{"shoot/1.jpg"});
    const fs::path grid = out / "shoot" / "1.jpg";
    // The canvas of 60 x 120 has two cells of 60 x 60, which begin at rows 0 and 60. Scaled to 60
    // pixels across, a photo is 48 * 60 / 64 = 45 high, which leaves 15 rows, 7 or 8 on either
    // side. Rows 2 and 57 of a cell therefore lie in the white bars and row 30 in the photo. The
    // tolerances allow for the loss in the JPEG file.
    for (const int top : {0, 60}) {
        EXPECT_TRUE(near_color(pixel_at(grid, 30, top + 2), {255, 255, 255}, 6));
        EXPECT_TRUE(near_color(pixel_at(grid, 30, top + 30), green, 10));
        EXPECT_TRUE(near_color(pixel_at(grid, 30, top + 57), {255, 255, 255}, 6));
    }
}

TEST_F(BatchCommand, APhonePhotoWhoseHeaderMisstatesItsSizeStopsTheJobOrIsSkipped)
{
    // The coded picture is 64 x 48 but the header says 16 x 12: the image
    // library's own loader turned it into a black cell and the job succeeded.
    for (const char* name : {"wrong.heic", "wrong.avif"}) {
        SCOPED_TRACE(name);
        // Starts each round with an empty folder, so that the file of the round before does not
        // take part.
        fs::remove_all(in);
        // One good photo beside the bad one: the single grid that the folder allows has to take
        // both, so the bad photo is met whatever the shuffle does.
        write_pngs(in, 1, {50, 60, 70});
        write_heif_image(in / name, 64, 48, {40, 170, 60});
        declare_heif_size(in / name, 16, 12);
        const std::string unreadable =
            "Cannot read image '" + s(in / name) + "': the picture is 64 x 48 pixels but its header says 16 x 12";
        const std::vector<std::string> job = {"--input", s(in), "--output", s(out), "--size", "60x120", "--heif"};

        Outcome outcome = run_batch(job);
        // The same fault ends in two ways: status 1 when it stops the job, with the reason on
        // stderr, and status 3 when the grid is skipped, with the reason in the log on stdout.
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "Failed: " + unreadable + "\n");
        outcome = run_batch(plus(job, {"--skip-unreadable"}));
        EXPECT_EQ(outcome.status, 3) << outcome.err;
        EXPECT_THAT(lines_of(outcome.out), ::testing::Contains("⚠ Skipped grid: " + unreadable));
        EXPECT_FALSE(fs::exists(out / "shoot" / "1.jpg"));
    }
}

// ---------------------------------------------------------------------------
// Runs

TEST_F(BatchCommand, RunSavesGridsNumberedAcrossFoldersAndLogsEachFile)
{
    const Rgb red{220, 20, 30};
    const Rgb blue{20, 40, 230};
    write_pngs(in, 4, red);                           // 2 grids
    write_pngs(in / "Summer Trip", 6, blue);          // 3 grids
    write_pngs(in / "Summer Trip" / "odd", 1, blue);  // too few: no grid, no output folder
    write_bytes(in / "notes.txt", "not an image");

    // The numbers run on across the folders: 7 and 8 for the input folder, 9 to 11 for the
    // subfolder. The prefix is turned into lower case with a dash for the space, while the
    // folder's name keeps both its capitals and its space.
    const Outcome outcome = run_batch({"--input", s(in), "--output", s(out), "--size", "60x120", "--startnum", "7",
                                       "--prefix", "Summer Sale"});

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // The input folder's own grids are logged with a "." in the path, its place relative to
    // itself. On disk that is the same folder as "shoot", which is why the list of files below has
    // no dot.
    const std::string top = s(out) + "/shoot/./";
    const std::string trip = s(out) + "/shoot/Summer Trip/";
    EXPECT_THAT(lines_of(outcome.out),
                ElementsAre("✔ Saved: " + top + "7-summer-sale.jpg", "✔ Saved: " + top + "8-summer-sale.jpg",
                            "✔ 2 grid(s) saved for: " + s(in), "✔ Saved: " + trip + "9-summer-sale.jpg",
                            "✔ Saved: " + trip + "10-summer-sale.jpg", "✔ Saved: " + trip + "11-summer-sale.jpg",
                            "✔ 3 grid(s) saved for: " + s(in / "Summer Trip"), "Done. Created 5 grid image(s)."));
    // Checked apart, because lines_of() gives the same lines with or without the last line break.
    EXPECT_TRUE(outcome.out.ends_with("\n"));

    // Only the final JPEGs: no temporary files, nothing for the folder without a grid.
    EXPECT_THAT(files_below(out), ElementsAre("shoot/7-summer-sale.jpg", "shoot/8-summer-sale.jpg",
                                              "shoot/Summer Trip/10-summer-sale.jpg",
                                              "shoot/Summer Trip/11-summer-sale.jpg",
                                              "shoot/Summer Trip/9-summer-sale.jpg"));
    EXPECT_FALSE(fs::exists(out / "shoot" / "Summer Trip" / "odd"));

    // Each folder's grids are made from that folder's images.
    for (const auto& [name, color] : std::vector<std::pair<std::string, Rgb>>{
             {"shoot/7-summer-sale.jpg", red}, {"shoot/8-summer-sale.jpg", red},
             {"shoot/Summer Trip/9-summer-sale.jpg", blue}, {"shoot/Summer Trip/11-summer-sale.jpg", blue}}) {
        SCOPED_TRACE(name);
        const fs::path file = out / name;
        EXPECT_EQ(image_size(file), (Size{60, 120}));
        // Rows 30 and 90 are the middles of the upper and the lower cell, so both photos of the
        // grid are looked at. The two folders have different colors, and a photo from the wrong
        // one would show.
        EXPECT_TRUE(near_color(pixel_at(file, 30, 30), color, 8));
        EXPECT_TRUE(near_color(pixel_at(file, 30, 90), color, 8));
    }
    // Saved at quality 95.
    EXPECT_EQ(expected_luminance_values(95), [&] {
        // The file stores its table in zig-zag order and the expected values come sorted, so this
        // one is sorted before the comparison. That compares the values as a set with repeats, not
        // their places.
        std::vector<int> table = luminance_table(read_bytes(out / "shoot/7-summer-sale.jpg"));
        std::sort(table.begin(), table.end());
        return table;
    }());
}

TEST_F(BatchCommand, ASeedRepeatsTheRunOnACopyOfTheTreeMadeInAnotherOrder)
{
    // File systems list a folder in creation order, in its reverse or by a
    // hash of the names; the two copies are made in opposite orders, and
    // neither is the byte order of the names ("A" < "C" < "a2" < "b" < "é")
    // that the walk follows.
    const std::vector<std::string> folders = {"", "b", "A", "é", "C", "a2"};  // "" is the input folder itself
    const auto copy_and_run = [&](const fs::path& root, bool reversed) {
        // Positions in `folders`, so that a photo's color below depends on its folder and not on
        // when the folder was made.
        std::vector<std::size_t> order = {0, 1, 2, 3, 4, 5};
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (std::size_t f : order)
            fs::create_directories(root / "shoot" / folders[f]);
        // Each photo of a color of its own, so that any other shuffle shows.
        for (std::size_t f : order) {
            for (int i = 0; i < 4; ++i) {
                // The second copy makes its photos from p3 down to p0; the names and colors stay
                // the same.
                const int photo = reversed ? 3 - i : i;
                // Red tells the folder and green the photo. The largest values are 30 + 45 * 5 =
                // 255 and 20 + 60 * 3 = 200, so both fit into a byte; a seventh folder would make
                // red wrap around.
                write_solid_image(root / "shoot" / folders[f] / ("p" + std::to_string(photo) + ".png"), 8, 8,
                                  {static_cast<std::uint8_t>(30 + 45 * f), static_cast<std::uint8_t>(20 + 60 * photo),
                                   128});
            }
        }
        // Relative paths together with the working directory keep the folder of the copy out of
        // the log. With absolute paths the two logs would differ in each line that names a file,
        // and the comparison below could not be an exact one.
        return run_batch({"--input", "shoot", "--output", "out", "--size", "40x80", "--seed", "11"}, {.cwd = root});
    };
    const Outcome first = copy_and_run(dir / "one", false);
    const Outcome second = copy_and_run(dir / "two", true);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;

    // Folders, and so the numbers, follow name order.
    std::vector<std::string> folder_lines;
    // Picks the one line per folder out of the log; their order is the order in which the folders
    // were planned.
    for (const std::string& line : lines_of(first.out)) {
        if (line.find(" saved for: ") != std::string::npos)
            folder_lines.push_back(line);
    }
    EXPECT_THAT(folder_lines, ElementsAre("✔ 2 grid(s) saved for: shoot", "✔ 2 grid(s) saved for: shoot/A",
                                          "✔ 2 grid(s) saved for: shoot/C", "✔ 2 grid(s) saved for: shoot/a2",
                                          "✔ 2 grid(s) saved for: shoot/b", "✔ 2 grid(s) saved for: shoot/é"));
    const std::vector<std::string> files = files_below(dir / "one/out");
    // This list is in text order, in which "b/10.jpg" comes before "b/9.jpg". The numbers
    // themselves follow the folders: two each, from 1 in the input folder to 12 in the last one.
    EXPECT_THAT(files, ElementsAre("shoot/1.jpg", "shoot/2.jpg", "shoot/A/3.jpg", "shoot/A/4.jpg", "shoot/C/5.jpg",
                                   "shoot/C/6.jpg", "shoot/a2/7.jpg", "shoot/a2/8.jpg", "shoot/b/10.jpg",
                                   "shoot/b/9.jpg", "shoot/é/11.jpg", "shoot/é/12.jpg"));

    // The copy gives the same log, the same files and the same bytes.
    EXPECT_EQ(second.out, first.out);
    // Has to hold before the loop, which opens each name in both trees.
    ASSERT_EQ(files_below(dir / "two/out"), files);
    for (const std::string& file : files)
        EXPECT_EQ(read_bytes(dir / "two/out" / file), read_bytes(dir / "one/out" / file)) << file;
}

TEST_F(BatchCommand, OptionValuesAreTakenVerbatimAndShapeNamesAndSizes)
{
    // Two photos again make one grid, so each case leaves a single file whose name and size can be
    // stated in full.
    write_pngs(in, 2, {100, 150, 200});

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        // The size given to all the runs, for the cases that do not change it.
        Size size = {60, 120};
    };
    // A prefix becomes lower-case words joined by single dashes, and "=" is dropped from it: "a=b"
    // gives "ab". Start numbers below 1 both give 1. An input that ends in a separator has no last
    // name to repeat, so its grid lies directly in the output folder. The size follows the upscale
    // factor, 60 x 120 by 1.5 giving 90 x 180. A case with a --size of its own gives the option a
    // second time, and the later value counts.
    const std::vector<Case> cases = {
        {"prefix made of dashes", {"--prefix", "--Hello--World--"}, {"shoot/1-hello-world.jpg"}},
        {"name=value form", {"--prefix=Summer Sale", "--startnum=42"}, {"shoot/42-summer-sale.jpg"}},
        {"name=value keeps later equals signs", {"--prefix=a=b"}, {"shoot/1-ab.jpg"}},
        {"prefix with spaces and underscores", {"--prefix", "  Cats_and  Dogs  "}, {"shoot/1-cats-and-dogs.jpg"}},
        {"empty prefix", {"--prefix", ""}, {"shoot/1.jpg"}},
        {"prefix without ASCII letters", {"--prefix", "!!!"}, {"shoot/1.jpg"}},
        {"start number 0", {"--startnum", "0"}, {"shoot/1.jpg"}},
        {"negative start number", {"--startnum", "-5"}, {"shoot/1.jpg"}},
        {"negative gap", {"--gap", "-10"}, {"shoot/1.jpg"}},
        {"blank background", {"--bg", "  "}, {"shoot/1.jpg"}},
        {"named background", {"--bg", " white "}, {"shoot/1.jpg"}},
        {"upscale 2", {"--upscale", "2"}, {"shoot/1.jpg"}, {120, 240}},
        {"upscale 1.5", {"--upscale", "1.5"}, {"shoot/1.jpg"}, {90, 180}},
        {"upper-case X in size", {"--size", "30X40"}, {"shoot/1.jpg"}, {30, 40}},
        {"size with spaces", {"--size", " 30 x 40 "}, {"shoot/1.jpg"}, {30, 40}},
        {"input ending in a separator", {"--input", s(in) + "/"}, {"1.jpg"}},
        {"input with white space around it", {"--input", "  " + s(in) + "\t"}, {"shoot/1.jpg"}},
        {"blank watermark folder means no watermarks", {"--watermark", "   "}, {"shoot/1.jpg"}},
        {"webp within a size limit", {"--format", "webp", "--quality", "70", "--max-kb", "50", "--prefix", "Sale"},
         {"shoot/1-sale.webp"}},
        {"avif with a margin", {"--format=avif", "--margin", "5", "--digits", "2"}, {"shoot/01.avif"}},
        {"png", {"--format", "png", "--upscale", "2"}, {"shoot/1.png"}, {120, 240}},
        {"two photos side by side", {"--layout", "2x1"}, {"shoot/1.jpg"}},
    };

    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An output folder for each case, so that the list of files holds nothing from the cases
        // before.
        const fs::path case_out = dir / ("out" + std::to_string(index++));
        const Outcome outcome =
            run_batch(plus({"--input", s(in), "--output", s(case_out), "--size", "60x120"}, c.arguments));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        // The folder line names the input folder as given, minus surrounding white space.
        const auto input_option = std::find(c.arguments.begin(), c.arguments.end(), "--input");
        // A case may bring its own --input after the common one. It is then the one that counts,
        // and its value is the argument that follows the option.
        std::string input_text = input_option == c.arguments.end() ? s(in) : *(input_option + 1);
        // The same trimming as the program is expected to do: "  /x/shoot\t" is logged as
        // "/x/shoot".
        input_text.erase(0, input_text.find_first_not_of(" \t"));
        input_text.erase(input_text.find_last_not_of(" \t") + 1);
        // No watermark may be named in any of these runs; this is what shows that a blank
        // watermark folder means none.
        EXPECT_THAT(lines_of(outcome.out),
                    ElementsAre(AllOf(StartsWith("✔ Saved: " + s(case_out) + "/"), Not(HasSubstr("WM:"))),
                                "✔ 1 grid(s) saved for: " + input_text, "Done. Created 1 grid image(s)."));
        ASSERT_THAT(files_below(case_out), ElementsAreArray(c.files));
        EXPECT_EQ(image_size(case_out / c.files[0]), c.size);
    }
}

TEST_F(BatchCommand, RunWithWatermarksGivesEveryGridItsOwnWatermark)
{
    write_pngs(in, 6, {128, 128, 128});           // 3 grids by images, 2 by top-level watermarks
    // The photo folder is "cats" and the mark subfolder below "Cats": the two are matched without
    // regard to case.
    write_pngs(in / "cats", 4, {128, 128, 128});  // 2 grids by images, 1 by the "Cats" watermarks
    // The keys are the paths as the log prints them, so a name taken from a log line leads
    // straight to the color that its grid must have.
    const std::map<std::string, Rgb> colors = {
        {s(marks / "red.png"), {255, 0, 0}},
        {s(marks / "green.jpg"), {0, 255, 0}},
        {s(marks / "Cats" / "blue.png"), {0, 0, 255}},
    };
    for (const auto& [path, color] : colors)
        write_solid_image(path, 16, 16, color);

    const Outcome outcome =
        run_batch({"--input", s(in), "--output", s(out), "--watermark", s(marks), "--size", "60x120"});

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::vector<std::string> lines = lines_of(outcome.out);
    // Two saved grids and their folder's line, one saved grid and its folder's line, the total,
    // and the warning about the short folders: seven in all. The indices used below rely on this
    // count.
    ASSERT_EQ(lines.size(), 7u) << outcome.out;
    EXPECT_EQ(lines[2], "✔ 2 grid(s) saved for: " + s(in));
    EXPECT_EQ(lines[4], "✔ 1 grid(s) saved for: " + s(in / "cats"));
    EXPECT_EQ(lines[5], "Done. Created 3 grid image(s).");
    EXPECT_EQ(lines[6], "⚠ Folders given fewer grids than they could: '" + s(in) +
                            "': 2 of 3 grids: the top-level watermarks are used up (each is used once); '" +
                            s(in / "cats") +
                            "': 1 of 2 grids: the watermarks of subfolder 'cats' are used up (each is used once).");

    // The place of each saved line in the log with the file it has to name; the lines between them
    // are the folder lines checked above.
    const std::vector<std::pair<int, std::string>> saved = {{0, s(out) + "/shoot/./1.jpg"},
                                                            {1, s(out) + "/shoot/./2.jpg"},
                                                            {3, s(out) + "/shoot/cats/3.jpg"}};
    std::set<std::string> used;
    for (const auto& [line, file] : saved) {
        SCOPED_TRACE(lines[static_cast<std::size_t>(line)]);
        const std::string head = "✔ Saved: " + file + "  |  WM: ";
        ASSERT_THAT(lines[static_cast<std::size_t>(line)], StartsWith(head));
        // What follows the fixed beginning of the line is the path of the mark and nothing else.
        const std::string mark = lines[static_cast<std::size_t>(line)].substr(head.size());
        // Has to stop the test, as at() below would throw for an unknown path.
        ASSERT_TRUE(colors.contains(mark)) << mark;
        // insert() reports false for a path that is already in the set, that is for a mark used by
        // an earlier grid.
        EXPECT_TRUE(used.insert(mark).second) << "watermark used twice: " << mark;
        // An opaque watermark covers the whole grid.
        EXPECT_TRUE(near_color(pixel_at(file, 30, 30), colors.at(mark), 8));
        EXPECT_TRUE(near_color(pixel_at(file, 5, 115), colors.at(mark), 8));
    }
    // The "cats" folder draws only on its own subfolder's watermark.
    EXPECT_THAT(lines[3], HasSubstr("  |  WM: " + s(marks / "Cats" / "blue.png")));
    EXPECT_THAT(files_below(out), ElementsAre("shoot/1.jpg", "shoot/2.jpg", "shoot/cats/3.jpg"));
}

TEST_F(BatchCommand, RunWithNothingToDoLogsWhyAndCreatesNothing)
{
    // Three photos are enough for one grid of two and too few for one of four, so each case below
    // can leave nothing to do for a reason of its own.
    write_pngs(in, 3, {10, 10, 10});
    write_pngs(dir / "only-dogs" / "dogs", 2, {0, 0, 0});  // a subfolder pool that "shoot" does not match
    fs::create_directories(dir / "no-marks");

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    };
    // The count "0 of 1 grid" comes from the three photos at two a grid; one photo would be left
    // over.
    const std::string no_pool = "No grids to create. '" + s(in) +
                                "': 0 of 1 grid: no watermark subfolder has its name and the watermark folder has "
                                "none at its top level.";
    // When both the photos and the marks fall short, the photos are named: the case with a 2x2
    // layout and a folder of marks that do not match gets the same line as the one without marks.
    // A folder of marks without any image gets two lines, a warning and then the reason.
    const std::vector<Case> cases = {
        {"too few images for the layout", {"--per", "4"},
         {"No grids to create. '" + s(in) + "' has 3 photos, fewer than the 4 a grid takes."}},
        {"too few images for the layout, with watermarks", {"--layout", "2x2", "--watermark", s(dir / "only-dogs")},
         {"No grids to create. '" + s(in) + "' has 3 photos, fewer than the 4 a grid takes."}},
        {"nothing requested", {"--requested", "0"}, {"No grids to create. How many grids to try is 0."}},
        {"negative request", {"--requested", "-3"}, {"No grids to create. How many grids to try is -3."}},
        {"watermark folder without images", {"--watermark", s(dir / "no-marks")}, {kNoWatermarkImages, no_pool}},
        {"watermark folder without a matching pool", {"--watermark", s(dir / "only-dogs")}, {no_pool}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            run_batch(plus({"--input", s(in), "--output", s(out), "--size", "60x120"}, c.arguments));
        // Nothing to do is not an error: the status is 0, the reason goes to stdout and no output
        // folder is made.
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_THAT(lines_of(outcome.out), ElementsAreArray(c.lines));
        EXPECT_FALSE(fs::exists(out));
    }
}

// ---------------------------------------------------------------------------
// Job failures

TEST_F(BatchCommand, SkippedGridsExitThreeAndTheRecordAndSeedRepeatTheRun)
{
    // A truncated photo among good ones: its grid is left out, the numbers run on.
    write_pngs(in, 5, {90, 120, 150});
    write_image(dir / "whole.jpg", photo_like(64, 64, 5));
    const std::string whole = read_bytes(dir / "whole.jpg");
    // Half of the file's bytes: it still begins like a JPEG, but its picture data runs out. With
    // the five good photos it makes six, so three grids, one of which has to take it.
    write_bytes(in / "truncated.jpg", whole.substr(0, whole.size() / 2));

    // The output folder and the record are both named after the run, so a second run neither finds
    // nor replaces what the first one wrote.
    const auto run = [&](const std::string& name, const std::vector<std::string>& more) {
        return run_batch(plus({"--input", s(in), "--output", s(dir / name), "--size", "60x120", "--skip-unreadable",
                               "--digits", "3", "--record", s(dir / (name + ".csv"))},
                              more));
    };
    const Outcome first = run("first", {"--seed", "7"});
    EXPECT_EQ(first.status, 3) << first.err;
    EXPECT_EQ(first.err, "");
    const std::vector<std::string> lines = lines_of(first.out);
    EXPECT_THAT(lines, ::testing::Contains(StartsWith("⚠ Skipped grid: Cannot read image '" +
                                                      s(in / "truncated.jpg") + "'")));
    // The three planned grids come out as two made and one skipped. The files are still 001 and
    // 002, whichever of the three was left out: a skipped grid uses up no number.
    EXPECT_EQ(lines.back(), "Done. Created 2 grid image(s); 1 skipped.");
    EXPECT_THAT(files_below(dir / "first"), ElementsAre("shoot/001.jpg", "shoot/002.jpg"));
    for (const std::string& file : files_below(dir / "first"))
        EXPECT_TRUE(decodes_completely(dir / "first" / file)) << file;
    const std::string record = read_bytes(dir / "first.csv");
    // The record begins with the seed in a comment line and a header line, and its lines end in CR
    // LF. The folder column holds "." for the input folder itself.
    EXPECT_THAT(record, StartsWith("# seed: 7\r\nfile,number,folder,photos,watermark\r\n001.jpg,1,.,"));
    EXPECT_THAT(record, HasSubstr("\r\n002.jpg,2,.,"));

    const Outcome again = run("again", {"--seed", "7"});
    EXPECT_EQ(again.status, 3);
    // Equal byte for byte, although the two runs wrote to different output folders.
    EXPECT_EQ(read_bytes(dir / "again.csv"), record);
    EXPECT_EQ(read_bytes(dir / "again/shoot/002.jpg"), read_bytes(dir / "first/shoot/002.jpg"));
}

TEST_F(BatchCommand, JobFailuresPrintWhyTheyFailedAndExitOne)
{
    const fs::path broken = dir / "broken";
    // One good photo and one that is no image make a single grid, which has to take both.
    write_pngs(broken, 1, {50, 60, 70});
    write_bytes(broken / "bad.jpg", "this is text, not a JPEG");

    // The same photos through a run that saves grids and through a preview: both have to fail with
    // the same status and the same kind of message.
    const std::vector<std::vector<std::string>> cases = {
        {"--output", s(out)},
        {"--preview", s(dir / "p.png")},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const Outcome outcome = run_batch(plus({"--input", s(broken), "--size", "60x120"}, arguments));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, StartsWith("Failed: "));
        EXPECT_THAT(outcome.err, HasSubstr("bad.jpg"));
        EXPECT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
    }
    // Only files are ruled out here; whether the output folder itself was made is left open.
    EXPECT_THAT(files_below(out), IsEmpty());
    EXPECT_FALSE(fs::exists(dir / "p.png"));
}

TEST_F(BatchCommand, FailureAfterSavedGridsKeepsTheFinishedFiles)
{
    write_pngs(in, 2, {50, 60, 70});
    // The input folder's own grid is planned before those of its subfolders, so one grid is
    // finished when the bad photo is met.
    write_pngs(in / "later", 1, {50, 60, 70});
    write_bytes(in / "later" / "bad.jpg", "this is text, not a JPEG");

    const Outcome outcome = run_batch({"--input", s(in), "--output", s(out), "--size", "60x120"});

    EXPECT_EQ(outcome.status, 1);
    // The log ends with the folder that was finished: there is no "Done." line, and the failure
    // goes to stderr alone.
    EXPECT_THAT(lines_of(outcome.out),
                ElementsAre("✔ Saved: " + s(out) + "/shoot/./1.jpg", "✔ 1 grid(s) saved for: " + s(in)));
    EXPECT_THAT(outcome.err, StartsWith("Failed: "));
    EXPECT_THAT(outcome.err, HasSubstr("bad.jpg"));
    EXPECT_THAT(files_below(out), ElementsAre("shoot/1.jpg"));
    EXPECT_TRUE(decodes_completely(out / "shoot" / "1.jpg"));
}

TEST_F(BatchCommand, OutputFaultsEndWithAnErrorAndKeepTheEarlierFiles)
{
    // The input folder's own grid comes first and is small; the grid of
    // "later", made of noisy photos, is large.
    write_pngs(in, 2, {50, 60, 70});
    write_image(in / "later" / "a.png", photo_like(300, 300, 1));
    write_image(in / "later" / "b.png", photo_like(300, 300, 2));
    // 65,536 bytes. The grid of two flat colors stays below it and the one of noisy photos goes
    // beyond, so the first file can be saved and the second cannot.
    constexpr std::uint64_t kFileSizeLimit = 64 << 10;

    struct Case {
        const char* name;
        // Prepares the output path before the program starts; a case whose fault lies in the
        // launch leaves it empty.
        std::function<void(const fs::path& case_out)> make_fault;
        Launch launch;
        std::string failing;  // the output path the error names
        std::string reason;   // the system's words for the failure
        // False where the fault already prevents the first output folder; the loop then expects an
        // empty log and another beginning of the error.
        bool first_grid_saved = true;
    };
    const std::vector<Case> cases = {
        {"output folder is a regular file",
         [](const fs::path& case_out) { write_bytes(case_out, "not a folder"); }, {}, "shoot/.", "Not a directory",
         false},
        {"disk full part-way through a file", [](const fs::path&) {}, {.file_size_limit = kFileSizeLimit},
         "shoot/later/2.jpg", "File too large"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves out just the case that needs the limit; the other one runs everywhere.
        if (c.launch.file_size_limit && launch_limits_reason())
            continue;
        const fs::path case_out = dir / ("out" + std::to_string(index++));
        c.make_fault(case_out);
        const Outcome outcome = run_batch({"--input", s(in), "--output", s(case_out)}, c.launch);

        EXPECT_EQ(outcome.status, 1);
        const std::string error_start =
            std::string(c.first_grid_saved ? "Failed: Cannot save '" : "Failed: Cannot create folder '");
        EXPECT_THAT(outcome.err, StartsWith(error_start + s(case_out / c.failing) + "': ")) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr(c.reason));
        // One line, naming the target rather than the hidden temporary file.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        // The file is written under a temporary name first. The message must give the name that
        // the user knows, not that one.
        EXPECT_THAT(outcome.err, Not(HasSubstr(".part"))) << outcome.err;
        if (!c.first_grid_saved) {
            EXPECT_EQ(outcome.out, "");
            // The file that stood in the place of the output folder must still hold what it held.
            EXPECT_EQ(read_bytes(case_out), "not a folder");
            continue;
        }
        EXPECT_THAT(lines_of(outcome.out),
                    ElementsAre("✔ Saved: " + s(case_out) + "/shoot/./1.jpg", "✔ 1 grid(s) saved for: " + s(in)));
        // No temporary or partial file: only the finished grid.
        EXPECT_THAT(files_below(case_out), ElementsAre("shoot/1.jpg"));
        EXPECT_TRUE(decodes_completely(case_out / "shoot" / "1.jpg"));
        // Shows that the first grid really was below the limit, so that the failure belongs to the
        // second one.
        EXPECT_LT(fs::file_size(case_out / "shoot" / "1.jpg"), kFileSizeLimit);
    }
}

// ---------------------------------------------------------------------------
// Names and links in the input tree

TEST_F(BatchCommand, AnyFileOrFolderNameWorksAndLinksToFoldersAreNotFollowed)
{
    std::string deep;
    // Builds "d/d/.../d" with 200 parts. One letter a level keeps it to 399 characters, so that
    // the depth is tried and not the length of the path.
    for (int level = 0; level < 200; ++level)
        deep += level == 0 ? "d" : "/d";
    struct Case {
        const char* name;
        std::string input_name;
        // Builds the tree below the input folder it is given; the folder's name is part of what is
        // being tried.
        std::function<void(const fs::path& input)> make;
        std::string grid;  // the one grid expected, relative to the output folder
    };
    const std::vector<Case> cases = {
        {"bytes that are not UTF-8", "raw\xFF", [](const fs::path& input) { write_pngs(input / "caf\xE9", 2, {9, 9, 9}, "\xFE\xFF"); },
         "raw\xFF/caf\xE9/1.jpg"},
        {"quotes and spaces", "it's \"ours\"",
         [](const fs::path& input) { write_pngs(input / " two  spaces ", 2, {9, 9, 9}, "a 'b' \"c\" "); },
         "it's \"ours\"/ two  spaces /1.jpg"},
        {"leading dashes", "-shoot", [](const fs::path& input) { write_pngs(input / "--help", 2, {9, 9, 9}, "-n"); },
         "-shoot/--help/1.jpg"},
        {"letters outside ASCII", "Fotos \u6771\u4eac",
         [](const fs::path& input) { write_pngs(input / "Caf\u00e9 \u0130stanbul", 2, {9, 9, 9}, "\u00df"); },
         "Fotos \u6771\u4eac/Caf\u00e9 \u0130stanbul/1.jpg"},
        {"200 levels deep", "shoot", [&](const fs::path& input) { write_pngs(input / deep, 2, {9, 9, 9}); },
         "shoot/" + deep + "/1.jpg"},
        {"links: a loop, a folder elsewhere, a broken image", "shoot",
         [&](const fs::path& input) {
             // The only folder that may give a grid.
             write_pngs(input / "real", 2, {9, 9, 9});
             write_bytes(input / "gone.png", "");
             // The link is made while its target exists, and the target is removed after it. What
             // stays is a link with an image's name that leads nowhere.
             fs::create_symlink(input / "gone.png", input / "real" / "broken.jpg");
             fs::remove(input / "gone.png");
             write_pngs(input.parent_path() / "elsewhere", 2, {9, 9, 9});
             // The folder behind this link holds two good photos, so following it would show as a
             // second grid.
             fs::create_directory_symlink(input.parent_path() / "elsewhere", input / "linked");
             // A link back to the input folder, itself inside that folder: a walk that followed it
             // would come round to it again and again.
             fs::create_directory_symlink(input, input / "real" / "loop");
         },
         "shoot/real/1.jpg"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input and output lie in separate folders of the case, so the input may have any name
        // without meeting the output.
        const fs::path root = dir / ("case" + std::to_string(index++));
        const fs::path input = root / "in" / c.input_name;
        const fs::path case_out = root / "out";
        c.make(input);
        const Outcome outcome = run_batch({"--input", s(input), "--output", s(case_out), "--size", "20x40"});

        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const std::vector<std::string> lines = lines_of(outcome.out);
        // One saved grid, its folder's line and the total: three lines mean that exactly one grid
        // was made.
        ASSERT_EQ(lines.size(), 3u) << outcome.out;
        EXPECT_EQ(lines[0], "✔ Saved: " + s(case_out / c.grid));
        EXPECT_THAT(files_below(case_out), ElementsAre(c.grid));
        EXPECT_TRUE(decodes_completely(case_out / c.grid));
    }
}

// ---------------------------------------------------------------------------
// Memory

// The peak resident memory of one run in kilobytes.
long peak_rss_kb(const std::vector<std::string>& arguments)
{
    // The figure belongs to the child process alone, so the large images that the test itself
    // writes do not count in it. A failed run is reported and its figure still returned, since a
    // fatal assertion cannot be used in a function that returns a value.
    const Outcome outcome = run_batch(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.peak_kb;
}

TEST_F(BatchCommand, TwoHundredMegapixelSourcesAddOnlyTheirReducedDecode)
{
    // 20000 x 10000 pixels, 600 MB decoded; the library writes it a strip at a time.
    write_solid_image(in / "big.jpg", 20000, 10000, {90, 120, 150});
    // A grid takes two photos. The hard link gives the second one without writing those pixels
    // again, and to the program it is a file like any other.
    fs::create_hard_link(in / "big.jpg", in / "same.jpg");
    write_images(dir / "small", 2);

    // The baseline: the same program with the same canvas and small photos. Taking it away from
    // the second figure leaves what the large sources add.
    const long small = peak_rss_kb({"--input", s(dir / "small"), "--output", s(out)});
    const long big = peak_rss_kb({"--input", s(in), "--output", s(out)});
    // The figure is -1 where it could not be read, which would make the difference below
    // meaningless.
    ASSERT_GT(small, 0);
    ASSERT_GT(big, 0);
    // Cells of 600 x 600 take a 1/4 decode of 5000 x 2500 pixels, about 38 MB
    // (a 1/8 decode would leave the resampling only 2.1x on the short side),
    // where a full decode would take 600 MB; the two lanes may hold one each.
    // AddressSanitizer holds freed blocks back for a while, which adds more
    // of them to the peak.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kAllowedExtraKb = 240 * 1024;
#else
    // Two decodes of about 38 MB make 76 MB, which leaves some 20 MB for the rest of the work and
    // still lies far below the 600 MB of one full decode.
    constexpr long kAllowedExtraKb = 96 * 1024;
#endif
    EXPECT_LT(big - small, kAllowedExtraKb) << "peak " << big << " kB against " << small << " kB for small sources";
    EXPECT_TRUE(decodes_completely(out / "shoot" / "1.jpg"));
}

TEST_F(BatchCommand, ExtremePhotosAndMarksTakeMemoryByTheCellNotBySource)
{
    // Each source is inside the pixel limit and small on disk, but would take
    // from a quarter of a gigabyte to all memory if it were decoded whole or scaled
    // whole; streamed into its 600 x 600 cell (or its 600 x 1200 grid, for
    // the mark) it takes a few strips of rows.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;  // the extreme source, into a folder
        std::vector<std::string> arguments;
        // Says where the source goes: into the folder of marks, or among the photos.
        bool is_mark = false;
    };
    const Rgb blue{60, 90, 200};
    // Decoded whole, the square PNG takes 16000 * 16000 * 3 bytes, 768 MB, and the mark with its
    // four bands 256 MB. The strips are small when decoded but not when enlarged: to fill a cell
    // 600 wide, a 1 x 60000 strip scaled as a whole would become 600 x 36,000,000 pixels.
    const Case cases[] = {
        {"16000 x 16000 PNG", [&](const fs::path& p) { write_solid_image(p / "huge.png", 16000, 16000, blue); },
         {"--fit", "stretch"}},
        {"1 x 60000 PNG, smart fill", [&](const fs::path& p) { write_solid_image(p / "strip.png", 1, 60000, blue); },
         {"--fit", "fill-smart"}},
        {"1 x 60000 PNG, fit", [&](const fs::path& p) { write_solid_image(p / "strip.png", 1, 60000, blue); },
         {"--fit", "fit"}},
        {"60000 x 1 PNG, fill", [&](const fs::path& p) { write_solid_image(p / "strip.png", 60000, 1, blue); },
         {"--fit", "fill"}},
        {"8 x 65000 JPEG, smart fill",
         [&](const fs::path& p) { write_image(p / "strip.jpg", photo_like(8, 65000, 3)); }, {"--fit", "fill-smart"}},
        {"8000 x 8000 RGBA mark", [&](const fs::path& p) { write_rgba_png(p / "mark.png", 8000, 8000, blue, 90); },
         {}, true},
    };
    write_images(dir / "small", 2);
    // One baseline serves all the cases, as they use the same canvas and the same layout.
    const long small = peak_rss_kb({"--input", s(dir / "small"), "--output", s(dir / "small-out")});
    ASSERT_GT(small, 0);
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kAllowedExtraKb = 300 * 1024;
#else
    // The limit is the same for all the cases, whatever the size of the source; it would not hold
    // the smallest of the full decodes, 256 MB.
    constexpr long kAllowedExtraKb = 100 * 1024;
#endif
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = dir / ("case" + std::to_string(index++));
        const fs::path photos = root / "shoot";
        // Beside an extreme photo there is one plain photo, so the single grid has to use both;
        // for a mark both photos are plain.
        write_images(photos, c.is_mark ? 2 : 1);
        c.write(c.is_mark ? root / "marks" : photos);
        std::vector<std::string> arguments{"--input", s(photos), "--output", s(root / "out")};
        if (c.is_mark)
            arguments.insert(arguments.end(), {"--watermark", s(root / "marks")});
        const Outcome outcome = run_batch(plus(arguments, c.arguments));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(decodes_completely(root / "out" / "shoot" / "1.jpg"));
        // The peak is read from the same run whose grid was just checked, so a run that saved
        // memory by leaving the source out would not pass.
        EXPECT_LT(outcome.peak_kb - small, kAllowedExtraKb) << "peak " << outcome.peak_kb << " kB against " << small
                                                            << " kB for small sources";
    }
}

TEST_F(BatchCommand, ASignalStopsTheJobInsideAHugeSourceAndSavesNothingOfIt)
{
    if (const char* reason = launch_limits_reason())
        GTEST_SKIP() << reason;
    // Stretching this mark over the grid takes seconds; the signal comes
    // while it is read, once the job has made its output folder.
    write_images(in, 2);
    write_rgba_png(marks / "mark.png", 12000, 12000, {200, 200, 200}, 90);
    Child child({"--input", s(in), "--output", s(out), "--watermark", s(marks)});
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    // The folder appears once planning is over and the first grid has begun. If it does not
    // appear, the loop still ends at the deadline and the checks below decide.
    while (!fs::exists(out / "shoot") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    child.terminate();
    const Outcome outcome = child.finish();
    // The program answers both signals with 130. A process that SIGTERM ends by itself would give
    // 128 + 15 = 143, so this also shows that the signal was handled.
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    EXPECT_THAT(outcome.out, ::testing::HasSubstr("Cancelled by user."));
    EXPECT_FALSE(fs::exists(out / "shoot" / "1.jpg"));
}

// ---------------------------------------------------------------------------
// Preview

TEST_F(BatchCommand, PreviewWritesTheFirstGridLosslesslyAndSavesNoJpeg)
{
    const Rgb green{10, 200, 30};
    write_pngs(in, 2, green);
    // An empty working directory of its own: the list of its files then shows exactly what the
    // preview wrote there.
    const fs::path cwd = dir / "cwd";
    fs::create_directories(cwd);

    // No output folder: a preview does not need one. The PNG path is relative
    // to the working directory.
    const Outcome outcome = run_batch(
        {"--input", s(in), "--preview", "p.png", "--size", "60x120", "--gap", "10", "--bg", "#ffffff"}, {.cwd = cwd});

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_THAT(files_below(cwd), ElementsAre("p.png"));
    EXPECT_THAT(files_below(in), ElementsAre("img0.png", "img1.png"));
    const fs::path png = cwd / "p.png";
    // The eight bytes of the PNG signature, as the name of the file alone would not tell its
    // format.
    EXPECT_EQ(read_bytes(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(image_size(png), (Size{60, 120}));
    // Cells of 60 x 55 with a white 10-pixel gap: the edges are exact, as no
    // lossy encoding touched them.
    EXPECT_EQ(pixel_at(png, 30, 54), as_pixel(green));
    // (120 - 10) / 2 gives cells 55 rows high: the first takes rows 0 to 54, the gap rows 55 to 64
    // and the second cell rows 65 to 119. Both sides of each edge are looked at.
    EXPECT_EQ(pixel_at(png, 30, 55), as_pixel({255, 255, 255}));
    EXPECT_EQ(pixel_at(png, 30, 64), as_pixel({255, 255, 255}));
    EXPECT_EQ(pixel_at(png, 30, 65), as_pixel(green));
    EXPECT_EQ(pixel_at(png, 59, 119), as_pixel(green));

    const Outcome upscaled =
        run_batch({"--input", s(in), "--preview", "big.png", "--size", "60x120", "--upscale", "2.5"}, {.cwd = cwd});
    ASSERT_EQ(upscaled.status, 0) << upscaled.err;
    // 60 * 2.5 = 150 and 120 * 2.5 = 300: a preview is upscaled as a saved grid is.
    EXPECT_EQ(image_size(cwd / "big.png"), (Size{150, 300}));
}

TEST_F(BatchCommand, PreviewGridKIsTheGridTheSameSeedSavesKth)
{
    // Eight photos of distinct colours make four grids; the preview of grid K
    // shuffled by the run's seed is the K-th grid the run saves.
    for (int i = 0; i < 8; ++i) {
        // From 0 to 210 in steps of 30, with green running the other way from 240 down to 30, so
        // no two of the photos look alike.
        const auto level = static_cast<std::uint8_t>(i * 30);
        write_solid_image(in / ("img" + std::to_string(i) + ".png"), 8, 8, {level, std::uint8_t(240 - level), 60});
    }
    const std::vector<std::string> job = {"--input", s(in), "--size", "60x120", "--seed", "7"};
    // The reference run. It saves the four grids as 1.jpg to 4.jpg, so that the number in a name
    // is also the grid's place in the plan.
    ASSERT_EQ(run_batch(plus(job, {"--output", s(out)})).status, 0);
    // The first grid, one from the middle and the last.
    for (const int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        const fs::path png = dir / ("grid" + std::to_string(k) + ".png");
        const Outcome outcome = run_batch(plus(job, {"--preview", s(png), "--preview-grid", std::to_string(k)}));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const fs::path saved = out / "shoot" / (std::to_string(k) + ".jpg");
        // The middles of the upper and the lower cell, so the order of the two photos inside the
        // grid has to agree as well.
        for (const int y : {30, 90}) {
            // The preview is a PNG and the saved grid a JPEG, so the colors agree only up to the
            // loss of the JPEG; the steps of 30 between the photos stay far above the 4 allowed.
            const std::vector<double> shown = pixel_at(png, 30, y);
            const std::vector<double> kept = pixel_at(saved, 30, y);
            for (std::size_t band = 0; band < 3; ++band)
                EXPECT_NEAR(shown[band], kept[band], 4) << "row " << y;
        }
    }

    struct Refusal {
        std::vector<std::string> arguments;
        std::string stderr_start;
    };
    // One past the plan of four grids, one below the first, and a grid number without a preview.
    // The first can be refused only after the folders were read, yet it ends with the same status
    // as a bad option.
    const Refusal refusals[] = {
        {{"--preview", s(dir / "p.png"), "--preview-grid", "5"},
         "Invalid Options: Preview grid 5 is not in the plan: the folders allow 4 grid(s)."},
        {{"--preview", s(dir / "p.png"), "--preview-grid", "0"},
         "Invalid Options: Preview grid: \"0\" is not a whole number from 1 up."},
        {{"--output", s(out), "--preview-grid", "2"}, "quillmere-batch: --preview-grid chooses the grid of a --preview"},
    };
    for (const Refusal& refusal : refusals) {
        const Outcome outcome = run_batch(plus(job, refusal.arguments));
        EXPECT_EQ(outcome.status, 2);
        EXPECT_THAT(outcome.err, StartsWith(refusal.stderr_start));
    }
    EXPECT_FALSE(fs::exists(dir / "p.png"));
}

TEST_F(BatchCommand, PreviewWithWatermarkIsCoveredByItAndWritesNothingToTheOutput)
{
    // Dark photos under a green mark that covers the whole grid: a pixel of the mark's color in
    // either cell shows that the mark was laid.
    write_pngs(in, 4, {10, 10, 10});
    write_solid_image(marks / "only.png", 16, 16, {0, 255, 0});

    const Outcome outcome = run_batch({"--input", s(in), "--output", s(out), "--watermark", s(marks), "--preview",
                                       s(dir / "p.png"), "--size", "60x120"});

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    // An exact comparison is possible here because the preview is written without loss.
    EXPECT_EQ(pixel_at(dir / "p.png", 30, 30), as_pixel({0, 255, 0}));
    EXPECT_EQ(pixel_at(dir / "p.png", 30, 100), as_pixel({0, 255, 0}));
    // An output folder is given but has no use in a preview. Whether the folder itself is made is
    // left open; files in it are not allowed.
    if (fs::exists(out)) {
        EXPECT_THAT(files_below(out), IsEmpty());
    }
}

TEST_F(BatchCommand, PreviewWithNothingToPlanPrintsWhyAndWritesNoFile)
{
    write_pngs(in, 1, {10, 10, 10});

    const Outcome outcome = run_batch({"--input", s(in), "--preview", s(dir / "p.png"), "--size", "60x120"});

    // As with a run that has nothing to do, this is no error: the reason goes to stdout, in place
    // of the preview file.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_THAT(lines_of(outcome.out),
                ElementsAre("No grids to create. '" + s(in) + "' has 1 photo, fewer than the 2 a grid takes."));
    EXPECT_FALSE(fs::exists(dir / "p.png"));
}

// ---------------------------------------------------------------------------
// Capacity estimate

TEST_F(BatchCommand, EstimatePrintsHowManyGridsTheFoldersAllow)
{
    write_shoot_tree(in);
    write_named_images(marks, 2);
    write_named_images(marks / "Cats", 5);
    fs::create_directories(dir / "no-images");
    fs::create_directories(dir / "empty-marks" / "sub");
    // 2000 names give 1000 grids, the first count that needs a separator between its digits.
    write_named_images(dir / "many", 2000);
    write_bytes(dir / "plain.txt", "x");
    // Listing reads no content: names are enough.
    for (const char* name : {"a.jpg", "b.png", "c.heic", "d.HEIF", "e.avif", "f.Avif"})
        write_bytes(dir / "phone" / name, "x");
    for (const char* name : {"m.heic", "n.avif"})
        write_bytes(dir / "phone-marks" / name, "x");

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string count;
    };
    // A dash means that no estimate can be made, because of the input folder or the layout, while
    // 0 is a count. A watermark folder that does not exist leaves the estimate as it is without
    // marks; one that exists without images brings it to 0. Of the six phone names two are read
    // without --heif, which gives 1 grid, and six with it, which gives 3, or 2 when there are just
    // two marks. Between --per and --layout the later one counts.
    const std::vector<Case> cases = {
        {"images only", {"--input", s(in)}, "10"},
        {"with watermarks", {"--input", s(in), "--watermark", s(marks)}, "9"},
        {"four per grid", {"--input", s(in), "--per", "4"}, "4"},
        {"zero per grid counts as two", {"--input", s(in), "--per", "0"}, "10"},
        {"per grid without a layout", {"--input", s(in), "--per", "3"}, "–"},
        {"per grid not a number", {"--input", s(in), "--per", "abc"}, "–"},
        {"watermark folder that does not exist", {"--input", s(in), "--watermark", s(dir / "nothing")}, "10"},
        {"watermark folder without images", {"--input", s(in), "--watermark", s(dir / "empty-marks")}, "0"},
        {"input without images", {"--input", s(dir / "no-images")}, "0"},
        {"input that does not exist", {"--input", s(dir / "nothing")}, "–"},
        {"input that is a file", {"--input", s(dir / "plain.txt")}, "–"},
        {"no input", {}, "–"},
        {"digit grouping", {"--input", s(dir / "many")}, "1,000"},
        {"name=value form", {"--input=" + s(in), "--per=2"}, "10"},
        {"phone photos left out", {"--input", s(dir / "phone")}, "1"},
        {"phone photos counted", {"--input", s(dir / "phone"), "--heif"}, "3"},
        {"phone watermarks counted", {"--input", s(dir / "phone"), "--watermark", s(dir / "phone-marks"), "--heif"},
         "2"},
        {"nine photos per grid", {"--input", s(in), "--per", "3", "--layout", "3x3"}, "1"},
        {"three photos per grid", {"--input", s(in), "--layout", "1x3"}, "7"},
        {"layout of one cell", {"--input", s(in), "--layout", "1x1"}, "–"},
        {"per after the layout counts", {"--input", s(in), "--layout", "3x3", "--per", "4"}, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run_batch(plus(c.arguments, {"--estimate"}));
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // Only the first line is compared, since a second one may follow where the marks leave
        // folders short.
        EXPECT_THAT(outcome.out, StartsWith("Max grids available: " + c.count + "\n"));
    }
    // A second line names the folders the watermarks leave short.
    EXPECT_EQ(run_batch({"--input", s(in), "--watermark", s(marks), "--estimate"}).out,
              "Max grids available: 9\nFolders given fewer grids than they could: '" + s(in / "dogs") +
                  "': 0 of 1 grid: the top-level watermarks are used up (each is used once).\n");
}

TEST_F(BatchCommand, EstimateLeavesOutTheGridsOfEarlierRunsAsTheNextRunDoes)
{
    // 28 photos make 14 grids, saved below the input folder in grids/shoot.
    write_images(in, 28);
    // The output folder lies inside the input folder, so the grids that a run saves are images
    // below its own input.
    const std::vector<std::string> job = {"--input", s(in), "--output", s(in / "grids"), "--size", "60x120"};
    const auto estimate = [this](std::vector<std::string> arguments) {
        const Outcome outcome = run_batch(plus(arguments, {"--estimate"}));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome.out;
    };

    EXPECT_EQ(estimate(job), "Max grids available: 14\n");
    const Outcome run = run_batch(job);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(files_below(in / "grids").size(), 14u);

    // The 14 saved grids now lie below the input folder and are left out, because the output
    // folder is given and they can be told from photos.
    EXPECT_EQ(estimate(job), "Max grids available: 14\n");
    // Without the output folder the 14 saved grids count as photos and would make 7 more: 14 + 7 =
    // 21.
    EXPECT_EQ(estimate({"--input", s(in)}), "Max grids available: 21\n") << "without the output folder";
    // Starting at 15 keeps the second run from replacing the files of the first: 1 to 14 and 15 to
    // 28 make 28. Had it used the earlier grids as photos, there would be more.
    const Outcome next = run_batch(plus(job, {"--startnum", "15"}));
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(files_below(in / "grids").size(), 28u);
}

TEST_F(BatchCommand, OnATerminalTheProgressLineTellsThePlanningThenTheGridsAndTheLogStaysTheSame)
{
    write_pngs(in, 4, {90, 120, 150});
    write_pngs(in / "sub", 3, {90, 120, 150});
    // The seed makes both runs plan the same grids, so that their logs can be compared as a whole.
    const std::vector<std::string> job{"--input", s(in), "--output", s(out), "--seed", "5"};
    const Outcome piped = run_batch(job);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "") << "no progress line without a terminal";

    // The second run has to start from the same state as the first, without earlier files in its
    // way.
    fs::remove_all(out);
    // Comes after the run without a terminal, so that this half is checked on each platform.
    if (const char* reason = launch_limits_reason())
        GTEST_SKIP() << reason;
    const Outcome shown = run_batch(job, {.terminal_stderr = true});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, piped.out);
    // "\r" goes back to the start of the line and "\033[K" erases to its end, so each text takes
    // the place of the one before. The counts add up over the folders: 1 with 4 photos, then 2
    // with 4 + 3 = 7.
    EXPECT_THAT(shown.err, HasSubstr("\r\033[KPlanning: 1 folder, 4 photos…"));
    EXPECT_THAT(shown.err, HasSubstr("\r\033[KPlanning: 2 folders, 7 photos…"));
    // Four photos give two grids and three give one, so the last count is 3 of 3.
    EXPECT_THAT(shown.err, HasSubstr("] 3/3"));
    // The last planning text has to come before the first finished grid.
    EXPECT_LT(shown.err.find("Planning: 2 folders"), shown.err.find("] 1/3"));
}

// ---------------------------------------------------------------------------
// Cancelling

TEST_F(BatchCommand, InterruptCancelsBetweenGridsLeavingOnlyCompleteFiles)
{
    if (const char* reason = launch_limits_reason())
        GTEST_SKIP() << reason;
    // 30 grids on a large canvas: far more work than can happen between the
    // first saved file and the signal being acted on.
    constexpr int kGrids = 30;
    write_pngs(in, 2 * kGrids, {90, 120, 150});

    for (const bool interrupt : {true, false}) {
        SCOPED_TRACE(interrupt ? "SIGINT" : "SIGTERM");
        const fs::path case_out = dir / (interrupt ? "out-int" : "out-term");
        Child child({"--input", s(in), "--output", s(case_out), "--size", "1000x2000"});
        // With one file reported, the job is surely under way when the signal comes, and at least
        // one name has to be in the list below.
        ASSERT_TRUE(child.wait_for_output("✔ Saved: "));
        if (interrupt)
            child.interrupt();
        else
            child.terminate();
        // Gives the whole of stdout, including the part that wait_for_output() has already read.
        const Outcome outcome = child.finish();

        // The same status for both signals; an unhandled SIGTERM would give 128 + 15 = 143.
        EXPECT_EQ(outcome.status, 130) << outcome.err;
        const std::vector<std::string> lines = lines_of(outcome.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Cancelled by user.");
        std::vector<std::string> saved;
        for (const std::string& line : lines) {
            const std::string saved_head = "✔ Saved: ";
            if (line.starts_with(saved_head)) {
                // There are no watermarks in this job, so the rest of the line is the path alone.
                // Made relative and normalized it loses the "/./" of the log and reads like the
                // names that files_below() gives.
                const fs::path file = line.substr(saved_head.size());
                saved.push_back(fs::relative(file, case_out).lexically_normal().generic_string());
            }
            // A cancelled job must not claim anywhere that it was done.
            EXPECT_THAT(line, Not(StartsWith("Done.")));
        }
        EXPECT_GE(saved.size(), 1u);
        // Fewer than all of them: the signal really cut the job short. Had it finished before the
        // signal, the test would show nothing.
        EXPECT_LT(saved.size(), static_cast<std::size_t>(kGrids));
        std::sort(saved.begin(), saved.end());
        // Exactly the files reported, each complete.
        EXPECT_THAT(files_below(case_out), ElementsAreArray(saved));
        for (const std::string& file : saved) {
            EXPECT_TRUE(decodes_completely(case_out / file)) << file;
            // Decoding shows that the data is whole, and the size that the file is the full grid.
            EXPECT_EQ(image_size(case_out / file), (Size{1000, 2000}));
        }
    }
}

TEST_F(BatchCommand, ASecondInterruptStopsAtOnceAndLeavesNoTemporaryFileBehind)
{
    if (const char* reason = launch_limits_reason())
        GTEST_SKIP() << reason;
    // A large grid with a size limit that it never meets, over an earlier
    // file: the temporary file that takes that file's permissions is there
    // through seven encodes, seconds, when the second signal comes.
    write_pngs(in, 2, {90, 120, 150});
    const fs::path folder = out / in.filename();
    // An earlier grid stands where the new one goes. Its content is the witness that a cancelled
    // write leaves the old file alone.
    write_bytes(folder / "1.jpg", "an earlier grid");
    Child child({"--input", s(in), "--output", s(out), "--size", "4000x8000", "--max-kb", "1"});
    const auto temporary_there = [&] {
        // With an error code the iterator gives an empty listing while the folder cannot be read,
        // instead of throwing into the waiting loop.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().filename().string().starts_with(".quillmere-"))
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!temporary_there() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Looked at once more, because the loop also ends at the deadline. When this stops the test,
    // the destructor of `child` ends the program.
    ASSERT_TRUE(temporary_there());
    child.interrupt();
    // Apart, so that the two are never merged into one pending signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The first signal asks the job to stop at its next chance; the second is to stop it at once,
    // in the middle of the write.
    child.interrupt();
    const Outcome outcome = child.finish();

    // Ended by SIGKILL the program would give 137 and could not have removed its temporary file;
    // 130 shows that it left by its own way out.
    EXPECT_EQ(outcome.status, 130) << outcome.err;
    EXPECT_THAT(outcome.out, Not(HasSubstr("✔ Saved")));
    EXPECT_THAT(files_below(out), ElementsAre("shoot/1.jpg")) << "no temporary file";
    EXPECT_EQ(read_bytes(folder / "1.jpg"), "an earlier grid");
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Shards and resuming

// The bytes of every file below `root` that a run reports, by relative path:
// the hidden temporary files of writes cut short are left out.
std::map<std::string, std::string> saved_files_below(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const std::string& file : files_below(root)) {
        // The prefix marks a write that is not finished. Such a file may be left by a killed run
        // and does not count as one of its results.
        if (!fs::path(file).filename().string().starts_with(".quillmere-"))
            files[file] = read_bytes(root / file);
    }
    return files;
}

// The lines of the record `file` after its comment and header lines.
std::vector<std::string> record_rows(const fs::path& file)
{
    std::vector<std::string> rows = lines_of(read_bytes(file));
    // Drops the seed comment and the header, but no more lines than there are, so a record with
    // fewer than two gives an empty list instead of erasing past the end.
    rows.erase(rows.begin(), rows.begin() + std::min<std::ptrdiff_t>(2, std::ssize(rows)));
    return rows;
}

// Counts the lines that begin with the text, not its occurrences; a line that holds it further on
// is left out.
int lines_starting(const std::string& text, const std::string& start)
{
    const std::vector<std::string> lines = lines_of(text);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(start); }));
}

TEST_F(BatchCommand, ShardsInParallelMakeTheFilesAndTheRecordOfOneSeededRun)
{
    // Photos of distinct colours in two folders and a pool of marks shared
    // by both: 7 grids, split 3 ways, each keeping its photos and mark.
    write_images(in / "a", 8);
    write_images(in / "b", 6);
    // Nine marks for 8 / 2 + 6 / 2 = 7 grids: each grid can have one of its own, and which seven
    // are used depends on the seed.
    for (int i = 0; i < 9; ++i)
        write_rgba_png(marks / ("m" + std::to_string(i) + ".png"), 8, 8,
                       {static_cast<std::uint8_t>(i * 25), 0, 200}, 120);
    const std::vector<std::string> job = {"--input", s(in), "--watermark", s(marks), "--per", "2",
                                          "--size", "40x80", "--seed", "99"};
    // The run that the shards are measured against: the same job and seed without a shard.
    const Outcome whole = run_batch(plus(job, {"--output", s(dir / "whole"), "--record", s(dir / "whole.csv")}));
    ASSERT_EQ(whole.status, 0) << whole.err;

    // A Child can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<Child>> shards;
    for (int k = 1; k <= 3; ++k) {
        const std::string shard = std::to_string(k) + "/3";
        // All three are started before the first is waited for, so they run side by side and write
        // into the same output folder. Each has a record of its own, since one shared file would
        // be replaced by whichever shard ends last.
        shards.push_back(std::make_unique<Child>(plus(
            job, {"--output", s(dir / "sharded"), "--shard", shard, "--record", s(dir / ("shard" + std::to_string(k) + ".csv"))})));
    }
    std::vector<std::string> rows;
    // Seven grids split three ways: 3 + 2 + 2.
    const std::string done_lines[] = {"Done. Created 3 grid image(s).", "Done. Created 2 grid image(s).",
                                      "Done. Created 2 grid image(s)."};
    for (int k = 1; k <= 3; ++k) {
        const Outcome outcome = shards[k - 1]->finish();
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(lines_of(outcome.out).back(), done_lines[k - 1]);
        const fs::path record = dir / ("shard" + std::to_string(k) + ".csv");
        EXPECT_THAT(read_bytes(record), StartsWith("# seed: 99; shard " + std::to_string(k) + "/3\r\n"));
        const std::vector<std::string> own = record_rows(record);
        // Gathers the rows of the three records for the comparison with the one of the undivided
        // run.
        rows.insert(rows.end(), own.begin(), own.end());
    }
    // Compares names and bytes together: no grid is missing, none is made twice under another
    // number, and each has the photos and the mark it would have had in one run.
    EXPECT_EQ(saved_files_below(dir / "sharded"), saved_files_below(dir / "whole"));
    std::vector<std::string> whole_rows = record_rows(dir / "whole.csv");
    // The rows come shard by shard here and in the order of the numbers there, so both are sorted
    // before they are compared.
    std::sort(rows.begin(), rows.end());
    std::sort(whole_rows.begin(), whole_rows.end());
    EXPECT_EQ(rows, whole_rows);
    // Without this count, two empty lists would pass as equal.
    EXPECT_EQ(whole_rows.size(), 7u);
}

TEST_F(BatchCommand, ARunKilledHalfWayThenRunAgainKeepingFilesEndsAsAnUninterruptedOne)
{
    // Large grids of distinct photos: slow enough to kill the run between
    // its first and its last file.
    constexpr int kGrids = 16;
    write_images(in, 2 * kGrids);
    const std::vector<std::string> job = {"--input", s(in), "--per", "2", "--size", "800x1600", "--seed", "7"};
    // The uninterrupted run, in a folder of its own; the resumed one has to end with the same
    // files.
    ASSERT_EQ(run_batch(plus(job, {"--output", s(dir / "whole")})).status, 0);

    // Killed while a grid is being written, so its temporary file stays behind.
    Child first(plus(job, {"--output", s(out)}));
    // One finished file has to be there, so that the second run has something to keep.
    ASSERT_TRUE(first.wait_for_output("✔ Saved: "));
    // Walks the output folder anew at each call, as the program is changing it meanwhile.
    const auto temporaries = [&] {
        const std::vector<std::string> files = files_below(out);
        return std::count_if(files.begin(), files.end(), [](const std::string& file) {
            return fs::path(file).filename().string().starts_with(".quillmere-");
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    // Yields instead of sleeping: the temporary file is there only while one grid is written, and
    // a longer pause could miss it.
    while (temporaries() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // SIGKILL cannot be handled, so the program gets no chance to remove the file it is writing.
    first.kill();
    EXPECT_EQ(first.finish().status, kKilledStatus);
    ASSERT_EQ(temporaries(), 1);
    // The finished grids alone, as the temporary file is not counted. The lines below are worked
    // out from this number, because where the kill falls differs from run to run.
    const auto before = saved_files_below(out).size();
    ASSERT_LT(before, static_cast<std::size_t>(kGrids)) << "the run ended before it was killed";

    // The same seed plans the same sixteen grids; the files that are already there are kept and
    // the others made.
    const Outcome resumed = run_batch(plus(job, {"--output", s(out), "--existing", "skip"}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(lines_starting(resumed.out, "↷ Kept "), static_cast<int>(before));
    EXPECT_EQ(lines_starting(resumed.out, "✔ Saved: "), kGrids - static_cast<int>(before));
    // With 3 files finished before the kill, for example, this is "Done. Created 13 grid image(s);
    // 3 kept."
    EXPECT_EQ(lines_of(resumed.out).back(), "Done. Created " + std::to_string(kGrids - before) + " grid image(s); " +
                                                std::to_string(before) + " kept.");
    // The bytes are compared too, so the grids made after the kill are those that the first run
    // would have made.
    EXPECT_EQ(saved_files_below(out), saved_files_below(dir / "whole"));
    EXPECT_EQ(temporaries(), 0) << "the grid whose write was cut short is made, and its temporary file removed";
}

TEST_F(BatchCommand, AResumeKeepsOnlyWholeGridsAndTheRecordIsWrittenThroughALink)
{
    // Eight photos make four grids: three to be damaged, each in another way, and one to be left
    // alone.
    write_images(in, 8);
    const std::vector<std::string> job = {"--input", s(in), "--output", s(out), "--seed", "3"};
    ASSERT_EQ(run_batch(job).status, 0);
    const auto whole = saved_files_below(out);
    const fs::path shoot = out / "shoot";
    // The first keeps a JPEG's beginning but is cut at 500 bytes, the second is empty, and the
    // third below is a whole image of the wrong size. A check of just the name, the length or the
    // decoding would let one of them through.
    write_bytes(shoot / "1.jpg", read_bytes(shoot / "1.jpg").substr(0, 500));
    write_bytes(shoot / "2.jpg", "");
    write_solid_image(shoot / "3.jpg", 10, 10, {1, 2, 3});
    write_bytes(dir / "records/list.csv", "an older list");
    // The record is asked for under the link's name, while the older list lies in another folder.
    fs::create_symlink(dir / "records/list.csv", dir / "list.csv");

    const Outcome resumed = run_batch(plus(job, {"--existing", "skip", "--record", s(dir / "list.csv")}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const std::vector<std::string> lines = lines_of(resumed.out);
    const fs::path planned = shoot / ".";  // the photos lie in the input folder itself
    // The words of the reason are left open for the cut file; that it is named and made again is
    // what counts.
    EXPECT_THAT(lines, Contains(StartsWith("⚠ Made again: " + s(planned / "1.jpg") + " ")));
    EXPECT_THAT(lines, Contains("⚠ Made again: " + s(planned / "2.jpg") + " is empty."));
    EXPECT_THAT(lines, Contains("⚠ Made again: " + s(planned / "3.jpg") + " is 10 x 10 pixels, not 600 x 1200."));
    EXPECT_THAT(lines, Contains("↷ Kept " + s(planned / "4.jpg")));
    EXPECT_EQ(lines.back(), "Done. Created 3 grid image(s); 1 kept.");
    // The grids made again are the same as before, byte for byte, since the seed is the same.
    EXPECT_EQ(saved_files_below(out), whole);
    EXPECT_TRUE(fs::is_symlink(dir / "list.csv"));
    // Four rows although only three grids were made: the kept one is in the record as well. They
    // are read at the link's target, not through the link.
    EXPECT_EQ(record_rows(dir / "records/list.csv").size(), 4u);
}

TEST_F(BatchCommand, MarksOnCellsPastTheCanvasAreMadeAsFarAsTheCanvasReaches)
{
    // Six photos fill the 2x3 layout exactly once.
    write_images(in, 6);
    write_solid_image(marks / "m.png", 40, 40, {200, 10, 10});
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Size size;
    };
    // Cells share what the gaps leave, and a negative gap adds to it: (601 + 3310) / 2 makes a
    // cell about 1955 pixels wide and (1201 + 2 * 3310) / 3 = 2607 high, far more than the canvas.
    // The mark is laid on such cells, whose larger part lies outside the picture.
    const std::vector<Case> cases = {
        {"cells pushed past the canvas by a negative gap",
         {"--watermark", s(marks), "--mark-on", "cells", "--gap", "-3310", "--layout", "2x3", "--size", "601x1201",
          "--mark-place", "center"},
         {601, 1201}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path case_out = dir / ("out" + std::to_string(index++));
        const Outcome outcome = run_batch(plus({"--input", s(in), "--output", s(case_out)}, c.arguments));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The file has the size of the canvas, not that of the cells.
        EXPECT_EQ(image_size(case_out / "shoot/1.jpg"), c.size);
    }
}

TEST_F(BatchCommand, SettingsStartFromTheSavedValuesAndTheCommandLineOverrides)
{
    const fs::path home = dir / "home";
    write_images(in, 8);
    // Each saved value can be seen in a result below: per in the estimate, digits in the file's
    // name, record in the extra grids.csv, heif in the count of the phone photos, and output in
    // the place of the files.
    write_bytes(home / ".quillmere_config.json", R"({"input": ")" + s(in) + R"(", "output": ")" + s(dir / "saved-out") +
                                                     R"(", "per": 4, "size": "60x120", "prefix": "Saved Prefix", "record": true, "digits": 2,)"
                                                     R"( "heif": true})");
    // Six names, four of them read only with HEIF reading on: 1 grid of 4 with it, none without.
    for (const char* name : {"a.jpg", "b.png", "c.heic", "d.HEIF", "e.avif", "f.Avif"})
        write_bytes(dir / "phone" / name, "x");
    // Kept to show at the end that no run has changed the file.
    const std::string saved_settings = read_bytes(home / ".quillmere_config.json");
    // Held in an optional so that reset() can end the changed home folder as soon as the runs are
    // over, before the checks. in_place builds it inside the optional.
    std::optional<ScopedHome> scoped_home(std::in_place, s(home));

    const Outcome estimate = run_batch({"--settings", "--estimate"});
    // An empty prefix on the command line is a value too: it takes the place of the saved one, and
    // the file is called 01.jpg without any prefix.
    const Outcome run = run_batch({"--settings", "--prefix", "", "--requested", "1"});
    const Outcome ignored = run_batch({"--estimate", "--input", s(in)});  // without --settings: per 2
    const Outcome phone = run_batch({"--settings", "--estimate", "--input", s(dir / "phone")});
    const Outcome phone_ignored = run_batch({"--estimate", "--input", s(dir / "phone"), "--per", "4"});

    scoped_home.reset();
    // Eight photos at the saved four a grid make 2; the run without --settings below falls back to
    // two a grid and gets 4.
    EXPECT_EQ(estimate.out, "Max grids available: 2\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files_below(dir / "saved-out"), (std::vector<std::string>{"shoot/01.jpg", "shoot/grids.csv"}));
    EXPECT_EQ(ignored.out, "Max grids available: 4\n");
    EXPECT_EQ(phone.out, "Max grids available: 1\n");
    // Two of the six names are read without the saved heif value, too few for a grid of four, so
    // the count is 0 where the run with the settings gets 1.
    EXPECT_EQ(phone_ignored.out, "Max grids available: 0\n");
    EXPECT_EQ(read_bytes(home / ".quillmere_config.json"), saved_settings);  // never written
}

TEST_F(BatchCommand, SettingsBringTheWindowsLayoutAndFormatAndTheCommandLineOverridesThem)
{
    const fs::path home = dir / "home";
    // With 13 photos each layout gives another count: 2 grids of six, 1 of nine and 3 of four. The
    // number of grids thus tells which layout was in force.
    write_images(in, 13);
    write_bytes(home / ".quillmere_config.json",
                R"({"input": ")" + s(in) + R"(", "size": "60x120", "layout": true, "layout_columns": 2,)"
                                           R"( "layout_rows": 3, "margin": 4, "format": "webp", "quality": 60})");
    std::optional<ScopedHome> scoped_home(std::in_place, s(home));
    const Outcome estimate = run_batch({"--settings", "--estimate"});
    const Outcome run = run_batch({"--settings", "--output", s(dir / "a")});
    // The format and the layout are replaced, while the input and the size still come from the
    // saved file.
    const Outcome overridden = run_batch({"--settings", "--output", s(dir / "b"), "--format", "png", "--layout", "3x3"});
    const Outcome by_per = run_batch({"--settings", "--estimate", "--per", "4"});
    scoped_home.reset();

    EXPECT_EQ(estimate.out, "Max grids available: 2\n");  // six photos a grid
    EXPECT_EQ(by_per.out, "Max grids available: 3\n");    // --per turns the saved layout off
    EXPECT_EQ(run.status, 0) << run.err;
    // Two files for the saved 2 x 3 layout, in the saved format.
    EXPECT_EQ(files_below(dir / "a"), (std::vector<std::string>{"shoot/1.webp", "shoot/2.webp"}));
    EXPECT_EQ(overridden.status, 0) << overridden.err;
    // A single grid of nine photos, as PNG. The saved quality of 60 is no hindrance to a format
    // that is lossless.
    EXPECT_EQ(files_below(dir / "b"), (std::vector<std::string>{"shoot/1.png"}));
}

}  // namespace
