#include <gtest/gtest.h>

#include "engine/decode/decode.h"
#include "engine/decode/decode_scale.h"
#include "engine/grid/compose.h"
#include "engine/resample/lanczos.h"
#include "engine/resample/ordered_reduction.h"
#include "engine/resample/resize.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

vips::VImage one_row(const std::vector<double>& values)
{
    std::vector<std::uint8_t> bytes(values.begin(), values.end());
    return vips::VImage(vips_image_new_from_memory_copy(bytes.data(), bytes.size(), static_cast<int>(bytes.size()), 1,
                                                        1, VIPS_FORMAT_UCHAR));
}

std::vector<int> row_values(const vips::VImage& image)
{
    std::vector<int> values;
    for (int x = 0; x < image.width(); ++x)
        values.push_back(static_cast<int>(pixel_at(image, x, 0)[0]));
    return values;
}

TEST(Lanczos3, TapsFollowTheKernelWithEdgeTapsDropped)
{
    // 4 -> 8 samples: output 0 is centred on input -0.25, so taps -3..-1
    // fall off the edge and the other three are normalised; the window of a
    // four-sample input is the whole input.
    const ResampleTaps taps = lanczos3_taps(4, 8);
    ASSERT_EQ(taps.count, 4);
    const std::vector<std::vector<float>> expected = {
        {1.13065f, -0.168786f, 0.038136f, 0.0f},        // x = 0
        {-0.138466f, 0.927545f, 0.281567f, -0.070646f},  // x = 3
        {0.0f, 0.038136f, -0.168786f, 1.13065f},        // x = 7
    };
    const int xs[] = {0, 3, 7};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(xs[row]);
        EXPECT_EQ(taps.first[xs[row]], 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(taps.weights[xs[row] * 4 + k], expected[row][k], 1e-5);
    }
    // A longer input reads six samples, shifted inside the image at the edges.
    const ResampleTaps wide = lanczos3_taps(10, 20);
    EXPECT_EQ(wide.count, 6);
    EXPECT_EQ(wide.first[0], 0);
    EXPECT_EQ(wide.first[10], 2);   // centre 4.75: inputs 2 ... 7
    EXPECT_EQ(wide.first[19], 4);   // centre 9.25: inputs 7 ... 12, shifted to 4 ... 9
    EXPECT_EQ(wide.weights[19 * 6 + 0], 0.0f);
    // Reducing tenfold stretches the kernel to 30 inputs either side.
    const ResampleTaps narrow = lanczos3_taps(100, 10);
    EXPECT_EQ(narrow.count, 60);
    EXPECT_EQ(narrow.first[5], 25);  // centre 54.5: inputs 25 ... 84
    EXPECT_NEAR(narrow.weights[5 * 60 + 29], lanczos3(-0.05) / 10.0, 2e-3);
}

TEST(Lanczos3, ResamplesAnImpulseAndAStepWithTheKernelsRinging)
{
    // Reference values from the Lanczos3 formula with centres at
    // (x + 0.5) * in / out - 0.5 (the kernel stretched by in / out when
    // reducing), rounded and clipped to 0..255.
    EXPECT_EQ(row_values(lanczos3_resample(one_row({0, 0, 0, 255, 0, 0, 0, 0}), Axis::horizontal, 16)),
              (std::vector<int>{0, 2, 7, 0, 0, 69, 228, 228, 69, 0, 0, 8, 2, 0, 0, 0}));
    EXPECT_EQ(row_values(lanczos3_resample(one_row({0, 0, 0, 0, 200, 200, 200, 200}), Axis::horizontal, 20)),
              (std::vector<int>{0, 0, 0, 0, 2, 6, 0, 0, 0, 53, 147, 211, 222, 205, 194, 198, 200, 200, 200, 200}));
    EXPECT_EQ(row_values(lanczos3_resample(one_row({0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0}), Axis::horizontal, 4)),
              (std::vector<int>{0, 32, 68, 0}));
    EXPECT_EQ(row_values(lanczos3_resample(one_row({0, 0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 200}),
                                           Axis::horizontal, 5)),
              (std::vector<int>{4, 0, 100, 215, 196}));
    // The vertical pass computes the same numbers down a column.
    const auto down = [](const std::vector<double>& values, int out_size) {
        return row_values(lanczos3_resample(one_row(values).rot90(), Axis::vertical, out_size).rot270());
    };
    EXPECT_EQ(down({0, 0, 0, 255, 0, 0, 0, 0}, 16),
              (std::vector<int>{0, 2, 7, 0, 0, 69, 228, 228, 69, 0, 0, 8, 2, 0, 0, 0}));
    EXPECT_EQ(down({0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0}, 4), (std::vector<int>{0, 32, 68, 0}));
    EXPECT_EQ(down({0, 0, 0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 200}, 5),
              (std::vector<int>{4, 0, 100, 215, 196}));
}

