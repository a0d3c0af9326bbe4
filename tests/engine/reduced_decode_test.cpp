#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "engine/decode/decode_scale.h"
#include "engine/decode/orientation.h"
#include "engine/grid/cell_placement.h"
#include "engine/grid/compose.h"
#include "engine/library/library_image.h"
#include "engine/resample/resize.h"
#include "engine/worker/rgb_images.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// A photo-like picture with hard-edged bars of three widths in a frame along
// its edges. A reduced decode whose partial last block is mapped as if it
// were whole squeezes the picture toward the right and bottom, and the bars
// make that squeeze cost there; the same bars on the left and top let the
// quarters of a cell be compared like with like.
vips::VImage edge_detailed(int width, int height)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const auto to_edge = [](const vips::VImage& along, int side) {
        const vips::VImage back = (side - 1) - along;
        return (along < back).ifthenelse(along, back);
    };
    const vips::VImage dx = to_edge(xy[0], width);
    const vips::VImage dy = to_edge(xy[1], height);
    const vips::VImage near = (dx < width / 5) | (dy < height / 5);
    const vips::VImage d = (dx < dy).ifthenelse(dx, dy);
    vips::VImage bars = d.new_from_image(0);
    for (const int period : {23, 61, 157})
        bars = bars + ((d % period) < period / 2).ifthenelse(25, -25);
    const vips::VImage photo = photo_like(width, height, 11);
    return near.ifthenelse(photo + bars, photo)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

struct ReducedCase {
    const char* name;
    PixelSize photo;  // as seen
    int orientation;  // stored turned so that this tag shows it upright
    PixelSize cell;
    CellFit fit;
    int eighths;  // the scale the cell decodes at
};

constexpr PixelSize kLarge{2573, 1741};
constexpr PixelSize kSmall{1001, 667};

const ReducedCase kReducedCases[] = {
    {"large_stretch_eighth", kLarge, 1, {100, 70}, CellFit::stretch, 1},
    {"large_stretch_quarter", kLarge, 1, {200, 140}, CellFit::stretch, 2},
    {"large_stretch_half", kLarge, 1, {500, 400}, CellFit::stretch, 4},
    {"large_fill_eighth", kLarge, 1, {70, 70}, CellFit::fill, 1},
    {"large_fill_quarter", kLarge, 1, {140, 140}, CellFit::fill, 2},
    {"large_fill_half", kLarge, 1, {340, 340}, CellFit::fill, 4},
    {"large_fit_eighth", kLarge, 1, {100, 100}, CellFit::fit, 1},
    {"large_fit_quarter", kLarge, 1, {200, 200}, CellFit::fit, 2},
    {"large_fit_half", kLarge, 1, {500, 500}, CellFit::fit, 4},
    {"large_fill_smart_eighth", kLarge, 1, {70, 70}, CellFit::fill_smart, 1},
    {"large_fill_smart_quarter", kLarge, 1, {140, 140}, CellFit::fill_smart, 2},
    {"large_upright_stretch_quarter", kLarge, 6, {200, 140}, CellFit::stretch, 2},
    {"large_upright_fill_eighth", kLarge, 6, {70, 70}, CellFit::fill, 1},
    {"large_upright_fit_half", kLarge, 8, {500, 500}, CellFit::fit, 4},
    {"small_stretch_eighth", kSmall, 1, {40, 27}, CellFit::stretch, 1},
    {"small_stretch_quarter", kSmall, 1, {80, 54}, CellFit::stretch, 2},
    {"small_stretch_half", kSmall, 1, {240, 160}, CellFit::stretch, 4},
    {"small_fill_quarter", kSmall, 1, {54, 54}, CellFit::fill, 2},
    {"small_fit_quarter", kSmall, 1, {80, 80}, CellFit::fit, 2},
    {"small_fill_half", kSmall, 1, {160, 160}, CellFit::fill, 4},
    {"small_upright_fit_half", kSmall, 6, {240, 240}, CellFit::fit, 4},
};

// The stored picture that `orientation` shows as `upright`.
vips::VImage stored_for(const vips::VImage& upright, int orientation)
{
    switch (orientation) {
    case 6: return upright.rot270();
    case 8: return upright.rot90();
    default: return upright;
    }
}

