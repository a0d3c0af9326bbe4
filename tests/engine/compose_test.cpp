#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/decode/decode.h"
#include "engine/files/paths.h"
#include "engine/grid/compose.h"
#include "engine/options/color_reading.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Within one level: the library's fixed-point reduce may round a flat color by one.
void expect_color(const vips::VImage& image, int x, int y, Rgb color)
{
    const std::vector<double> pixel = pixel_at(image, x, y);
    ASSERT_EQ(pixel.size(), 3u);
    for (int band = 0; band < 3; ++band)
        EXPECT_NEAR(pixel[band], color[band], 1) << "at " << x << "," << y << " band " << band;
}

const Rgb kWhite = {255, 255, 255};

// Cell i, at column xs[i % columns] and row ys[i / columns], is colors[i] at
// its corners and its centre.
void expect_cells(const vips::VImage& image, const std::vector<int>& xs, const std::vector<int>& ys, PixelSize cell,
                  const std::vector<Rgb>& colors)
{
    for (std::size_t i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(i);
        const int x = xs[i % xs.size()], y = ys[i / xs.size()];
        expect_color(image, x, y, colors[i]);
        expect_color(image, x + cell.width - 1, y + cell.height - 1, colors[i]);
        expect_color(image, x + cell.width / 2, y + cell.height / 2, colors[i]);
    }
}

// Hand-made file pieces, for headers that declare what no encoder would write.
std::string big_endian(std::uint32_t value, int bytes = 4)
{
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

std::uint32_t read_big_endian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t crc32_of(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string png_chunk(std::string_view type, std::string_view data)
{
    const std::string body = std::string(type) + std::string(data);
    return big_endian(static_cast<std::uint32_t>(data.size())) + body + big_endian(crc32_of(body));
}

// The signature and header of an 8-bit RGB PNG of the given size.
std::string png_header(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           png_chunk("IHDR", big_endian(width) + big_endian(height) + std::string("\x08\x02\x00\x00\x00", 5));
}

// `jpeg` with the size in its frame header replaced.
std::string with_jpeg_size(std::string jpeg, int width, int height)
{
    const std::size_t frame = jpeg.find("\xFF\xC0");
    jpeg.replace(frame + 5, 4, big_endian(static_cast<std::uint32_t>(height), 2) + big_endian(static_cast<std::uint32_t>(width), 2));
    return jpeg;
}

TEST(ComposeGrid, PlacesSixCellsWithGapsAndTheLeftoverStrip)
{
    // 1080x1920, 3 x 2 cells, gap 40: cells 333 x 940, origins every 373 across
    // and 980 down, white gaps and a one-pixel white strip at x = 1079.
    TempDir dir;
    const std::vector<Rgb> colors = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200},
                                     {200, 200, 30}, {30, 200, 200}, {200, 30, 200}};
    PathList group;
    for (int i = 0; i < 6; ++i) {
        group.push_back(dir / (std::to_string(i) + ".png"));
        write_solid_image(group.back(), 40 + i * 13, 30 + i * 7, colors[i]);  // every source a different shape
    }
    const vips::VImage grid = compose_grid(group, grid_spec(6, 1080, 1920, 40, "white")).copy_memory();
    ASSERT_EQ(grid.width(), 1080);
    ASSERT_EQ(grid.height(), 1920);
    ASSERT_EQ(grid.bands(), 3);

    expect_cells(grid, {0, 373, 746}, {0, 980}, {333, 940}, colors);
    for (int x : {333, 372, 706, 745, 1079})
        expect_color(grid, x, 500, kWhite);
    for (int y : {940, 979})
        expect_color(grid, 100, y, kWhite);
    expect_color(grid, 1079, 1919, kWhite);
}

TEST(ComposeGrid, ACustomLayoutFillsItsRowsWithinTheMarginInTheBackgroundColor)
{
    // 3 x 3 on an odd 301 x 299 canvas, gap 5, margin 7: cells 92 x 91 at
    // x = 7, 104, 201 and y = 7, 103, 199; the last column ends at 293 and the
    // last row at 290, leaving strips of 1 and 2 pixels inside the margin.
    TempDir dir;
    PathList group;
    std::vector<Rgb> colors;
    for (int i = 0; i < 9; ++i) {
        colors.push_back({static_cast<std::uint8_t>(20 + 25 * i), static_cast<std::uint8_t>(230 - 20 * i),
                          static_cast<std::uint8_t>(i % 2 ? 40 : 200)});
        group.push_back(dir / (std::to_string(i) + ".png"));
        write_solid_image(group.back(), 30 + i, 20 + 2 * i, colors.back());
    }
    JobParams params;
    params.layout = Layout{3, 3};
    params.total_w = 301;
    params.total_h = 299;
    params.gap = 5;
    params.margin = 7;
    params.bg_color = "white";
    const vips::VImage grid = compose_grid(group, make_grid_spec(params)).copy_memory();
    ASSERT_EQ(grid.width(), 301);
    ASSERT_EQ(grid.height(), 299);

    expect_cells(grid, {7, 104, 201}, {7, 103, 199}, {92, 91}, colors);
    for (int x : {0, 6, 99, 103, 196, 200, 293, 294, 300})  // margin, gaps, strip and margin
        expect_color(grid, x, 150, kWhite);
    for (int y : {0, 6, 98, 102, 194, 198, 290, 292, 298})
        expect_color(grid, 150, y, kWhite);
}