TEST(ResizeExact, LandsOnTheExactSizeForAwkwardRatios)
{
    struct Case {
        int from_w, from_h, to_w, to_h;
    };
    const Case cases[] = {{4000, 3000, 333, 940}, {1000, 750, 173, 580}, {7, 5, 1080, 1920},
                          {1200, 2400, 599, 1201}, {3, 3, 3, 3},         {500, 20, 120, 580}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from_w) + "x" + std::to_string(c.from_h) + " -> " + std::to_string(c.to_w) +
                     "x" + std::to_string(c.to_h));
        const vips::VImage source =
            vips::VImage::black(c.from_w, c.from_h, vips::VImage::option()->set("bands", 3)).new_from_image({90, 140, 200});
        const vips::VImage result = resize_exact(source, c.to_w, c.to_h).copy_memory();
        EXPECT_EQ(result.width(), c.to_w);
        EXPECT_EQ(result.height(), c.to_h);
        // The weights sum to one, so a flat color stays exactly flat.
        EXPECT_EQ(result.min(), 90);
        EXPECT_EQ(result.max(), 200);
    }
}

TEST(ResizeWindow, AStreamedSourceGivesTheSamePixelsReadOnceInOrder)
{
    // A PNG read from its file in order goes through the passes row by row as
    // it arrives; its result must be the same, to the bit, as resampling the
    // whole decoded image, for every kind of reduction and window. Only a
    // very wide image brought down to a few rows is narrowed first, which
    // may move a sample by one level.
    struct Case {
        int bands;
        PixelSize from;
        PixelSize scaled;
        PixelRect window;
        int most_difference = 0;
    };
    const Case cases[] = {
        {3, {900, 700}, {90, 70}, {0, 0, 90, 70}},      // both axes, far
        {3, {300, 2000}, {300, 41}, {0, 0, 300, 41}},   // down only
        {4, {640, 480}, {100, 75}, {10, 20, 50, 30}},    // a window, with alpha
        {1, {50, 900}, {400, 300}, {100, 40, 200, 120}}, // down and across, widened
        {3, {1, 3000}, {1, 30}, {0, 0, 1, 30}},          // one pixel wide
        {4, {24000, 200}, {40, 1}, {0, 0, 40, 1}, 1},    // far too wide to hold its rows
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands, " + std::to_string(c.from.width) + "x" +
                     std::to_string(c.from.height) + " -> " + std::to_string(c.scaled.width) + "x" +
                     std::to_string(c.scaled.height));
        const auto file = dir / ("source" + std::to_string(c.bands) + ".png");
        // A pattern with detail at every scale, cheap to make at any size.
        const vips::VImage xy = vips::VImage::xyz(c.from.width, c.from.height);
        const vips::VImage ramp = (xy[0] * 37 + xy[1] * 11 + (xy[0] * xy[1]) / 7) % 251;
        std::vector<vips::VImage> bands;
        for (int band = 0; band < c.bands; ++band)
            bands.push_back((ramp + band * 60) % 256);
        const vips::VImage source = vips::VImage::bandjoin(bands).cast(VIPS_FORMAT_UCHAR);
        write_image(file, source);
        const auto load = [&](VipsAccess access) {
            return vips::VImage::pngload(file.string().c_str(), vips::VImage::option()->set("access", access));
        };
        const vips::VImage streamed = load(VIPS_ACCESS_SEQUENTIAL);
        ASSERT_TRUE(reads_in_order(streamed));
        const vips::VImage whole = load(VIPS_ACCESS_RANDOM).copy_memory();
        ASSERT_FALSE(reads_in_order(whole));
        const vips::VImage expected = resize_window(whole, c.scaled, c.window).copy_memory();
        const vips::VImage result = resize_window(streamed, c.scaled, c.window).copy_memory();
        ASSERT_EQ(result.width(), c.window.width);
        ASSERT_EQ(result.height(), c.window.height);
        EXPECT_LE((result - expected).abs().max(), c.most_difference);
    }
}