void PrintTo(const ReducedCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each photo is made and written once, with its full-size decode.
struct Photo {
    std::filesystem::path file;
    vips::VImage decoded;  // at full size, as stored
};

class ReducedDecodeCase : public ::testing::TestWithParam<ReducedCase> {
protected:
    static void TearDownTestSuite()
    {
        photos().clear();
        dir().reset();
    }

    static const Photo& photo(PixelSize size, int orientation)
    {
        const std::string name =
            std::to_string(size.width) + "x" + std::to_string(size.height) + "_" + std::to_string(orientation);
        auto& made = photos();
        if (auto found = made.find(name); found != made.end())
            return found->second;
        if (!dir())
            dir() = std::make_unique<TempDir>();
        const auto file = *dir() / (name + ".jpg");
        vips::VImage stored = stored_for(edge_detailed(size.width, size.height), orientation).copy();
        stored.set("orientation", orientation);
        write_image(file, stored);
        return made.emplace(name, Photo{file, vips::VImage::new_from_file(file.string().c_str()).copy_memory()})
            .first->second;
    }

private:
    static std::map<std::string, Photo>& photos()
    {
        static std::map<std::string, Photo> made;
        return made;
    }
    static std::unique_ptr<TempDir>& dir()
    {
        static std::unique_ptr<TempDir> made;
        return made;
    }
};

// The smallest PSNR that a cell and each of its quarters keep from the
// reference: 47 to 53 dB on this picture; a squeezed cell falls to 28 to 38.
constexpr double kLeastCellPsnr = 46.0;
// How much worse than the left (top) quarter the right (bottom) one may be:
// a squeeze toward them costs 3 to 10 dB there. The last decoded pixel,
// made from a block padded beyond the picture, costs a cell of 40 px up to 2.6.
constexpr double kQuarterSlack = 3.0;

// `scaled` is within kLeastCellPsnr of `reference` as a whole and in each
// quarter, and its right and bottom quarters are not much worse than its left
// and top ones.
void expect_close_up_to_the_edges(const vips::VImage& scaled, const vips::VImage& reference)
{
    const int w = scaled.width();
    const int h = scaled.height();
    const auto part = [&](int x, int y, int pw, int ph) {
        return psnr(scaled.extract_area(x, y, pw, ph), reference.extract_area(x, y, pw, ph));
    };
    const double all = psnr(scaled, reference);
    const double left = part(0, 0, w / 4, h);
    const double right = part(w - w / 4, 0, w / 4, h);
    const double top = part(0, 0, w, h / 4);
    const double bottom = part(0, h - h / 4, w, h / 4);
    SCOPED_TRACE("whole " + std::to_string(all) + " dB, quarters: left " + std::to_string(left) + ", right " +
                 std::to_string(right) + ", top " + std::to_string(top) + ", bottom " + std::to_string(bottom));
    for (const double value : {all, left, right, top, bottom})
        EXPECT_GE(value, kLeastCellPsnr);
    EXPECT_GE(right, left - kQuarterSlack);
    EXPECT_GE(bottom, top - kQuarterSlack);
}

TEST_P(ReducedDecodeCase, TheCellMatchesAFullDecodeUpToItsRightAndBottomEdges)
{
    // A photo whose sides are not multiples of 8 decodes at M/8 to a picture
    // whose last column and row cover only part of a block. The cell must be
    // the cell of a full decode, scaled with Lanczos3 to the same size: as
    // close at the right and bottom as at the left and top.
    const ReducedCase& c = GetParam();
    const Photo& source = photo(c.photo, c.orientation);
    const ReadingOptions upright{.upright = true};
    const CellPlacement placement = place_photo(c.photo, c.cell, c.fit);
    const PixelSize stored = shown_size(c.photo, c.orientation);
    const PixelSize target = shown_size(placement.scaled, c.orientation);
    ASSERT_EQ(jpeg_scale_eighths(stored.width, stored.height, target.width, target.height), c.eighths);

    const vips::VImage grid =
        compose_grid({source.file}, grid_spec(2, c.cell.width, 2 * c.cell.height, 0, "black", c.fit, upright));
    const vips::VImage whole = resize_exact(turn_upright(source.decoded, c.orientation), placement.scaled.width,
                                            placement.scaled.height)
                                   .copy_memory();
    // The photo's part of the cell; a smart fill's cut is found on the
    // reference as the engine finds it.
    const bool smart = c.fit == CellFit::fill_smart;
    const vips::VImage cell = (smart ? grid.extract_area(0, 0, c.cell.width, c.cell.height)
                                     : grid.extract_area(placement.offset_x, placement.offset_y,
                                                         placement.window.width, placement.window.height))
                                  .copy_memory();
    const vips::VImage reference =
        (smart ? whole.smartcrop(c.cell.width, c.cell.height,
                                 vips::VImage::option()->set("interesting", VIPS_INTERESTING_ATTENTION))
               : whole.extract_area(placement.window.x, placement.window.y, placement.window.width,
                                    placement.window.height))
            .copy_memory();

    expect_close_up_to_the_edges(cell, reference);
}

INSTANTIATE_TEST_SUITE_P(Table, ReducedDecodeCase, ::testing::ValuesIn(kReducedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IconDecode, ScalesThePictureAReducedDecodeCoversToFitTheTarget)
{
    // 2573 x 1741 fits a 100 x 100 icon as 100 x 68, decoded at 1/8: 322 x 218
    // pixels covering 321.625 x 217.625 of them.
    TempDir dir;
    const auto file = dir / "icon.jpg";
    write_image(file, edge_detailed(kLarge.width, kLarge.height));
    ASSERT_EQ(jpeg_scale_eighths(kLarge.width, kLarge.height, 100, 68), 1);

    const RgbImage decoded = decode_rgb_image(file, 100, 100);
    const vips::VImage icon = from_rgb_image(decoded);  // reads `decoded`'s pixels where they are
    ASSERT_EQ(icon.width(), 100);
    ASSERT_EQ(icon.height(), 68);
    expect_close_up_to_the_edges(icon, resize_exact(vips::VImage::new_from_file(file.string().c_str()), 100, 68));
}

}  // namespace
