/*
 * Checks how image marks and text marks are laid over finished grids. The first tests build a look
 * with make_grid_spec and draw on a flat grey picture, then measure where the ink lies and which
 * colors it has. Later tests run whole jobs over grey photos and read the saved grids back, so the
 * numbering, the choice of marks and the JPEG encoding take part too. The shared helpers rely on
 * the ground being one even color: what differs from it clearly is taken for the mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "engine/files/paths.h"
#include "engine/grid/text_mark.h"
#include "engine/grid/watermark.h"
#include "engine/options/option_texts.h"
#include "engine/text/placeholders.h"
#include "engine/worker/grid_worker.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Middle grey leaves room both ways, so each mark color used on it differs by well over the ink
// threshold of 40 in at least one band.
constexpr Rgb kGrey = {128, 128, 128};

vips::VImage flat(int width, int height, Rgb color)
{
    // The black image gives the size and new_from_image fills it with one constant color. The cast
    // and the interpretation turn the result into plain 8-bit sRGB, and copy_memory renders it at
    // once.
    return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
        .new_from_image({double(color[0]), double(color[1]), double(color[2])})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// A 40 x 20 opaque mark whose quadrants are red, green (top), blue and yellow (bottom).
void write_quadrant_mark(const std::filesystem::path& path)
{
    // Four different corners make a flipped, turned or cropped mark show up, which a mark of one
    // color would hide.
    const auto quadrant = [](Rgb color) { return flat(20, 10, color); };
    const vips::VImage top = quadrant({255, 0, 0}).join(quadrant({0, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
    const vips::VImage bottom = quadrant({0, 0, 255}).join(quadrant({255, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
    write_image(path, top.join(bottom, VIPS_DIRECTION_VERTICAL));
}

// The smallest rectangle of `area` holding every pixel that differs from `ground`.
std::optional<PixelRect> ink_box(const vips::VImage& image, PixelRect area, Rgb ground)
{
    const vips::VImage part = image.extract_area(area.x, area.y, area.width, area.height).copy_memory();
    std::size_t length = 0;
    // The buffer is allocated by the library and belongs to the caller, which is why it goes back
    // through g_free below.
    auto* bytes = static_cast<unsigned char*>(part.write_to_memory(&length));
    // The box starts inside out, so the first ink pixel sets all four sides. If right is still -1
    // at the end, no pixel was ink.
    int left = area.width, top = area.height, right = -1, bottom = -1;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // Pixels lie row by row with three bytes each, so the image must have exactly three
            // 8-bit bands.
            const unsigned char* pixel = bytes + (static_cast<std::size_t>(y) * area.width + x) * 3;
            // One band that differs by more than 40 is enough. Small differences, such as those
            // JPEG leaves around an edge, do not count as ink.
            bool ink = false;
            for (int band = 0; band < 3; ++band)
                ink = ink || std::abs(pixel[band] - ground[band]) > 40;
            if (ink) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
    }
    g_free(bytes);
    if (right < 0)
        return std::nullopt;
    // The sides found are inclusive, hence the + 1, and they count from the corner of the area,
    // which is added to give a place in the whole image.
    return PixelRect{area.x + left, area.y + top, right - left + 1, bottom - top + 1};
}

void expect_near_box(const std::optional<PixelRect>& got, PixelRect expected)
{
    // A failed ASSERT leaves this helper but not the test that called it. It has to come first,
    // since the lines below read the optional.
    ASSERT_TRUE(got) << "no ink";
    EXPECT_NEAR(got->x, expected.x, 1);
    EXPECT_NEAR(got->y, expected.y, 1);
    // The far edges are compared rather than the sizes, so each edge may be off by one pixel on
    // its own through rounding.
    EXPECT_NEAR(got->x + got->width, expected.x + expected.width, 1);
    EXPECT_NEAR(got->y + got->height, expected.y + expected.height, 1);
}

void expect_color(const vips::VImage& image, int x, int y, Rgb color)
{
    const auto pixel = pixel_at(image, x, y);
    for (int band = 0; band < 3; ++band)
        EXPECT_NEAR(pixel[band], color[band], 2) << "at " << x << "," << y;
}

// The quadrants of a mark at `box`, at their centres, in reading order.
void expect_quadrants(const vips::VImage& image, PixelRect box)
{
    // A quarter and three quarters of the way across and down are the middles of the quadrants,
    // far from their blurred borders. For a box of 50 x 25 at 6, 6 these are x = 18 and 43, y = 12
    // and 24.
    const int left = box.x + box.width / 4, right = box.x + box.width * 3 / 4;
    const int top = box.y + box.height / 4, bottom = box.y + box.height * 3 / 4;
    expect_color(image, left, top, {255, 0, 0});
    expect_color(image, right, top, {0, 255, 0});
    expect_color(image, left, bottom, {0, 0, 255});
    expect_color(image, right, bottom, {255, 255, 0});
}

GridSpec marked_grid_look(int per, int width, int height, int gap, ImageMarkStyle mark, TextMarkStyle text = {})
{
    // The look comes from the same make_grid_spec a job uses, so percentages become pixels there
    // and not in the tests.
    JobParams params;
    params.images_per_grid = per;
    params.total_w = width;
    params.total_h = height;
    params.gap = gap;
    params.mark = mark;
    params.text_mark = std::move(text);
    return make_grid_spec(params);
}

TEST(ImageMarkPlaces, EachPlaceLaysTheWholeMarkWhereItBelongsTheRightWayRound)
{
    TempDir dir;
    write_quadrant_mark(dir / "mark.png");
    struct Case {
        const char* name;
        MarkPlace place;
        int size, margin;
        PixelRect box;  // on a 200 x 400 grid: a 2:1 mark, the margin from the shorter side
    };
    // A size of 25 makes the mark 25% of the 200 pixels across, 50 x 25, and a margin of 3 is 3%
    // of 200, 6 pixels. At the bottom right that gives x = 200 - 6 - 50 = 144 and y = 400 - 6 - 25
    // = 369. In the last case a width of 100% has to shrink to 200 - 2 * 20 = 160 to stay within
    // its margins.
    const Case cases[] = {
        {"full", MarkPlace::full, 25, 3, {0, 0, 200, 400}},
        {"fit", MarkPlace::fit, 25, 3, {0, 150, 200, 100}},
        {"top-left", MarkPlace::top_left, 25, 3, {6, 6, 50, 25}},
        {"top", MarkPlace::top, 25, 3, {75, 6, 50, 25}},
        {"top-right", MarkPlace::top_right, 25, 3, {144, 6, 50, 25}},
        {"left", MarkPlace::left, 25, 3, {6, 187, 50, 25}},
        {"center", MarkPlace::center, 25, 3, {75, 187, 50, 25}},
        {"right", MarkPlace::right, 25, 3, {144, 187, 50, 25}},
        {"bottom-left", MarkPlace::bottom_left, 25, 3, {6, 369, 50, 25}},
        {"bottom", MarkPlace::bottom, 25, 3, {75, 369, 50, 25}},
        {"bottom-right", MarkPlace::bottom_right, 25, 3, {144, 369, 50, 25}},
        {"top-left, larger and farther in", MarkPlace::top_left, 50, 10, {20, 20, 100, 50}},
        {"bottom-right, larger and farther in", MarkPlace::bottom_right, 50, 10, {80, 330, 100, 50}},
        {"full width held inside the margins", MarkPlace::top, 100, 10, {20, 20, 160, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridSpec look = marked_grid_look(2, 200, 400, 0, {c.place, c.size, c.margin, 100, MarkOn::grid});
        // The flat picture must have the size the look was made for, because the places in
        // look.mark are pixels of that canvas.
        const vips::VImage marked = apply_watermark(flat(200, 400, kGrey), dir / "mark.png", {}, nullptr, look.mark);
        expect_near_box(ink_box(marked, {0, 0, 200, 400}, kGrey), c.box);
        expect_quadrants(marked, c.box);
    }
}

TEST(ImageMarkPlaces, ATilePatternIsCentredAndSpacedByTheMargin)
{
    TempDir dir;
    write_quadrant_mark(dir / "mark.png");
    // 50 x 25 copies 6 apart: 3 across (162 wide) and 12 down (366 high), centred.
    const GridSpec look = marked_grid_look(2, 200, 400, 0, {MarkPlace::tile, 25, 3, 100, MarkOn::grid});
    const vips::VImage marked = apply_watermark(flat(200, 400, kGrey), dir / "mark.png", {}, nullptr, look.mark);
    // The ink box spans the whole pattern: 3 * 50 + 2 * 6 = 162 leaves 19 pixels at each side, and
    // 12 * 25 + 11 * 6 = 366 leaves 17 above and below. A thirteenth row would need 397 pixels,
    // which the canvas has but the 388 within the margins do not.
    expect_near_box(ink_box(marked, {0, 0, 200, 400}, kGrey), {19, 17, 162, 366});
    expect_quadrants(marked, {19, 17, 50, 25});
    // The last copy lies two steps of 56 across and eleven steps of 31 down from the first: 19 +
    // 112 = 131 and 17 + 341 = 358.
    expect_quadrants(marked, {131, 358, 50, 25});
    // The first copy ends at x = 68 and the second starts at 75, so 72 lies between them. In the
    // same way y = 45 lies between the rows that end at 41 and start at 48.
    expect_color(marked, 72, 30, kGrey);  // between the first two copies of a row
    expect_color(marked, 40, 45, kGrey);  // between the first two rows
}

TEST(ImageMarkPlaces, OnCellsEveryCellTakesTheMarkPlacedWithinItAndTheGapStaysClear)
{
    TempDir dir;
    write_quadrant_mark(dir / "mark.png");
    // Four cells of 100 x 200 with a gap of 10.
    struct Case {
        const char* name;
        ImageMarkStyle style;
        PixelRect box;  // within a cell
    };
    // Sizes and margins are now percentages of the cell. For the bottom right, 25% of 100 is 25
    // wide and 12.5 high, rounded to 13, and a margin of 3 puts it at 100 - 3 - 25 = 72 and 200 -
    // 3 - 13 = 184.
    const Case cases[] = {
        {"bottom-right", {MarkPlace::bottom_right, 25, 3, 100, MarkOn::cells}, {72, 184, 25, 13}},
        {"top-left, larger", {MarkPlace::top_left, 60, 5, 100, MarkOn::cells}, {5, 5, 60, 30}},
        {"fit", {MarkPlace::fit, 25, 3, 100, MarkOn::cells}, {0, 75, 100, 50}},
        {"tile", {MarkPlace::tile, 40, 0, 100, MarkOn::cells}, {10, 0, 80, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridSpec look = marked_grid_look(4, 210, 410, 10, c.style);
        const vips::VImage marked = apply_watermark(flat(210, 410, kGrey), dir / "mark.png", {}, nullptr, look.mark);
        for (int cell = 0; cell < 4; ++cell) {
            SCOPED_TRACE(cell);
            const CellOrigin origin = look.cells.origin(cell);
            const PixelRect box{origin.x + c.box.x, origin.y + c.box.y, c.box.width, c.box.height};
            expect_near_box(ink_box(marked, {origin.x, origin.y, 100, 200}, kGrey), box);
            // For a tile pattern the box holds many copies, so its quarters are not the quadrants
            // of one mark.
            if (c.style.place != MarkPlace::tile)
                expect_quadrants(marked, box);
        }
        // Checking the cells alone would miss ink that spills over, since ink_box looks no further
        // than the area it is given.
        EXPECT_FALSE(ink_box(marked, {100, 0, 10, 410}, kGrey)) << "the gap between columns";
        EXPECT_FALSE(ink_box(marked, {0, 200, 210, 10}, kGrey)) << "the gap between rows";
    }
}

TEST(ImageMarkPlaces, OpacityMultipliesTheMarksOwnAlpha)
{
    TempDir dir;
    write_rgba_png(dir / "half.png", 30, 30, {200, 0, 0}, 128);
    struct Case {
        int opacity;
        std::vector<double> expected;  // 200 * a + 100 * (1 - a), a = 128/255 * opacity
    };
    // At an opacity of 50 the mark's alpha is 128 / 255 * 0.5 = 0.25, so red becomes 200 * 0.25 +
    // 100 * 0.75 = 125 and the other two bands 100 * 0.75 = 75.
    const Case cases[] = {{0, {100, 100, 100}}, {50, {125, 75, 75}}, {100, {150, 50, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        const GridSpec look = marked_grid_look(2, 60, 120, 0, {MarkPlace::full, 25, 3, c.opacity, MarkOn::grid});
        const vips::VImage marked =
            apply_watermark(flat(60, 120, {100, 100, 100}), dir / "half.png", {}, nullptr, look.mark);
        const auto pixel = pixel_at(marked, 30, 60);
        for (int band = 0; band < 3; ++band)
            EXPECT_NEAR(pixel[band], c.expected[band], 1);
    }
}

TEST(ImageMarkPlaces, OpacityZeroReadsNoMarkAndLeavesTheGridAsItIs)
{
    const GridSpec look = marked_grid_look(2, 60, 120, 0, {MarkPlace::center, 25, 3, 0, MarkOn::grid});
    const vips::VImage grid = flat(60, 120, kGrey);
    // No mark exists at this path, so an attempt to read it would fail the test before the check
    // below.
    const vips::VImage marked = apply_watermark(grid, "/no/such/mark.png", {}, nullptr, look.mark);
    EXPECT_FALSE(ink_box(marked, {0, 0, 60, 120}, kGrey));
}

TEST(Placeholders, FillTheNumberFolderAndPrefixAndRefuseAnythingElse)
{
    const PlaceholderValues values{"007", "Cats {number}", "Summer Sale"};
    // Filling happens in one pass: the "{number}" that comes in with the folder's name stays as it
    // is, and doubled braces turn into single ones.
    EXPECT_EQ(fill_placeholders("#{number} {folder} by {prefix} {{x}}", values),
              "#007 Cats {number} by Summer Sale {x}");
    EXPECT_EQ(fill_placeholders("", values), "");
    EXPECT_EQ(fill_placeholders("{{number}}", values), "{number}");
    // Names are matched by case, and an empty name, an unclosed brace and a lone closing brace are
    // refused. The last text is a literal brace around the unknown name x.
    for (const char* bad : {"{Number}", "{}", "{number", "shop }", "{{{x}}}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(fill_placeholders(bad, values), std::invalid_argument);
    }
}

// A job of solid grey photos whose grids differ only by their marks.
class MarkedJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Eight equal photos make it irrelevant which photo lands in which cell, so grids can
        // differ by nothing but their marks.
        for (int i = 0; i < 8; ++i)
            write_solid_image(dir / "shoot" / ("p" + std::to_string(i) + ".png"), 8, 8, kGrey);
        params.input_path = (dir / "shoot").string();
        params.output_path = (dir / "out").string();
        params.total_w = 200;
        params.total_h = 400;
        // A fixed seed makes two runs of one job comparable.
        params.seed = 7;
    }

    std::filesystem::path grid(int number) const
    {
        // Grids are saved under the name of the input folder. The number is not padded here, so a
        // test that sets number_digits has to build its own paths.
        return dir / "out" / "shoot" / (std::to_string(number) + ".jpg");
    }

    TempDir dir;
    JobParams params;
};

TEST_F(MarkedJob, OnCellsEveryCellOfAGridCarriesItsOwnMarkAndNoTwoGridsShareOne)
{
    const Rgb colors[] = {{250, 20, 20}, {20, 250, 20}, {20, 20, 250}, {250, 250, 20}};
    for (int i = 0; i < 4; ++i)
        write_solid_image(dir / "marks" / ("m" + std::to_string(i) + ".png"), 10, 10, colors[i]);
    params.watermark_path = (dir / "marks").string();
    params.images_per_grid = 4;
    // The gap makes the cells (200 - 10) / 2 = 95 by (400 - 10) / 2 = 195.
    params.gap = 10;
    params.mark = {MarkPlace::center, 50, 3, 100, MarkOn::cells};
    const std::vector<std::string> lines = run_job_lines(params);
    ASSERT_EQ(lines.back(), "done: 2/2");
    const GridSpec look = make_grid_spec(params);
    std::set<std::vector<double>> grid_marks;
    for (int number = 1; number <= 2; ++number) {
        std::vector<std::vector<double>> cell_marks;
        for (int cell = 0; cell < 4; ++cell) {
            const CellOrigin origin = look.cells.origin(cell);
            // This is the middle of a 95 x 195 cell and so well inside a centered mark of half its
            // width, while the point 5, 5 checked below lies outside it.
            std::vector<double> pixel = pixel_at(grid(number), origin.x + 47, origin.y + 97);
            // Each band is pulled to 250 or 20, so that small JPEG errors do not make equal marks
            // count as different in the sets below.
            for (double& value : pixel)
                value = value > 128 ? 250 : 20;  // JPEG's tolerance, within the marks' colors
            cell_marks.push_back(pixel);
            EXPECT_NEAR(pixel_at(grid(number), origin.x + 5, origin.y + 5)[0], 128, 3) << "the cell around the mark";
        }
        // One distinct value means that the four cells of a grid share its mark. The set outside
        // the loop then shows that the two grids took different ones.
        EXPECT_EQ(std::set(cell_marks.begin(), cell_marks.end()).size(), 1u) << "grid " << number;
        grid_marks.insert(cell_marks.front());
    }
    EXPECT_EQ(grid_marks.size(), 2u) << "each grid its own mark";
}

TEST_F(MarkedJob, TheDefaultsGiveTheGridsOfAJobWithoutTheMarkOptions)
{
    write_solid_image(dir / "marks" / "m0.png", 30, 50, {250, 20, 20});
    write_rgba_png(dir / "marks" / "m1.png", 30, 50, {20, 20, 250}, 100);
    params.watermark_path = (dir / "marks").string();
    params.upscale_factor = 1.5;
    // There are two marks and no two grids share one, so the job ends at two grids, though the
    // same photos without marks give four.
    ASSERT_EQ(run_job_lines(params).back(), "done: 2/2");
    // The second job saves under the same paths, so these bytes must be read before it runs.
    const std::string first = read_bytes(grid(1)), second = read_bytes(grid(2));

    OptionTexts spelled_out;
    spelled_out[Option::input] = params.input_path;
    spelled_out[Option::output] = params.output_path;
    spelled_out[Option::watermark] = params.watermark_path;
    spelled_out[Option::size] = "200x400";
    spelled_out[Option::upscale] = "1.5";
    JobParams with_defaults = collect_job_params(spelled_out, JobMode::run);
    // The texts carry no seed, and without the same one the second job could draw photos and marks
    // in another order.
    with_defaults.seed = params.seed;
    EXPECT_EQ(with_defaults.mark.place, MarkPlace::full);
    EXPECT_EQ(with_defaults.mark.opacity, 100);
    EXPECT_TRUE(with_defaults.text_mark.text.empty());
    ASSERT_EQ(run_job_lines(with_defaults).back(), "done: 2/2");
    EXPECT_TRUE(read_bytes(grid(1)) == first && read_bytes(grid(2)) == second) << "the same bytes";
}

TEST_F(MarkedJob, TextTakesItsGridsNumberAndFolderAndStaysInItsAnchoredBox)
{
    params.number_digits = 3;
    params.text_mark.text = "#{number} {folder} {{ok}}";
    params.text_mark.place = MarkPlace::bottom_right;
    params.text_mark.size = 8;
    params.text_mark.opacity = 100;
    ASSERT_EQ(run_job_lines(params).back(), "done: 4/4");
    const GridSpec look = make_grid_spec(params);
    // The percentages are taken of the 200 pixels across: 8% is a text height of 16, and the
    // margin left at its default comes to 6.
    ASSERT_EQ(look.text.height, 16);
    ASSERT_EQ(look.text.margin, 6);
    const std::filesystem::path first = dir / "out/shoot/001.jpg", second = dir / "out/shoot/002.jpg";
    const auto box = ink_box(vips::VImage::new_from_file(path_text(first).c_str()), {0, 0, 200, 400}, kGrey);
    ASSERT_TRUE(box);
    // At the bottom right, the margin from the edges; its outline is part of its ink.
    EXPECT_LE(box->x + box->width, 200 - 6);
    EXPECT_LE(box->y + box->height, 400 - 6);
    // The ink may end up to 8 pixels above the margin, as the drawn glyphs need not fill the line
    // to its foot. Its top may lie at most three text heights up, at 400 - 6 - 48 = 346.
    EXPECT_GE(box->y + box->height, 400 - 6 - 8);
    EXPECT_GE(box->y, 400 - 6 - 3 * 16);
    EXPECT_GT(box->x, 0);
    EXPECT_NE(read_bytes(first), read_bytes(second)) << "grid numbers give different ink";
}

TEST(TextMark, AGridThatTakesTheNumberOfASkippedOneShowsTheNumberItIsSavedUnder)
{
    // Folder a's only grid is skipped, so folder b's grid is saved as 1, and
    // must look exactly as it does in a job that never had folder a.
    TempDir dir;
    for (const char* tree : {"with_a", "without_a"}) {
        write_solid_image(dir / tree / "b" / "p0.png", 8, 8, kGrey);
        write_solid_image(dir / tree / "b" / "p1.png", 8, 8, kGrey);
    }
    // Folder a has one readable photo and one that is not a picture, so it cannot fill a grid of
    // two.
    write_solid_image(dir / "with_a" / "a" / "p0.png", 8, 8, kGrey);
    write_bytes(dir / "with_a" / "a" / "p1.png", "not a png");
    std::vector<std::string> saved;
    for (const char* tree : {"with_a", "without_a"}) {
        JobParams params;
        params.input_path = (dir / tree).string();
        params.output_path = (dir / "out" / tree).string();
        params.skip_unreadable = true;
        params.text_mark.text = "#{number}";
        params.text_mark.size = 20;
        run_job_lines(params);
        // The tree's name appears twice: once in the output path set above and once as the input
        // folder's name, which the job adds itself.
        saved.push_back(read_bytes(dir / "out" / tree / tree / "b" / "1.jpg"));
    }
    // Had the text been drawn with the number first planned for the grid, it would read #2 in the
    // tree with folder a, and the bytes would differ.
    EXPECT_TRUE(saved[0] == saved[1]) << "the text of the number saved under";
}

TEST(TextMark, LongRightToLeftAndCombiningTextsFitInsideWhatTheyCover)
{
    struct Case {
        const char* name;
        std::string text;
        MarkOn on;
    };
    const Case cases[] = {
        {"far too long", std::string(200, 'W'), MarkOn::grid},
        {"far too long for a cell", std::string(80, 'W'), MarkOn::cells},
        {"Arabic", "متجر الصور", MarkOn::grid},
        {"Hebrew with markup characters", "חנות <b> & </b>", MarkOn::grid},
        {"combining marks", "Cafe\u0301 n\u0303 a\u0308\u0301", MarkOn::cells},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextMarkStyle style;
        style.text = c.text;
        style.place = MarkPlace::top_left;
        style.size = 10;
        // The mark style is passed for its last value, which says whether the grid or each cell is
        // covered. The text's areas follow it: one for the whole grid or one for each of the four
        // cells.
        const GridSpec look = marked_grid_look(4, 210, 410, 10, {MarkPlace::full, 25, 3, 100, c.on}, style);
        // The text goes in as it stands, without placeholders being filled, so characters such as
        // < and & reach the drawing unchanged.
        const vips::VImage marked = draw_text_mark(flat(210, 410, kGrey), c.text, look.text).copy_memory();
        for (const PixelRect& area : look.text.areas) {
            const auto ink = ink_box(marked, area, kGrey);
            // ASSERT stops the test here, as the checks below read the box.
            ASSERT_TRUE(ink) << "some ink in every area";
            EXPECT_GE(ink->x, area.x + look.text.margin);
            EXPECT_GE(ink->y, area.y + look.text.margin);
            // The right edge is what a text of 200 letters would cross if it were not made to fit.
            EXPECT_LE(ink->x + ink->width, area.x + area.width - look.text.margin);
        }
        // The texts are anchored at the top left, so even those in the lower cells, which start at
        // y = 210, must end well above the last 20 rows.
        EXPECT_FALSE(ink_box(marked, {0, 390, 210, 20}, kGrey)) << "nothing at the foot of the grid";
    }
}

}  // namespace