TEST(ShrinkOnLoad, CellsStayFaithfulToAFullSizeDecode)
{
    // A camera-like photo much larger than its cell decodes at half scale,
    // and its cell stays within 46 dB of a full decode + Lanczos3, the bar
    // decode_scale.h holds every cell to (this photo gives about 53 dB as a
    // JPEG, 51 as a WebP). The WebP cell leaves Lanczos only 1.78 x 1.76,
    // the least that the WebP rule decodes at half scale with; a JPEG that
    // close decodes at full size.
    struct Case {
        const char* file;
        int cell_w, cell_h;
    };
    const Case cases[] = {{"photo.jpg", 270, 290}, {"photo.webp", 450, 340}};
    TempDir dir;
    const vips::VImage photo = photo_like(1600, 1200, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = dir / c.file;
        write_image(file, photo);

        const vips::VImage grid = compose_grid({file}, grid_spec(2, c.cell_w, 2 * c.cell_h, 0, "black"));
        const vips::VImage cell = grid.crop(0, 0, c.cell_w, c.cell_h);
        const vips::VImage reference =
            resize_exact(vips::VImage::new_from_file(file.string().c_str()), c.cell_w, c.cell_h);
        EXPECT_GE(psnr(cell, reference), 46.0);

        // And the decoder really did work at half scale.
        EXPECT_EQ(decode_image(file, Alpha::drop, c.cell_w, c.cell_h).width(), 800);
    }
}

TEST(ShrinkOnLoad, JpegScalesFollowWhatTheyMeasureOnPhotos)
{
    struct Case {
        int width, height, cell_w, cell_h;
        int eighths;
    };
    const Case cases[] = {
        {4000, 3000, 600, 600, 4},    // 1/2 leaves 3.3x and 2.5x
        {20000, 10000, 100, 400, 1},  // 1/8 leaves 25x and 3.1x
        {20000, 10000, 300, 600, 2},  // 1/8 would leave 2.1x down; 1/4 leaves 4.2x
        {6000, 4000, 600, 400, 4},    // 1/4 would leave 2.5x; 1/2 leaves 5x
        {8000, 6000, 270, 960, 4},    // 1/4 would leave only 1.6x down
        {4000, 3000, 535, 955, 4},    // 1/2 leaves 3.7x and 1.6x, 5.9x in area
        {5120, 2880, 1000, 750, 6},   // 1/2 would leave 4.9x in area; 3/4 leaves 11x
        {5120, 2880, 1080, 960, 8},   // 3/4 would leave 8x in area only
        {2560, 1600, 1080, 960, 8},   // 3/4 would leave 1.25x down, 2.2x in area
        {1200, 800, 600, 600, 8},
        {300, 200, 600, 600, 8},      // enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " into " + std::to_string(c.cell_w) +
                     "x" + std::to_string(c.cell_h));
        EXPECT_EQ(jpeg_scale_eighths(c.width, c.height, c.cell_w, c.cell_h), c.eighths);
    }
    // 3/8, 5/8 and 7/8 alias on detailed photos: never chosen, whatever the sizes.
    for (int width = 500; width <= 8000; width += 250) {
        for (int cell = 100; cell <= 1100; cell += 50) {
            const int eighths = jpeg_scale_eighths(width, width * 2 / 3, cell, cell);
            EXPECT_TRUE(eighths == 1 || eighths == 2 || eighths == 4 || eighths == 6 || eighths == 8) << eighths;
        }
    }
}

}  // namespace