TEST(ComposeGrid, NegativeGapOverlapsAndTheLaterCellCovers)
{
    TempDir dir;
    write_solid_image(dir / "a.png", 10, 10, {250, 0, 0});
    write_solid_image(dir / "b.png", 10, 10, {0, 0, 250});
    // 600x1200, two stacked cells, gap -10: cells 600 x 605, the second at y = 595.
    const vips::VImage grid = compose_grid({dir / "a.png", dir / "b.png"}, grid_spec(2, 600, 1200, -10, "#000"));
    expect_color(grid, 300, 594, {250, 0, 0});
    expect_color(grid, 300, 595, {0, 0, 250});
    expect_color(grid, 300, 604, {0, 0, 250});
    expect_color(grid, 599, 1199, {0, 0, 250});
}

TEST(ComposeGrid, TransparencyNeverShowsTheBackground)
{
    TempDir dir;
    write_rgba_png(dir / "clear.png", 12, 12, {10, 200, 30}, 0);
    const vips::VImage grid = compose_grid({dir / "clear.png"}, grid_spec(2, 40, 80, 0, "white"));
    expect_color(grid, 20, 20, {10, 200, 30});
    expect_color(grid, 20, 60, kWhite);  // a missing cell keeps the background
}

TEST(ComposeGrid, OrientationTagIsNotApplied)
{
    // Left half red, right half blue, tagged "rotate 90°": the cell keeps it as stored.
    TempDir dir;
    vips::VImage red = vips::VImage::black(20, 10, vips::VImage::option()->set("bands", 3)).new_from_image({255, 0, 0});
    vips::VImage blue = red.new_from_image({0, 0, 255});
    vips::VImage photo = red.join(blue, VIPS_DIRECTION_HORIZONTAL).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    photo.set("orientation", 6);
    write_image(dir / "turned.jpg", photo);
    ASSERT_EQ(vips::VImage::new_from_file(path_text(dir / "turned.jpg").c_str()).get_int("orientation"), 6);

    const vips::VImage grid = compose_grid({dir / "turned.jpg"}, grid_spec(2, 40, 20, 0, "black"));
    EXPECT_GT(pixel_at(grid, 2, 5)[0], 200);
    EXPECT_GT(pixel_at(grid, 37, 5)[2], 200);
}

