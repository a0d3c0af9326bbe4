/*
 * Checks the image steps the program carries out itself against libvips doing the same work:
 * evaluating a lazy pipeline strip by strip, and pasting a piece into a canvas in memory. The
 * library's own result is the reference, and the pixels must be equal. The choice of strip height
 * is tested apart, from image sizes alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/library/evaluate_here.h"
#include "engine/library/paste.h"
#include "engine/library/solid_image.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// libvips subtracts into a signed format, so negative differences survive until abs.
double largest_difference(const vips::VImage& a, const vips::VImage& b) { return (a - b).abs().max(); }

}  // namespace

TEST(EvaluatedHere, GivesThePixelsOfTheLibrarysOwnEvaluationInStripsOfAnyHeight)
{
    // A pipeline that reads around each row, so a strip needs rows beyond it.
    const vips::VImage lazy = photo_like(90, 70, 1).gaussblur(2).cast(VIPS_FORMAT_UCHAR);
    const vips::VImage expected = lazy.copy_memory();
    // Strips of 16 rows leave a short last one of 6, and 500 is more than the image has.
    for (const int rows : {1, 7, 16, 70, 500}) {
        SCOPED_TRACE(rows);
        const vips::VImage here = evaluated_here(lazy, rows);
        ASSERT_EQ(here.width(), 90);
        ASSERT_EQ(here.height(), 70);
        EXPECT_EQ(largest_difference(here, expected), 0);
    }
}

TEST(EvaluatedHere, ARaisedCancelStopsItAndAnImageInMemoryIsHandedBack)
{
    const vips::VImage lazy = photo_like(40, 40, 2).gaussblur(1).cast(VIPS_FORMAT_UCHAR);
    CancelFlag cancel{true};
    EXPECT_THAT([&] { evaluated_here(lazy, 8, &cancel); },
                ::testing::ThrowsMessage<vips::VError>(::testing::HasSubstr("cancelled")));
    const vips::VImage held = lazy.copy_memory();
    // The flag is still raised, yet an image already in memory comes back as the same object,
    // neither cancelled nor copied.
    EXPECT_EQ(evaluated_here(held, 8, &cancel).get_image(), held.get_image());
}

TEST(StripRowsFor, ASmallSourceIsReadInOneGoALargeOneInStrips)
{
    const auto rgb = [](int width, int height) {
        return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)).cast(VIPS_FORMAT_UCHAR);
    };
    EXPECT_EQ(strip_rows_for(rgb(500, 400), 400), 400);
    // 108 MB of source for a 3000-row image: about 1 MB of it a strip.
    EXPECT_EQ(strip_rows_for(rgb(6000, 6000), 3000), 29);
    // A row here costs 108 MB / 600 = 180 kB of source, so 1 MB would give just 5 rows.
    EXPECT_EQ(strip_rows_for(rgb(6000, 6000), 600), 16) << "never below 16 rows";
}

TEST(Paste, CopiesThePieceInPlaceLeavingOutWhatFallsOutsideTheCanvas)
{
    const vips::VImage piece = photo_like(10, 6, 3);
    const struct {
        // The last two places touch the canvas edge without overlapping it, so nothing may change
        // there.
        int x, y;
    } places[] = {{0, 0}, {5, 4}, {-3, -2}, {15, 8}, {20, 0}, {-10, 0}};
    for (const auto& place : places) {
        SCOPED_TRACE(::testing::Message() << place.x << ", " << place.y);
        vips::VImage canvas = solid_image(20, 10, {9, 8, 7});
        paste(canvas, piece, place.x, place.y);
        const vips::VImage expected =
            solid_image(20, 10, {9, 8, 7}).insert(piece, place.x, place.y).copy_memory();
        EXPECT_EQ(largest_difference(canvas, expected), 0);
    }
    vips::VImage canvas = solid_image(4, 4, {0, 0, 0});
    // Four bands do not fit a canvas of three.
    EXPECT_THROW(paste(canvas, photo_like(2, 2, 4).bandjoin(255).cast(VIPS_FORMAT_UCHAR), 0, 0), vips::VError)
        << "a piece with another number of bands";
}
