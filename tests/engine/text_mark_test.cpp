#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "engine/grid/dilation.h"
#include "engine/grid/text_ink.h"
#include "engine/grid/text_mark.h"
#include "engine/plan/grid_spec.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

constexpr Rgb kGrey = {128, 128, 128};

struct TextJobCase {
    const char* name;
    std::vector<std::string> folders;  // below the input, each with two photos
    std::string text;
    int width, height;
    Layout layout;
    int text_size, margin;
    std::string prefix;
    std::string refused;  // a phrase of the job's error; empty: every grid is made
    std::string warned;   // a phrase of a log line that comes exactly once; empty: no warning
};

// Each text, folder name and size either gives its grids or is refused
// before anything is written, in our words: never a library's message,
// never a stop halfway.
TEST(TextMarkJob, EachTextIsMadeOrRefusedBeforeTheFirstGrid)
{
    const std::string sixty_one = "Summer sale: every print in the shop at half price, this week!";
    const TextJobCase cases[] = {
        {"a folder name that is not UTF-8", {"a", "d\xff"}, "{folder}", 200, 400, {1, 2}, 10, 3, "", "", ""},
        {"folder names of spaces and zero-width spaces, said once",
         {"a", " ", "\u200b\u200b"}, "{folder}", 200, 400, {1, 2}, 10, 3, "", "",
         "draws nothing on the grids of 2 folders"},
        {"a text that is a blank without its prefix", {"a"}, " {prefix}", 200, 400, {1, 2}, 10, 3, "", "",
         "draws nothing on the grids of '"},
        {"the same with its prefix", {"a"}, " {prefix}", 200, 400, {1, 2}, 10, 3, "Shop", "", ""},
        {"a long line at the full height", {"a"}, sixty_one, 1080, 1920, {1, 2}, 100, 3, "", "", ""},
        {"1,400 W", {"a"}, std::string(1400, 'W'), 600, 1200, {1, 2}, 100, 3, "", "", ""},
        {"a control character in a folder name", {"a\tb"}, "{folder}", 200, 400, {1, 2}, 10, 3, "", "", ""},
        {"no room for the text and its outline", {"a"}, "W", 4, 2, {2, 1}, 100, 0, "",
         "Text mark needs at least 3 x 3 pixels within its margins", ""},
        {"a text too long for the renderer", {"a"}, std::string(40000, 'W'), 600, 1200, {1, 2}, 4, 3, "",
         "is too long to draw", ""},
    };
    for (const TextJobCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const std::string& folder : c.folders) {
            write_solid_image(dir / "in" / folder / "p0.png", 8, 8, kGrey);
            write_solid_image(dir / "in" / folder / "p1.png", 8, 8, kGrey);
        }
        JobParams params;
        params.input_path = (dir / "in").string();
        params.output_path = (dir / "out").string();
        params.seed = 3;
        params.total_w = c.width;
        params.total_h = c.height;
        params.layout = c.layout;
        params.mark.margin = c.margin;
        params.text_mark.text = c.text;
        params.text_mark.size = c.text_size;
        params.prefix_text = c.prefix;
        const std::vector<std::string> lines = run_job_lines(params);
        const auto with = [&lines](const std::string& phrase) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.find(phrase) != std::string::npos; });
        };
        EXPECT_EQ(with("Cannot draw"), 0);
        for (const std::string& line : lines)
            EXPECT_LT(line.size(), 300u) << "a message quotes only the start of a text";
        if (!c.refused.empty()) {
            EXPECT_EQ(with("error: "), 1) << ::testing::PrintToString(lines);
            EXPECT_EQ(with(c.refused), 1) << ::testing::PrintToString(lines);
            EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "nothing written";
            continue;
        }
        const std::string all = std::to_string(c.folders.size());
        EXPECT_EQ(lines.back(), "done: " + all + "/" + all) << ::testing::PrintToString(lines);
        EXPECT_EQ(files_below(dir / "out").size(), c.folders.size());
        EXPECT_EQ(with("⚠"), c.warned.empty() ? 0 : 1) << ::testing::PrintToString(lines);
        if (!c.warned.empty()) {
            EXPECT_EQ(with(c.warned), 1) << ::testing::PrintToString(lines);
        }
    }
}

