/*
 * Checks the arithmetic that cuts a canvas into equal cells, and the refusal of settings that
 * leave no usable grid. Standard layouts go straight through layout_for and cell_geometry, while
 * custom layouts and margins start from JobParams and go through make_grid_spec. Two tables of
 * canvases feed parameterized tests, which compare the cell sizes and then rebuild the leftover
 * strips from the cell origins. The refusal table changes a few default settings per case and
 * compares the whole message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/options/option_texts.h"
#include "engine/plan/grid_spec.h"
#include "engine/plan/layout.h"

using namespace quillmere;

namespace {

// One canvas with its expected cells. A cell is the canvas less the gaps between cells, divided by
// their number and rounded down, and the strip is what the division leaves. For 600 pixels, three
// columns and a gap of 40: 600 - 2 * 40 = 520, so cells are 173 wide and 1 pixel is left at the
// right.
struct GeometryCase {
    const char* name;
    int total_w, total_h, per, gap;
    int cell_w, cell_h, strip_right, strip_bottom;
};

// The window's four canvas sizes at its smallest and largest gap, and the edges around them.
const GeometryCase kCases[] = {
    {"600x1200_2_gap0", 600, 1200, 2, 0, 600, 600, 0, 0},
    {"600x1200_4_gap0", 600, 1200, 4, 0, 300, 600, 0, 0},
    {"600x1200_6_gap0", 600, 1200, 6, 0, 200, 600, 0, 0},
    {"600x1200_8_gap0", 600, 1200, 8, 0, 150, 600, 0, 0},
    {"600x1200_2_gap40", 600, 1200, 2, 40, 600, 580, 0, 0},
    {"600x1200_4_gap40", 600, 1200, 4, 40, 280, 580, 0, 0},
    {"600x1200_6_gap40", 600, 1200, 6, 40, 173, 580, 1, 0},
    {"600x1200_8_gap40", 600, 1200, 8, 40, 120, 580, 0, 0},
    {"800x1200_2_gap0", 800, 1200, 2, 0, 800, 600, 0, 0},
    {"800x1200_4_gap0", 800, 1200, 4, 0, 400, 600, 0, 0},
    {"800x1200_6_gap0", 800, 1200, 6, 0, 266, 600, 2, 0},
    {"800x1200_8_gap0", 800, 1200, 8, 0, 200, 600, 0, 0},
    {"800x1200_2_gap40", 800, 1200, 2, 40, 800, 580, 0, 0},
    {"800x1200_4_gap40", 800, 1200, 4, 40, 380, 580, 0, 0},
    {"800x1200_6_gap40", 800, 1200, 6, 40, 240, 580, 0, 0},
    {"800x1200_8_gap40", 800, 1200, 8, 40, 170, 580, 0, 0},
    {"1000x1500_2_gap0", 1000, 1500, 2, 0, 1000, 750, 0, 0},
    {"1000x1500_4_gap0", 1000, 1500, 4, 0, 500, 750, 0, 0},
    {"1000x1500_6_gap0", 1000, 1500, 6, 0, 333, 750, 1, 0},
    {"1000x1500_8_gap0", 1000, 1500, 8, 0, 250, 750, 0, 0},
    {"1000x1500_2_gap40", 1000, 1500, 2, 40, 1000, 730, 0, 0},
    {"1000x1500_4_gap40", 1000, 1500, 4, 40, 480, 730, 0, 0},
    {"1000x1500_6_gap40", 1000, 1500, 6, 40, 306, 730, 2, 0},
    {"1000x1500_8_gap40", 1000, 1500, 8, 40, 220, 730, 0, 0},
    {"1080x1920_2_gap0", 1080, 1920, 2, 0, 1080, 960, 0, 0},
    {"1080x1920_4_gap0", 1080, 1920, 4, 0, 540, 960, 0, 0},
    {"1080x1920_6_gap0", 1080, 1920, 6, 0, 360, 960, 0, 0},
    {"1080x1920_8_gap0", 1080, 1920, 8, 0, 270, 960, 0, 0},
    {"1080x1920_2_gap40", 1080, 1920, 2, 40, 1080, 940, 0, 0},
    {"1080x1920_4_gap40", 1080, 1920, 4, 40, 520, 940, 0, 0},
    {"1080x1920_6_gap40", 1080, 1920, 6, 40, 333, 940, 1, 0},
    {"1080x1920_8_gap40", 1080, 1920, 8, 40, 240, 940, 0, 0},
    {"1080x1920_8_oddgap5", 1080, 1920, 8, 5, 266, 957, 1, 1},
    {"600x1200_2_negativegap", 600, 1200, 2, -10, 600, 605, 0, 0},
    {"600x1200_8_gap198_onepixel", 600, 1200, 8, 198, 1, 501, 2, 0},
    {"600x1200_8_gap199_nopixel", 600, 1200, 8, 199, 0, 500, 3, 1},
    {"20x1200_8_hugegap_floors", 20, 1200, 8, 100, -70, 550, 0, 0},
};

// The empty class just gives TEST_P its parameter type. The plain TEST cases also called Geometry
// do not use it, because the parameterized suite is registered under the name
// CanvasSizes/Geometry.
class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, CellsAndLeftoverStrips)
{
    const GeometryCase& c = GetParam();
    // layout_for gives an empty optional for a count it has no layout for, so a row added to the
    // table must have 2, 4, 6 or 8 images.
    const Layout layout = *layout_for(c.per);
    const CellGeometry g = cell_geometry(layout, c.total_w, c.total_h, c.gap);
    EXPECT_EQ(g.cell_w, c.cell_w);
    EXPECT_EQ(g.cell_h, c.cell_h);
    // Rows whose cells have no width, such as the gap of 199 with 600 - 3 * 199 = 3 pixels for
    // four cells, are compared by cell size alone.
    if (g.cell_w > 0) {
        // The strips are what the last cell of a row and the cells of the
        // bottom row leave of the canvas, where the cells really lie.
        const CellOrigin last_across = g.origin(layout.cols - 1);
        // Cells are numbered along the top row first, so index cols is the first cell of the
        // second row, which is the bottom one in these two-row layouts.
        const CellOrigin bottom_row = g.origin(layout.cols);
        EXPECT_EQ(c.total_w - (last_across.x + g.cell_w), c.strip_right);
        EXPECT_EQ(c.total_h - (bottom_row.y + g.cell_h), c.strip_bottom);
        EXPECT_EQ(g.origin(0).x, 0);
        EXPECT_EQ(g.origin(0).y, 0);
    }
}

// The case name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores and wants no duplicates. That is why a gap of -10 is spelled "negativegap" in the
// table.
INSTANTIATE_TEST_SUITE_P(CanvasSizes, Geometry, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Geometry, LayoutsAreTwoRowsOfHalfTheImages)
{
    EXPECT_EQ(layout_for(2)->cols, 1);
    EXPECT_EQ(layout_for(4)->cols, 2);
    EXPECT_EQ(layout_for(6)->cols, 3);
    EXPECT_EQ(layout_for(8)->cols, 4);
    for (int per : {2, 4, 6, 8})
        EXPECT_EQ(layout_for(per)->rows, 2);
    // Odd counts, zero, a negative count and an even count above 8 must all give an empty
    // optional, not the nearest layout.
    for (int per : {0, 1, 3, 5, 7, 10, -2})
        EXPECT_FALSE(layout_for(per)) << per;
}

TEST(GridSpec, RefusesEveryGridThatCannotBeMadeWithOneMessagePerCause)
{
    struct Case {
        const char* name;
        // Changes the default settings just where the case needs it. The messages show what the
        // rest stays at: a canvas of 600 x 1200 with one column and two rows.
        std::function<void(JobParams&)> arrange;
        std::string message;  // empty: the grid can be made
    };
    // The cases come in pairs around a limit where there is one. With a single column, a margin of
    // 299 leaves 600 - 2 * 299 = 2 pixels and passes, while 300 leaves none and is refused. A
    // hugely negative gap makes cells overlap and grow instead: (1200 + 1000000000) / 2 =
    // 500000600 pixels high, which the pixel limit catches.
    const std::vector<Case> cases = {
        {"images per grid without a layout", [](JobParams& p) { p.images_per_grid = 3; },
         "Images per grid must be 2, 4, 6, or 8."},
        {"color that does not read", [](JobParams& p) { p.bg_color = "notacolor"; },
         "Unknown background color \"notacolor\": use #rgb, #rrggbb or a color name such as white."},
        {"canvas without pixels", [](JobParams& p) { p.total_w = 0; }, "Canvas size 0x1200 has no pixels."},
        {"canvas above the limit", [](JobParams& p) { p.total_w = p.total_h = 20000; },
         "Canvas size 20000x20000 is above the limit of 268402689 pixels."},
        {"gap of 198 leaves cells one pixel wide",
         [](JobParams& p) { p.images_per_grid = 8;
             // Eight images make four columns with three gaps: 600 - 3 * 198 = 6 pixels, which is
             // one for each cell and two left over.
             p.gap = 198; }, ""},
        {"gap of 199 leaves no room across",
         [](JobParams& p) { p.images_per_grid = 8;
             // One pixel more of gap leaves 600 - 3 * 199 = 3 pixels for four cells, which rounds
             // down to none.
             p.gap = 199; },
         "A gap of 199 pixels leaves no room for 4 cells across on a canvas 600 pixels wide."},
        {"canvas too small for two rows, whatever the gap", [](JobParams& p) { p.total_w = p.total_h = 1; },
         "A canvas 1 pixel high has no room for 2 cells down."},
        {"gap that leaves no room down", [](JobParams& p) { p.gap = 1200; },
         "A gap of 1200 pixels leaves no room for 2 cells down on a canvas 1200 pixels high."},
        {"cells of billions of pixels", [](JobParams& p) { p.gap = -1'000'000'000; },
         "Cells of 600 x 500000600 pixels are above the limit of 268402689 pixels: choose a larger gap or a "
         "smaller canvas."},
        {"upscale to nothing", [](JobParams& p) { p.upscale_factor = 0; },
         "Upscale factor 0 makes the grid 0 x 0 pixels, below one pixel."},
        {"upscale past the limit", [](JobParams& p) { p.upscale_factor = 1e300; },
         "Upscale factor 1e+300 makes the grid 6e+302 x 1.2e+303 pixels, above the limit of 268402689 pixels."},
        {"custom layout overrides images per grid", [](JobParams& p) {
             // Three images per grid are refused in the first case. Here the custom layout decides
             // the number of cells, so the same value must not matter.
             p.images_per_grid = 3;
             p.layout = Layout{3, 3}; }, ""},
        {"custom layout of one cell", [](JobParams& p) { p.layout = Layout{1, 1}; },
         "Custom layout 1 x 1 cannot be used: columns and rows go from 1 to 8, and a grid needs at least two "
         "cells."},
        {"custom layout of nine columns", [](JobParams& p) { p.layout = Layout{9, 1}; },
         "Custom layout 9 x 1 cannot be used: columns and rows go from 1 to 8, and a grid needs at least two "
         "cells."},
        {"margin of 299 leaves the single column two pixels wide", [](JobParams& p) { p.margin = 299; }, ""},
        {"margin of 300 leaves no room across", [](JobParams& p) { p.margin = 300; },
         "A margin of 300 pixels leaves no room for 1 cell across on a canvas 600 pixels wide."},
        {"gap that leaves no room within the margins", [](JobParams& p) {
             // Margins of 100 leave 1000 of the 1200 pixels down, and the gap of 999 leaves a
             // single pixel for two rows. With one column there is no gap across, so the complaint
             // is about the height, and it names the height of the whole canvas.
             p.margin = 100;
             p.gap = 999; },
         "A gap of 999 pixels leaves no room for 2 cells down on a canvas 1200 pixels high."},
        {"size limit on PNG files", [](JobParams& p) {
             // A size limit is refused for PNG alone of the formats, as the message says. The next
             // case shows that PNG without a limit passes.
             p.format = OutputFormat::png;
             p.max_kb = 500; },
         "Max file size 500 KB cannot be kept by PNG files, which are lossless: choose jpeg, webp or avif, or no "
         "limit."},
        {"PNG without a limit", [](JobParams& p) { p.format = OutputFormat::png; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobParams params;
        c.arrange(params);
        // The matcher checks the type of the exception as well as its full text, so a changed word
        // in a message fails here.
        if (c.message.empty())
            EXPECT_NO_THROW(make_grid_spec(params));
        else
            EXPECT_THAT([&] { make_grid_spec(params); },
                        ::testing::ThrowsMessage<InvalidOptions>(::testing::StrEq(c.message)));
    }
}

TEST(GridSpec, CarriesTheCellsAndTheSavedSize)
{
    JobParams params;
    params.images_per_grid = 8;
    params.total_w = 1080;
    params.total_h = 1920;
    params.gap = 5;
    params.upscale_factor = 1.5;
    params.bg_color = "white";
    const GridSpec made = make_grid_spec(params);
    // Upscaling changes the saved size and not the cells: cells stay (1080 - 3 * 5) / 4 = 266 by
    // (1920 - 5) / 2 = 957, while the output is 1080 * 1.5 = 1620 by 1920 * 1.5 = 2880.
    EXPECT_EQ(made.cell_size(), (PixelSize{266, 957}));
    EXPECT_EQ(made.images_per_grid(), 8);
    EXPECT_EQ(made.output, (PixelSize{1620, 2880}));
    EXPECT_EQ(made.background, (Rgb{255, 255, 255}));
}

// As in the table above, but with free columns and rows and a margin taken off both sides first.
// For 601 pixels, two columns, a gap of 5 and a margin of 11: 601 - 22 - 5 = 574, so cells are 287
// wide with nothing left over.
struct CustomLayoutCase {
    const char* name;
    int total_w, total_h, cols, rows, gap, margin;
    int cell_w, cell_h, strip_right, strip_bottom;  // strips: between the last cells and the margin
};

const CustomLayoutCase kCustomLayouts[] = {
    {"3x3_square_gap10_margin20", 1080, 1080, 3, 3, 10, 20, 340, 340, 0, 0},
    {"1x3_story", 1080, 1920, 1, 3, 0, 0, 1080, 640, 0, 0},
    {"3x1_odd_canvas_gap4_margin3", 1003, 333, 3, 1, 4, 3, 329, 327, 2, 0},
    {"2x4_odd_canvas_gap5_margin11", 601, 1199, 2, 4, 5, 11, 287, 290, 0, 2},
    {"8x8_gap1", 600, 600, 8, 8, 1, 0, 74, 74, 1, 1},
    {"2x2_largest_margin_one_pixel_cells", 10, 10, 2, 2, 0, 4, 1, 1, 0, 0},
};

class CustomLayoutGeometry : public ::testing::TestWithParam<CustomLayoutCase> {};

TEST_P(CustomLayoutGeometry, CellsStripsAndMarginsOnTheCanvasLessTheMargins)
{
    const CustomLayoutCase& c = GetParam();
    JobParams params;
    params.layout = Layout{c.cols, c.rows};
    params.total_w = c.total_w;
    params.total_h = c.total_h;
    params.gap = c.gap;
    params.margin = c.margin;
    // Going through make_grid_spec also shows that these layouts pass its checks, down to cells of
    // a single pixel.
    const GridSpec made = make_grid_spec(params);
    const CellGeometry& g = made.cells;
    EXPECT_EQ(made.images_per_grid(), c.cols * c.rows);
    EXPECT_EQ(made.cell_size(), (PixelSize{c.cell_w, c.cell_h}));
    EXPECT_EQ(g.origin(0).x, c.margin);
    EXPECT_EQ(g.origin(0).y, c.margin);
    // The last index is the bottom right cell, so its origin depends on each column and row step
    // before it. In the 3 x 3 case it lies at 20 + 2 * (340 + 10) = 720 both ways.
    const CellOrigin last = g.origin(c.cols * c.rows - 1);
    EXPECT_EQ(last.x, c.margin + (c.cols - 1) * (c.cell_w + c.gap));
    EXPECT_EQ(last.y, c.margin + (c.rows - 1) * (c.cell_h + c.gap));
    // The strip lies between the last cell and the margin, so the margin must keep its full width
    // on the far side too.
    EXPECT_EQ(c.total_w - c.margin - (last.x + c.cell_w), c.strip_right);
    EXPECT_EQ(c.total_h - c.margin - (last.y + c.cell_h), c.strip_bottom);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CustomLayoutGeometry, ::testing::ValuesIn(kCustomLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Geometry, OriginsFillTheTopRowFirst)
{
    // 1080x1920, 8 per grid, gap 5: x = 0, 271, 542, 813 and y = 0, 962.
    const CellGeometry g = cell_geometry(*layout_for(8), 1080, 1920, 5);
    // Each step is a cell and a gap, 266 + 5 = 271. The last column ends at 813 + 266 = 1079, one
    // pixel short of the canvas.
    const int xs[] = {0, 271, 542, 813};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g.origin(i).x, xs[i % 4]) << i;
        EXPECT_EQ(g.origin(i).y, i < 4 ? 0 : 962) << i;
    }
}

}  // namespace
