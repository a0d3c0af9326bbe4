/*
 * Lays small marks over a plain grey grid with apply_watermark() and reads single pixels of the
 * result. The base has the value 100 in each band, so expected colours follow by hand from the
 * mark's colour and alpha. Each test writes its marks into its own temporary folder, since the
 * function takes a path.
 */
#include <gtest/gtest.h>

#include "engine/grid/watermark.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

vips::VImage gray_grid(int width, int height)
{
    // The constant image takes its size from the black one and its three bands from the list of
    // values. It is then tagged as sRGB and rendered into memory.
    return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
        .new_from_image({100, 100, 100})
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

TEST(ApplyWatermark, BlendsThroughAlphaAndStretchesOverTheWholeGrid)
{
    TempDir dir;
    write_solid_image(dir / "opaque.jpg", 30, 30, {250, 10, 10});
    write_rgba_png(dir / "clear.png", 30, 30, {250, 10, 10}, 0);
    write_rgba_png(dir / "half.png", 30, 30, {200, 0, 0}, 128);
    const vips::VImage base = gray_grid(60, 120);

    struct Case {
        const char* file;
        std::vector<double> expected;
    };
    // Green and blue of the half mark are 0, so only the grid's share remains: 100 * 127/255 is
    // about 49.8, within the tolerance of 1.
    const Case cases[] = {
        {"opaque.jpg", {250, 10, 10}},   // a file without alpha covers the grid
        {"clear.png", {100, 100, 100}},  // fully transparent leaves it unchanged
        {"half.png", {150, 50, 50}},     // 200 * 128/255 + 100 * 127/255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const vips::VImage marked = apply_watermark(base, dir / c.file).copy_memory();
        ASSERT_EQ(marked.width(), 60);
        ASSERT_EQ(marked.height(), 120);
        ASSERT_EQ(marked.bands(), 3);
        // Both outer corners and the middle: a 30x30 mark left unstretched at the top left would
        // miss the last two.
        for (auto [x, y] : {std::pair{0, 0}, {30, 60}, {59, 119}}) {
            const auto pixel = pixel_at(marked, x, y);
            for (int band = 0; band < 3; ++band)
                EXPECT_NEAR(pixel[band], c.expected[band], 1) << x << "," << y;
        }
    }
}

TEST(ApplyWatermark, AStretchedSquareCoversTheTallGridEdgeToEdge)
{
    // A square mark whose left half is opaque: on a 600x1200 grid it must
    // cover x < 300 over the full height, not a 600x600 square.
    TempDir dir;
    // Each half is 10x20, so the two joined side by side make a 20x20 square.
    vips::VImage opaque =
        vips::VImage::black(10, 20, vips::VImage::option()->set("bands", 4)).new_from_image({0, 0, 250, 255});
    vips::VImage clear = opaque.new_from_image({0, 0, 0, 0});
    write_image(dir / "mark.png", opaque.join(clear, VIPS_DIRECTION_HORIZONTAL)
                                      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    const vips::VImage marked = apply_watermark(gray_grid(600, 1200), dir / "mark.png");
    // Row 1150 lies below a 600x600 square, even a centred one. Exact values work because PNG
    // loses nothing and alpha is 0 or 255 here.
    EXPECT_EQ(pixel_at(marked, 100, 1150), (std::vector<double>{0, 0, 250}));
    EXPECT_EQ(pixel_at(marked, 500, 1150), (std::vector<double>{100, 100, 100}));
}

TEST(ApplyWatermark, AWatermarkThatDoesNotDecodeFailsNamingIt)
{
    TempDir dir;
    write_bytes(dir / "broken.png", "not a png");
    try {
        apply_watermark(gray_grid(20, 40), dir / "broken.png");
        // Reached only if nothing was thrown.
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find((dir / "broken.png").string()), std::string::npos) << error.what();
    }
}

}  // namespace