// Each size is the renderer's own image of the line, however the gauge came
// to it: drawn at once, after a smaller size bounded it, or after the line's
// pieces did. A size the renderer cannot lay is estimated larger than it
// lays, never asked of it: it would refuse, and a refusal reads as no ink.
TEST(TextInkGauge, EachSizeIsTheRenderersImageOrLargerThanItLays)
{
    struct GaugeCase {
        const char* name;
        std::string line;
        int font_px;
        bool drawn;
    };
    const GaugeCase cases[] = {
        {"a short line", "Shop & <b>", 40, true},
        {"a long line, bounded from a smaller size", std::string(1400, 'W'), 15, true},
        {"a line too long to bound at one pixel, bounded from its pieces", std::string(10000, 'W'), 1, true},
        {"a long line at a size too large to lay", std::string(1400, 'W'), 200, false},
        {"a line too long to lay at one pixel", std::string(40000, 'W'), 1, false},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextInkGauge gauge(c.line, "Sans Bold");
        const std::optional<TextInk> ink = gauge.at(c.font_px);
        ASSERT_TRUE(ink.has_value());
        if (!c.drawn) {
            EXPECT_FALSE(ink->image.has_value());
            EXPECT_GT(ink->size.width, kMaxTextSide);
            continue;
        }
        ASSERT_TRUE(ink->image.has_value());
        std::string markup;
        for (const char ch : c.line)
            markup += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : std::string(1, ch);
        const std::string font = "Sans Bold " + std::to_string(c.font_px) + "px";
        const vips::VImage direct =
            vips::VImage::text(markup.c_str(), vips::VImage::option()->set("font", font.c_str())->set("dpi", 72));
        EXPECT_EQ(ink->size, (PixelSize{direct.width(), direct.height()}));
        ASSERT_EQ(ink->image->width(), direct.width());
        ASSERT_EQ(ink->image->height(), direct.height());
        EXPECT_EQ((*ink->image - direct).abs().max(), 0);
    }
    for (const char* blank : {"", "   ", "\u200b\u200b"}) {
        TextInkGauge gauge(blank, "Sans Bold");
        EXPECT_FALSE(gauge.at(30).has_value()) << "'" << blank << "' has no ink";
    }
}

// The smallest rectangle holding every pixel of `image` (RGB, 8 bits) whose
// red is within `low` to `high`.
PixelRect box_of(const vips::VImage& image, int low, int high)
{
    std::size_t length = 0;
    auto* bytes = static_cast<std::uint8_t*>(image.write_to_memory(&length));
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int red = bytes[(static_cast<std::size_t>(y) * image.width() + x) * 3];
            if (red >= low && red <= high) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
    }
    g_free(bytes);
    return {left, top, right - left + 1, bottom - top + 1};
}

// A shrunk text takes the outline of the size it is drawn at, not of the
// size asked for: thin beside its letters.
TEST(TextMark, AShrunkTextKeepsAThinOutline)
{
    JobParams params;
    params.total_w = 1000;
    params.total_h = 1000;
    params.layout = Layout{1, 2};
    params.text_mark.text = "Summer Sale Shop";
    params.text_mark.size = 100;
    params.text_mark.place = MarkPlace::center;
    params.text_mark.opacity = 100;
    const GridSpec look = make_grid_spec(params);
    const vips::VImage grey = vips::VImage::black(1000, 1000, vips::VImage::option()->set("bands", 3)) + 128;
    const vips::VImage marked =
        draw_text_mark(grey.cast(VIPS_FORMAT_UCHAR).copy_memory(), params.text_mark.text, look.text).copy_memory();
    const PixelRect letters = box_of(marked, 200, 255);  // white, the outline black on the grey
    const PixelRect ink = box_of(marked, 0, 88);
    ASSERT_GT(letters.width, 500) << "drawn as wide as it fits";
    const int thickness = letters.x - ink.x;
    EXPECT_GE(thickness, 1);
    EXPECT_LE(thickness, std::max(2, letters.height / 10)) << "letters " << letters.height << " px high";
    EXPECT_LE(ink.height, letters.height + 2 * std::max(2, letters.height / 10)) << "no slab around the letters";
}

// The outline's dilation gives, at every radius, what the largest pixel of
// each square around a pixel is, counted one by one.
TEST(Dilation, EachPixelIsTheLargestOfItsSquare)
{
    GreyPlane plane{37, 23, {}};
    std::mt19937 engine(5);
    plane.values.resize(37 * 23);
    for (std::uint8_t& value : plane.values)
        value = engine() % 9 == 0 ? static_cast<std::uint8_t>(engine() % 256) : 0;
    for (const int radius : {1, 2, 5, 11, 30}) {
        SCOPED_TRACE(radius);
        const GreyPlane got = dilated(plane, radius);
        ASSERT_EQ(got.width, plane.width);
        ASSERT_EQ(got.height, plane.height);
        int wrong = 0;
        for (int y = 0; y < plane.height; ++y) {
            for (int x = 0; x < plane.width; ++x) {
                std::uint8_t most = 0;
                for (int v = std::max(0, y - radius); v <= std::min(plane.height - 1, y + radius); ++v)
                    for (int u = std::max(0, x - radius); u <= std::min(plane.width - 1, x + radius); ++u)
                        most = std::max(most, plane.values[static_cast<std::size_t>(v) * plane.width + u]);
                wrong += got.values[static_cast<std::size_t>(y) * plane.width + x] != most;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