TEST(ComposeGrid, SourcesThatDoNotDecodeFailNamingTheFile)
{
    TempDir dir;
    write_solid_image(dir / "good.jpg", 64, 64, {1, 2, 3});
    write_solid_image(dir / "good.png", 64, 64, {1, 2, 3});
    const std::string jpeg = read_bytes(dir / "good.jpg");
    const std::string png = read_bytes(dir / "good.png");
    // The checksum of the first data chunk changed: its pixels are intact.
    std::string bad_checksum = png;
    const std::size_t data = bad_checksum.find("IDAT");
    bad_checksum[data + 4 + read_big_endian(bad_checksum, data - 4)] ^= 0x55;
    // A few hundred bytes that declare far more pixels than the limit allows.
    const std::string png_bomb = png_header(100000, 100000) + png_chunk("IDAT", {"\x78\x9c\x03\x00\x00\x00\x00\x01", 8}) +
                                 png_chunk("IEND", "");
    const std::string jpeg_bomb = with_jpeg_size(jpeg, 20000, 20000);
    // Phone photos whose header declares another size than their coded
    // picture: the image library's loader made a small declared size black.
    const auto misdeclared = [&](const char* name, PixelSize declared) {
        write_heif_image(dir / name, 64, 48, {1, 2, 3});
        declare_heif_size(dir / name, declared.width, declared.height);
        return read_bytes(dir / name);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason = {};
        ReadingOptions reading = {};
    };
    const std::string over_limit = "20000 x 20000 pixels is above the limit of 268402689 pixels";
    std::vector<Case> cases = {
        {"empty.jpg", ""},
        {"text.jpg", "just some notes\n"},
        {"gif named.png", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"pdf named.jpg", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"},
        {"svg named.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
        {"truncated.jpg", jpeg.substr(0, jpeg.size() / 2)},
        {"truncated.png", png.substr(0, png.size() / 2)},
        {"bad checksum.png", bad_checksum},
        {"bomb.png", png_bomb, "100000 x 100000 pixels is above the limit of 268402689 pixels"},
        {"bomb.jpg", jpeg_bomb, over_limit},
    };
    if (!why_heif_cannot_be_written()) {
        cases.insert(cases.end(), {
            {"small header.heic", misdeclared("small.heic", {16, 12}),
             "the picture is 64 x 48 pixels but its header says 16 x 12", {.heif = true}},
            {"small header.avif", misdeclared("small.avif", {16, 12}),
             "the picture is 64 x 48 pixels but its header says 16 x 12", {.heif = true}},
            {"large header.avif", misdeclared("large.avif", {640, 480}),
             "the picture is 64 x 48 pixels but its header says 640 x 480", {.heif = true}},
        });
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        write_bytes(path, c.bytes);
        // Typed, so that a job can leave out the grid instead of stopping.
        EXPECT_THAT([&] { compose_grid({path}, grid_spec(2, 60, 120, 0, "black", CellFit::stretch, c.reading)); },
                    ::testing::ThrowsMessage<UnreadableImage>(
                        HasSubstr("Cannot read image '" + path.string() + "': " + c.reason)));
    }
    EXPECT_THAT([&] { compose_grid({dir / "missing.jpg"}, grid_spec(2, 60, 120, 0, "black")); },
                ::testing::ThrowsMessage<UnreadableImage>(HasSubstr("missing.jpg")));
}

TEST(ComposeGrid, ARaisedCancelStopsThePhotosWhileTheyAreRead)
{
    // Without the cancel each photo makes its cell; with it raised, the
    // reading stops at its first strip of rows and the grid fails.
    TempDir dir;
    const PathList photos = {dir / "big.jpg", dir / "big.png"};
    for (const auto& photo : photos)
        write_solid_image(photo, 6000, 6000, {30, 60, 90});
    for (const auto& photo : photos) {
        SCOPED_TRACE(photo.filename().string());
        const GridSpec two_cells = grid_spec(2, 600, 1200, 0, "black");
        CancelFlag cancel{false};
        EXPECT_EQ(compose_grid({photo}, two_cells, &cancel).width(), 600);
        cancel = true;
        EXPECT_THAT([&] { compose_grid({photo}, two_cells, &cancel); },
                    ::testing::ThrowsMessage<UnreadableImage>(HasSubstr("cancelled")));
    }
}

TEST(ComposeGrid, TheFirstSourceThatFailsIsTheOneReported)
{
    // Sources are decoded two at a time, but the failure reported is the one
    // a cell-by-cell pass would meet first, every time.
    TempDir dir;
    write_images(dir.path(), 4, 32);
    write_bytes(dir / "1.jpg", "no image here");
    write_bytes(dir / "3.jpg", "");
    const PathList group = {dir / "0.jpg", dir / "1.jpg", dir / "2.jpg", dir / "3.jpg"};
    for (int run = 0; run < 10; ++run) {
        EXPECT_THAT([&] { compose_grid(group, grid_spec(4, 120, 120, 0, "black")); },
                    ::testing::ThrowsMessage<std::runtime_error>(
                        StartsWith("Cannot read image '" + (dir / "1.jpg").string() + "'")));
    }
}

TEST(ComposeGrid, ADamagedPngGivesTheSameAnswerEveryTime)
{
    // Rows that decode completely, then a data chunk that claims a gigabyte
    // the file does not hold, or no closing chunk: the fault lies after the
    // last row, where the library's threads may or may not notice it.
    TempDir dir;
    write_solid_image(dir / "good.png", 2, 2, {255, 0, 0});
    const std::string png = read_bytes(dir / "good.png");
    std::string too_long = png;
    too_long.replace(too_long.find("IDAT") - 4, 4, std::string("\x40\x00\x00\x00", 4));
    const std::pair<const char*, std::string> cases[] = {
        {"data chunk past the end", too_long},
        {"no closing chunk", png.substr(0, png.find("IEND") - 4)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        write_bytes(dir / "damaged.png", bytes);
        std::set<std::string> answers;
        for (int run = 0; run < 20; ++run) {
            try {
                compose_grid({dir / "damaged.png"}, grid_spec(2, 60, 120, 0, "black"));
                answers.insert("decoded");
            } catch (const std::runtime_error& error) {
                answers.insert(error.what());
            }
        }
        ASSERT_EQ(answers.size(), 1u) << ::testing::PrintToString(answers);
        EXPECT_THAT(*answers.begin(), StartsWith("Cannot read image '" + (dir / "damaged.png").string() + "': the "));
    }
}

TEST(ParseColor, ReadsTheFormsUsersType)
{
    const std::pair<const char*, Rgb> good[] = {
        {"#000000", {0, 0, 0}},   {"#ffffff", {255, 255, 255}}, {"white", {255, 255, 255}},
        {" White ", {255, 255, 255}}, {"#FFF", {255, 255, 255}}, {"#1a2B3c", {0x1a, 0x2b, 0x3c}},
        {"#f80", {0xff, 0x88, 0x00}}, {"DarkSlateGray", {0x2f, 0x4f, 0x4f}}, {"rebeccapurple", {0x66, 0x33, 0x99}},
    };
    for (const auto& [text, rgb] : good)
        EXPECT_EQ(parse_color(text, "background"), rgb) << text;
    for (const char* bad : {"", "#", "#12", "#12345", "#1234567", "#ggg", "whit", "white!", "rgb(1,2,3)", "0xffffff"})
        EXPECT_THROW(parse_color(bad, "background"), std::invalid_argument) << bad;
}

}  // namespace

namespace {

TEST(ComposeGrid, SourcesInOtherColorFormsBecomeRgbAsStored)
{
    // Each source is one solid color in its own form; every pixel of its cell
    // must come out that color: converted to RGB, but with no embedded profile
    // applied and only the first frame of an animation.
    TempDir dir;
    const auto solid = [](int bands, double value, VipsBandFormat format = VIPS_FORMAT_UCHAR) {
        return vips::VImage::black(16, 16, vips::VImage::option()->set("bands", bands))
            .cast(format)
            .new_from_image(std::vector<double>(static_cast<std::size_t>(bands), value));
    };
    const auto as = [](vips::VImage image, VipsInterpretation interpretation) {
        return image.copy(vips::VImage::option()->set("interpretation", interpretation));
    };
    // Two frames, mid grey then black, one above the other as the library stacks pages.
    vips::VImage animation = as(solid(3, 128).join(solid(3, 0), VIPS_DIRECTION_VERTICAL), VIPS_INTERPRETATION_sRGB);
    animation.set("page-height", 16);
    // Stored as (200, 100, 50) of the wide-gamut Display P3 space, which would be
    // another color once converted to sRGB.
    vips::VImage wide_gamut = as(solid(3, 0).new_from_image({200, 100, 50}), VIPS_INTERPRETATION_sRGB);
    const std::unique_ptr<VipsArea, void (*)(VipsArea*)> p3(VIPS_AREA(vips::VImage::profile_load("p3")),
                                                            vips_area_unref);
    wide_gamut.set("icc-profile-data", nullptr, p3->data, p3->length);

    const auto save_as_palette = [](const std::filesystem::path& path, const vips::VImage& image) {
        image.pngsave(path_text(path).c_str(), vips::VImage::option()->set("palette", true));
    };
    struct Case {
        const char* file;
        vips::VImage image;
        std::vector<double> rgb;
        std::function<void(const std::filesystem::path&, const vips::VImage&)> write = write_image;
    };
    const std::vector<double> grey = {128, 128, 128};
    const Case cases[] = {
        {"grey.png", as(solid(1, 128), VIPS_INTERPRETATION_B_W), grey},
        {"grey.jpg", as(solid(1, 128), VIPS_INTERPRETATION_B_W), grey},
        {"sixteen.png", as(solid(3, 128 * 257, VIPS_FORMAT_USHORT), VIPS_INTERPRETATION_RGB16), grey},
        {"cmyk.jpg", as(solid(4, 0), VIPS_INTERPRETATION_CMYK), {255, 255, 255}},  // no ink is white
        {"alpha.webp", as(solid(4, 128), VIPS_INTERPRETATION_sRGB), grey},
        {"palette.png", as(solid(3, 128), VIPS_INTERPRETATION_sRGB), grey, save_as_palette},
        {"animated.webp", animation, grey},
        {"profile.jpg", wide_gamut, {200, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.write(dir / c.file, c.image);
        const vips::VImage grid = compose_grid({dir / c.file}, grid_spec(2, 20, 40, 0, "#f00"));
        ASSERT_EQ(grid.bands(), 3);
        const vips::VImage cell = grid.crop(0, 0, 20, 20);
        for (int band = 0; band < 3; ++band) {
            EXPECT_NEAR(cell.extract_band(band).min(), c.rgb[band], 4) << "band " << band;
            EXPECT_NEAR(cell.extract_band(band).max(), c.rgb[band], 4) << "band " << band;
        }
    }
}

}  // namespace
