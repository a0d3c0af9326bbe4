#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/decode/decode.h"
#include "engine/files/paths.h"
#include "engine/grid/cell_placement.h"
#include "engine/grid/compose.h"
#include "engine/library/solid_image.h"
#include "engine/resample/resize.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

const Rgb kThirds[] = {{220, 40, 40}, {40, 200, 60}, {50, 60, 230}};
const Rgb kBackground = {250, 250, 250};

// Three bands of distinct colors, side by side across a wide (or square)
// image and one above the other down a tall one, with a faint ramp inside
// each band: a crop or an offset that is off by a pixel changes the cell.
vips::VImage thirds(int width, int height)
{
    const bool across = width >= height;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int along = across ? x : y;
            const int length = across ? width : height;
            const Rgb& color = kThirds[static_cast<std::size_t>(along * 3 / length)];
            for (const std::uint8_t value : color)
                pixels.push_back(static_cast<std::uint8_t>(value - (along % 16)));
        }
    }
    return vips::VImage(vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, 3,
                                                        VIPS_FORMAT_UCHAR))
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

double max_difference(const vips::VImage& a, const vips::VImage& b)
{
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max();
}

struct FitCase {
    const char* name;
    PixelSize photo;
    PixelSize cell;
    CellFit fit;
    PixelSize scaled;
    PixelRect window;
    int offset_x = 0;
    int offset_y = 0;
};

const FitCase kFitCases[] = {
    {"stretch_keeps_today", {300, 100}, {100, 200}, CellFit::stretch, {100, 200}, {0, 0, 100, 200}},
    {"fill_wide_into_square", {300, 100}, {100, 100}, CellFit::fill, {300, 100}, {100, 0, 100, 100}},
    {"fill_wide_into_tall", {300, 100}, {100, 200}, CellFit::fill, {600, 200}, {250, 0, 100, 200}},
    {"fill_tall_into_wide", {100, 300}, {200, 100}, CellFit::fill, {200, 600}, {0, 250, 200, 100}},
    {"fill_same_shape", {50, 50}, {100, 100}, CellFit::fill, {100, 100}, {0, 0, 100, 100}},
    {"fill_odd_sizes", {301, 99}, {101, 67}, CellFit::fill, {204, 67}, {51, 0, 101, 67}},
    {"fill_tall_into_taller", {90, 200}, {45, 150}, CellFit::fill, {68, 150}, {11, 0, 45, 150}},
    {"fit_wide_into_tall", {300, 100}, {100, 200}, CellFit::fit, {100, 33}, {0, 0, 100, 33}, 0, 83},
    {"fit_tall_into_wide", {100, 300}, {200, 100}, CellFit::fit, {33, 100}, {0, 0, 33, 100}, 83, 0},
    {"fit_same_shape", {50, 50}, {100, 100}, CellFit::fit, {100, 100}, {0, 0, 100, 100}},
    {"fit_odd_sizes", {301, 99}, {101, 67}, CellFit::fit, {101, 33}, {0, 0, 101, 33}, 0, 17},
    {"fit_wide_into_wider", {200, 100}, {150, 50}, CellFit::fit, {100, 50}, {0, 0, 100, 50}, 25, 0},
    {"fit_keeps_a_sliver", {1000, 10}, {10, 10}, CellFit::fit, {10, 1}, {0, 0, 10, 1}, 0, 4},
    {"fill_smart_covers_whole", {300, 100}, {100, 200}, CellFit::fill_smart, {600, 200}, {0, 0, 600, 200}},
};

class CellFitCase : public ::testing::TestWithParam<FitCase> {};

TEST_P(CellFitCase, PlacesThePhotoAndTheCellHoldsExactlyThatPart)
{
    const FitCase& c = GetParam();
    const CellPlacement placement = place_photo(c.photo, c.cell, c.fit);
    EXPECT_EQ(placement.scaled, c.scaled);
    EXPECT_EQ(placement.window, c.window);
    EXPECT_EQ(placement.offset_x, c.offset_x);
    EXPECT_EQ(placement.offset_y, c.offset_y);
    if (c.fit == CellFit::fill_smart)
        return;  // its cut depends on the picture: FillSmart below

    // The cell of a lossless source is the photo scaled whole, cut to the
    // window and placed at the offset on the background: nothing else.
    TempDir dir;
    const vips::VImage photo = thirds(c.photo.width, c.photo.height);
    write_image(dir / "photo.png", photo);
    const vips::VImage grid = compose_grid({dir / "photo.png"}, grid_spec(2, c.cell.width, 2 * c.cell.height, 0, "#fafafa", c.fit))
                                  .copy_memory();
    const vips::VImage part = resize_exact(photo, c.scaled.width, c.scaled.height)
                                  .extract_area(c.window.x, c.window.y, c.window.width, c.window.height);
    const vips::VImage expected =
        solid_image(c.cell.width, c.cell.height, kBackground).insert(part, c.offset_x, c.offset_y);
    EXPECT_EQ(max_difference(grid.extract_area(0, 0, c.cell.width, c.cell.height), expected), 0);
    // The second cell is missing: the rest of the canvas is background.
    EXPECT_EQ(pixel_at(grid, c.cell.width / 2, c.cell.height + c.cell.height / 2), (std::vector<double>{250, 250, 250}));
}

INSTANTIATE_TEST_SUITE_P(Table, CellFitCase, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellFit, FillShowsTheMiddleAndFitShowsAllOnTheBackground)
{
    // The same wide photo in a tall cell: fill shows only the middle band,
    // fit shows all three bands in a strip with background above and below.
    TempDir dir;
    write_image(dir / "wide.png", thirds(300, 90));
    const auto cell_color = [&](CellFit fit, int x, int y) {
        return pixel_at(compose_grid({dir / "wide.png"}, grid_spec(2, 100, 400, 0, "#fafafa", fit)), x, y);
    };
    for (int x : {1, 50, 98})
        EXPECT_NEAR(cell_color(CellFit::fill, x, 100)[1], 200, 16) << x;
    EXPECT_EQ(cell_color(CellFit::fit, 50, 10), (std::vector<double>{250, 250, 250}));
    EXPECT_EQ(cell_color(CellFit::fit, 50, 190), (std::vector<double>{250, 250, 250}));
    EXPECT_NEAR(cell_color(CellFit::fit, 10, 100)[0], 220, 16);
    EXPECT_NEAR(cell_color(CellFit::fit, 90, 100)[2], 230, 16);
}

TEST(CellFit, FitCellsOverlapWithTheirBackgroundLikeAnyCell)
{
    // Gap -10: 600 x 605 cells, the second from y = 595. The first holds a
    // tall photo down its whole height; the second a wide one whose
    // background bar (y = 595 to 796) covers the bottom of the first cell.
    TempDir dir;
    write_image(dir / "tall.png", thirds(100, 300));
    write_image(dir / "wide.png", thirds(300, 100));
    const vips::VImage grid =
        compose_grid({dir / "tall.png", dir / "wide.png"}, grid_spec(2, 600, 1200, -10, "#fafafa", CellFit::fit));
    EXPECT_NEAR(pixel_at(grid, 300, 590)[2], 230, 16);                          // first photo's bottom third
    EXPECT_EQ(pixel_at(grid, 300, 600), (std::vector<double>{250, 250, 250}));  // second cell's bar over it
    EXPECT_NEAR(pixel_at(grid, 300, 900)[1], 200, 16);                          // second photo's middle third
}

TEST(CellFit, FillOnAJpegDecodesOnlyTheWindowYetGivesTheSameCell)
{
    // A JPEG in a fill cell is decoded only where the window is (columns of
    // a wide photo, rows of a tall one): the cell must still be the whole
    // decoded photo scaled to cover and cut, and a file cut short must still
    // fail though the missing rows are not shown.
    TempDir dir;
    struct Case {
        const char* name;
        PixelSize photo;
        PixelSize cell;
        bool camera_like = false;  // chroma at half resolution, progressive
    };
    const Case cases[] = {
        {"wide", {640, 480}, {100, 300}},
        {"tall", {480, 640}, {300, 100}},
        {"wide camera-like", {650, 470}, {90, 310}, true},
        {"tall camera-like", {470, 650}, {310, 90}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".jpg");
        photo_like(c.photo.width, c.photo.height, 4)
            .jpegsave(path_text(file).c_str(), vips::VImage::option()
                                        ->set("Q", 90)
                                        ->set("interlace", c.camera_like)
                                        ->set("subsample_mode", c.camera_like ? VIPS_FOREIGN_SUBSAMPLE_ON
                                                                              : VIPS_FOREIGN_SUBSAMPLE_OFF));
        const vips::VImage cell = compose_grid({file}, grid_spec(2, c.cell.width, 2 * c.cell.height, 0, "black", CellFit::fill))
                                      .extract_area(0, 0, c.cell.width, c.cell.height);
        const CellPlacement placement = place_photo(c.photo, c.cell, CellFit::fill);
        const vips::VImage expected =
            resize_exact(vips::VImage::new_from_file(path_text(file).c_str()), placement.scaled.width, placement.scaled.height)
                .extract_area(placement.window.x, placement.window.y, c.cell.width, c.cell.height);
        EXPECT_EQ(max_difference(cell, expected), 0);

        const std::string bytes = read_bytes(file);
        write_bytes(file, bytes.substr(0, bytes.size() * 9 / 10));
        EXPECT_THROW(compose_grid({file}, grid_spec(2, c.cell.width, 2 * c.cell.height, 0, "black", CellFit::fill)),
                     UnreadableImage);
    }
}

TEST(CellFit, FillSmartKeepsTheDetailedPartAndGivesTheSameCellEveryTime)
{
    // A flat grey photo with a busy patch near one end: the centre cut of
    // fill shows only grey, the smart cut must show the patch, whether the
    // photo is looked at whole or, far longer than the cell, squashed.
    struct Case {
        const char* name;
        PixelSize photo;
        int patch_x, patch_y;
    };
    const Case cases[] = {
        {"wide, looked at whole", {400, 100}, 310, 15},
        {"far wider than the cell", {3000, 100}, 2890, 15},
        {"far taller than the cell", {100, 3000}, 15, 2100},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".png");
        const vips::VImage flat = solid_image(c.photo.width, c.photo.height, {128, 128, 128});
        write_image(file, flat.insert(photo_like(70, 70, 3), c.patch_x, c.patch_y));
        const auto cell = [&](CellFit fit) {
            return compose_grid({file}, grid_spec(2, 100, 200, 0, "black", fit)).extract_area(0, 0, 100, 100);
        };
        EXPECT_LT(cell(CellFit::fill).deviate(), 1.0);
        const vips::VImage smart = cell(CellFit::fill_smart).copy_memory();
        EXPECT_GT(smart.extract_area(20, 20, 60, 60).deviate(), 20.0);
        EXPECT_EQ(max_difference(smart, cell(CellFit::fill_smart)), 0);
    }
}

}  // namespace
