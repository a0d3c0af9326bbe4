/*
 * Checks how many grids an input tree can give, how watermark pools limit that number, and how the
 * result is worded. Empty files with image names are written to a TempDir, and the count is then
 * asked for through estimate_capacity, which takes separate texts, or estimate_grids, which takes
 * a table of option texts and also feeds the line about folders left short. Each folder's photos
 * are divided by the grid size on their own and the result is capped by the folder's watermark
 * pool. No value means that the input or an option could not be used, while 0 is a real answer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/estimate/capacity_estimate.h"
#include "engine/files/paths.h"
#include "engine/job/job_queue.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using quillmere::testing::why_permissions_stop_nothing;
using quillmere::testing::TempDir;

namespace fs = std::filesystem;

namespace {

// The estimate only counts names, so empty files with image names will do.
void add_images(const fs::path& folder, int count, const std::string& stem = "img")
{
    // Needed for a count of 0, where the loop writes nothing but the folder should still exist.
    // Names run from stem0.jpg upwards, so a second call with the same folder and stem overwrites
    // files and adds none beyond the larger count.
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
        quillmere::testing::write_bytes(folder / (stem + std::to_string(i) + ".jpg"), "");
}

class CapacityEstimate : public ::testing::Test {
protected:
    // Covers the common case with paths in place of texts. A default watermark path becomes an
    // empty text, which means no limit by watermarks.
    std::optional<std::int64_t> estimate(const fs::path& input, const fs::path& watermark = {},
                                         const std::string& per = "2") const
    {
        return estimate_capacity(path_text(input), path_text(watermark), per);
    }

    TempDir temp_;
};

// The input tree of the worked example, at 2 images per grid:
//   shoot 5 images (2 grids), shoot/cats 9 (4), shoot/dogs 3 (1),
//   shoot/trip 1 (none), shoot/trip/cats 6 (3).
class ShootCapacityEstimate : public CapacityEstimate {
protected:
    // Adds a text file and a .gif to the shared tree; neither is an image, so the counts given
    // above stay as they are.
    ShootCapacityEstimate()
    {
        quillmere::testing::write_shoot_tree(shoot_);
        quillmere::testing::write_bytes(shoot_ / "notes.txt", "");
        quillmere::testing::write_bytes(shoot_ / "dogs" / "clip.gif", "");
    }

    // 2 top-level watermarks and a subfolder Cats of 5.
    fs::path make_marks() const
    {
        // Writes the same names each time, so a test may call this repeatedly without changing the
        // pool sizes.
        const fs::path marks = temp_ / "marks";
        add_images(marks, 2, "logo");
        add_images(marks / "Cats", 5, "cat");
        return marks;
    }

    fs::path shoot_ = temp_ / "shoot";
};

// 2 + 4 + 1 + 0 + 3 = 10. Leftover photos are not carried from folder to folder: the 24 photos
// taken together would give 12.
TEST_F(ShootCapacityEstimate, WithoutWatermarksCountsEveryFolder)
{
    EXPECT_EQ(estimate(shoot_), 10);
}

// Cats holds 5 marks, enough for 4 and for 3 when each folder is measured against the full pool.
// The 2 top-level marks are shared out in walk order and are gone after shoot: 2 + 4 + 0 + 3 = 9.
TEST_F(ShootCapacityEstimate, WatermarksLimitEachFolderToItsPool)
{
    // The two cats folders add 4 and 3 from Cats; shoot takes both top-level
    // watermarks and shoot/dogs gets none.
    EXPECT_EQ(estimate(shoot_, make_marks()), 9);
}

TEST_F(ShootCapacityEstimate, NamesTheFoldersTheWatermarksLeaveShortInWalkOrder)
{
    // shoot 2 grids, cats 4, dogs 1, trip/cats 3 by their photos.
    const fs::path marks = temp_ / "few";
    // One top-level mark gives shoot 1 of 2 and dogs 0 of 1. Three cat marks give shoot/cats 3 of
    // 4 and trip/cats its full 3, so trip/cats is not named in the line. The total is 1 + 3 + 0 +
    // 3 = 7.
    add_images(marks, 1, "logo");
    add_images(marks / "Cats", 3, "cat");
    const fs::path only_cats = temp_ / "only-cats";
    // Without top-level marks, shoot and dogs have no pool at all and get nothing, while both cats
    // folders are served in full: 4 + 3 = 7.
    add_images(only_cats / "cats", 9, "cat");
    const std::string used_up = " are used up (each is used once)";
    const std::string no_pool = "no watermark subfolder has its name and the watermark folder has none at its top "
                                "level";
    // The line gives two different reasons: a pool that ran out, or no pool for the folder.
    // Reusing marks cures the first but not the second, so only_cats stays at 7 with "cycle". The
    // line is empty when no folder falls short. shoot/trip is not named, since its single photo
    // makes no grid anyway.
    const struct {
        fs::path marks;
        std::int64_t grids;
        std::string line;
        std::string use = "once";
    } cases[] = {
        {make_marks(), 9, "Folders given fewer grids than they could: '" + (shoot_ / "dogs").string() +
                              "': 0 of 1 grid: the top-level watermarks" + used_up + "."},
        {marks, 7, "Folders given fewer grids than they could: '" + shoot_.string() +
                       "': 1 of 2 grids: the top-level watermarks" + used_up + "; '" + (shoot_ / "cats").string() +
                       "': 3 of 4 grids: the watermarks of subfolder 'cats'" + used_up + "; '" +
                       (shoot_ / "dogs").string() + "': 0 of 1 grid: the top-level watermarks" + used_up + "."},
        {only_cats, 7, "Folders given fewer grids than they could: '" + shoot_.string() +
                           "': 0 of 2 grids: no watermark subfolder has its name and the watermark folder has none "
                           "at its top level; '" + (shoot_ / "dogs").string() +
                           "': 0 of 1 grid: no watermark subfolder has its name and the watermark folder has none "
                           "at its top level."},
        {{}, 10, ""},
        // Reused, the marks serve every folder a pool serves, whatever their number.
        {make_marks(), 10, "", "cycle"},
        {marks, 10, "", "cycle"},
        {only_cats, 7,
         "Folders given fewer grids than they could: '" + shoot_.string() + "': 0 of 2 grids: " + no_pool + "; '" +
             (shoot_ / "dogs").string() + "': 0 of 1 grid: " + no_pool + ".",
         "cycle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks.string() + " " + c.use);
        // Made anew for each case, so no option text carries over from the one before.
        OptionTexts options;
        options[Option::input] = path_text(shoot_);
        options[Option::watermark] = path_text(c.marks);
        options[Option::mark_use] = c.use;
        options[Option::per] = "2";
        const std::optional<EstimatedGrids> estimate = estimate_grids(options);
        // Ends the test here if there is no value, because the next line reads through the
        // optional.
        ASSERT_TRUE(estimate);
        EXPECT_EQ(estimate->grids, c.grids);
        EXPECT_EQ(estimate_short_line(estimate), c.line);
    }
    OptionTexts options;
    options[Option::input] = path_text(shoot_);
    options[Option::mark_use] = "twice";
    EXPECT_EQ(estimate_grids(options), std::nullopt) << "a use that does not read";
}

// Accepted are 2, 4, 6 and 8, with spaces around them allowed, and 0, which is read as 2. Other
// numbers and texts, "2.0" among them, give no estimate rather than a count of 0.
TEST_F(ShootCapacityEstimate, ImagesPerGridText)
{
    const struct {
        std::string per;
        std::optional<std::int64_t> count;
    } cases[] = {
        {"2", 10},
        {" 2 ", 10},
        {"0", 10},  // counts as 2
        {"4", 4},   // shoot 1, cats 2, trip/cats 1
        {"6", 2},   // cats 1, trip/cats 1
        {"8", 1},   // cats 1
        {"3", std::nullopt},
        {"1", std::nullopt},
        {"10", std::nullopt},
        {"-2", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"2.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("per \"" + c.per + "\"");
        EXPECT_EQ(estimate(shoot_, {}, c.per), c.count);
    }
}

// An empty or blank text, a missing path and a file in place of a folder give no value, so the
// caller can tell them from a folder that has no grids. A usable watermark folder does not change
// that.
TEST_F(ShootCapacityEstimate, InputTextThatNamesNoFolderGivesNoEstimate)
{
    quillmere::testing::write_bytes(temp_ / "file.txt", "");
    for (const std::string& input : {std::string(), std::string("   "), path_text(temp_ / "missing"),
                                    path_text(temp_ / "file.txt"), path_text(shoot_ / "img0.jpg")}) {
        SCOPED_TRACE("\"" + input + "\"");
        EXPECT_EQ(estimate_capacity(input, "", "2"), std::nullopt);
        EXPECT_EQ(estimate_capacity(input, path_text(make_marks()), "2"), std::nullopt);
    }
}

TEST_F(ShootCapacityEstimate, FolderTextsAreTrimmed)
{
    EXPECT_EQ(estimate_capacity("  " + path_text(shoot_) + "\t", "", "2"), 10);
    // Trimming covers the ideographic space U+3000 as well as ASCII blanks. The result 9 instead
    // of 10 shows that the trimmed watermark text was found and applied.
    EXPECT_EQ(estimate_capacity("\u3000" + path_text(shoot_), " " + path_text(make_marks()) + "\n", "2"), 9);
}

// A watermark text that leads to no folder is treated as if none were given, and the full 10 is
// returned. A folder that exists but holds no images gives 0 instead, as a test below shows.
TEST_F(ShootCapacityEstimate, WatermarkTextThatNamesNoFolderCountsImagesOnly)
{
    quillmere::testing::write_bytes(temp_ / "file.png", "");
    for (const std::string& watermark :
         {std::string(), std::string("  "), path_text(temp_ / "missing"), path_text(temp_ / "file.png")}) {
        SCOPED_TRACE("\"" + watermark + "\"");
        EXPECT_EQ(estimate_capacity(path_text(shoot_), watermark, "2"), 10);
    }
}

TEST_F(ShootCapacityEstimate, OutputTreeInsideTheInputTreeIsLeftOutAsARunLeavesItOut)
{
    // Earlier grids in the output tree of shoot/out: 8 images, 4 more grids if counted.
    add_images(shoot_ / "out" / "shoot", 8, "grid");
    add_images(temp_ / "elsewhere" / "shoot", 8, "grid");
    const std::string shoot = path_text(shoot_);
    const std::string out = path_text(shoot_ / "out");
    // The tree left out is the output folder joined with the last name of the input: shoot/out and
    // shoot give shoot/out/shoot. An input that ends in a separator has an empty last name, so the
    // output folder itself is the tree. Nothing is left out if that tree does not exist or is the
    // input folder itself, and the 8 earlier grids then count: 10 + 4 = 14.
    const struct {
        const char* name;
        std::string input;
        std::string output;
        std::int64_t count;
    } cases[] = {
        {"no output folder", shoot, "", 14},
        {"output folder inside the input", shoot, out, 10},
        {"output text trimmed", shoot, " " + out + "\t", 10},
        {"input ending in a separator: the tree starts in the output folder", shoot + "/", out + "/shoot", 10},
        {"output tree elsewhere", shoot, path_text(temp_ / "elsewhere"), 14},
        {"output tree not made yet", shoot, path_text(shoot_ / "dogs"), 14},
        {"output tree that is the input folder", shoot, path_text(temp_.path()), 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(estimate_capacity(c.input, "", "2", ImageKinds::common, c.output), c.count);
    }
}

TEST_F(ShootCapacityEstimate, ARaisedCancelGivesNothing)
{
    // The estimate gets the flag's address and reads it there, so lowering the same flag is enough
    // for the second call to give its count.
    CancelFlag cancel{true};
    EXPECT_EQ(estimate_capacity(path_text(shoot_), "", "2", ImageKinds::common, "", &cancel), std::nullopt);
    cancel = false;
    EXPECT_EQ(estimate_capacity(path_text(shoot_), "", "2", ImageKinds::common, "", &cancel), 10);
}

// The folder exists, so its lack of usable images is a limit of 0 marks for each input folder. The
// four images in deep/cats are too far down to form a pool.
TEST_F(ShootCapacityEstimate, WatermarkFolderWithoutImagesAllowsNothing)
{
    const fs::path bare = temp_ / "bare";
    quillmere::testing::write_bytes(bare / "readme.txt", "");
    quillmere::testing::write_bytes(bare / "Cats" / "readme.txt", "");
    add_images(bare / "deep" / "cats", 4);  // second level: no pool
    EXPECT_EQ(estimate(shoot_, bare), 0);
}

TEST_F(ShootCapacityEstimate, FolderLinksInTheInputTreeAreNotFollowed)
{
    // These 20 photos would add 10 grids if the link were followed, and the second link would lead
    // back into shoot without end.
    add_images(temp_ / "elsewhere", 20);
    fs::create_directory_symlink(temp_ / "elsewhere", shoot_ / "linked");
    fs::create_directory_symlink(shoot_, shoot_ / "trip" / "loop");
    EXPECT_EQ(estimate(shoot_), 10);
}

// With HEIF, in has 4 photos and sub 2, which gives 2 + 1 = 3 grids. By common kinds a.jpg stands
// alone and makes none. The kinds apply to the watermark folder as well.
TEST_F(CapacityEstimate, PhoneFormatsCountOnlyWithHeifKinds)
{
    for (const char* name : {"in/a.jpg", "in/b.heic", "in/c.HEIF", "in/d.avif", "in/sub/e.AVIF", "in/sub/f.heif",
                             "marks/m.heic", "marks/n.avif", "marks/o.jpg"})
        quillmere::testing::write_bytes(temp_ / name, "");
    const fs::path in = temp_ / "in";
    const fs::path marks = temp_ / "marks";
    EXPECT_EQ(estimate_capacity(path_text(in), "", "2"), 0);
    EXPECT_EQ(estimate_capacity(path_text(in), "", "2", ImageKinds::with_heif), 3);
    EXPECT_EQ(estimate_capacity(path_text(in), path_text(marks), "2", ImageKinds::with_heif), 3);
    // At 4 per grid, in makes one grid, and the 2 photos in sub are too few.
    EXPECT_EQ(estimate_capacity(path_text(in), path_text(marks), "4", ImageKinds::with_heif), 1);
    // The top-level watermarks are shared: one .jpg without HEIF reading, three with it.
    add_images(in, 4);
    EXPECT_EQ(estimate_capacity(path_text(in), path_text(marks), "2"), 1);
    // in now holds 5 .jpg files and 3 phone files. By common kinds that is 2 grids cut to 1 by
    // marks/o.jpg; with HEIF it is 4 + 1 = 5 cut to 3.
    EXPECT_EQ(estimate_capacity(path_text(in), path_text(marks), "2", ImageKinds::with_heif), 3);
}

// A readable folder with too few photos counts 0 rather than giving no value, with or without
// watermarks.
TEST_F(CapacityEstimate, ExistingInputWithoutImagesCountsZero)
{
    quillmere::testing::write_bytes(temp_ / "in" / "notes.txt", "");
    add_images(temp_ / "in" / "single", 1);
    EXPECT_EQ(estimate(temp_ / "in"), 0);
    add_images(temp_ / "marks", 3);
    EXPECT_EQ(estimate(temp_ / "in", temp_ / "marks"), 0);
}

// Once a folder's name matches a subfolder, that pool alone serves it. The 5 possible grids are
// cut to 2, and the 10 top-level marks are not used to make up the difference.
TEST_F(CapacityEstimate, SmallSubfolderPoolLimitsItsFolderDespiteSpareTopLevel)
{
    add_images(temp_ / "in" / "cats", 10);  // 5 grids
    add_images(temp_ / "marks", 10, "logo");
    add_images(temp_ / "marks" / "CATS", 2, "cat");
    EXPECT_EQ(estimate(temp_ / "in", temp_ / "marks"), 2);
}

// A subfolder pool starts afresh for each folder it serves, so 5 marks allow 13 grids in total: 4,
// 4, and 7 cut to 5. The shared top-level pool in the next test works differently.
TEST_F(CapacityEstimate, FoldersSharingAKeyEachCountInFullAgainstThePool)
{
    add_images(temp_ / "in" / "a" / "cats", 8);  // 4 grids
    add_images(temp_ / "in" / "b" / "Cats", 8);  // 4 grids
    add_images(temp_ / "in" / "c" / "CATS", 14);  // 7 grids, more than the pool
    add_images(temp_ / "marks" / "cats", 5, "cat");
    EXPECT_EQ(estimate(temp_ / "in", temp_ / "marks"), 4 + 4 + 5);
}

// The unmatched folders draw on one common stock. They could make 3 + 3 + 1 = 7 grids, so 4 marks
// allow 4 in total and 50 marks leave the 7 as it is.
TEST_F(CapacityEstimate, UnmatchedFoldersShareTheTopLevelPool)
{
    add_images(temp_ / "in", 6);            // 3 grids
    add_images(temp_ / "in" / "x", 6);      // 3 grids
    add_images(temp_ / "in" / "y" / "z", 2);  // 1 grid
    add_images(temp_ / "few", 4, "logo");
    add_images(temp_ / "many", 50, "logo");
    EXPECT_EQ(estimate(temp_ / "in", temp_ / "few"), 4);
    EXPECT_EQ(estimate(temp_ / "in", temp_ / "many"), 7);
}

// With the key "cats" the input folder is tied to the one mark in Cats. With the separator added
// it falls back to the 5 top-level marks and gets its full 3, so the two texts for one folder give
// different counts.
TEST_F(CapacityEstimate, InputFolderItselfIsKeyedByTheLastComponentOfItsText)
{
    add_images(temp_ / "cats", 6);  // 3 grids
    add_images(temp_ / "marks", 5, "logo");
    add_images(temp_ / "marks" / "Cats", 1, "cat");
    EXPECT_EQ(estimate(temp_ / "cats", temp_ / "marks"), 1);
    // A text that ends in a separator has the empty key, which no subfolder has.
    EXPECT_EQ(estimate_capacity(path_text(temp_ / "cats") + "/", path_text(temp_ / "marks"), "2"), 3);
}

TEST_F(CapacityEstimate, CountsInTheThousandsAreGrouped)
{
    add_images(temp_ / "in", 2000);
    const auto count = estimate(temp_ / "in");
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(estimate_label(count), "Max grids available: 1,000");
}

// The dash stands for a missing value, so it must not be shown for a count of 0. Grouping starts
// at four digits.
TEST(EstimateLabel, ShowsTheCountOrAnEnDash)
{
    EXPECT_EQ(estimate_label(std::nullopt), "Max grids available: \u2013");
    EXPECT_EQ(estimate_label(0), "Max grids available: 0");
    EXPECT_EQ(estimate_label(999), "Max grids available: 999");
    EXPECT_EQ(estimate_label(1234567), "Max grids available: 1,234,567");
}

// The folder exists, so the text does name one and the answer is 0, not a missing value.
TEST_F(ShootCapacityEstimate, UnlistableInputFolderCountsZero)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    fs::permissions(shoot_, fs::perms::none);
    EXPECT_EQ(estimate(shoot_), 0);
}

TEST_F(ShootCapacityEstimate, UnlistableSubfolderCountsNothingWithItsSubtree)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    // trip has no grids of its own, but trip/cats below it goes too: 10 - 3 = 7.
    fs::permissions(shoot_ / "trip", fs::perms::none);
    EXPECT_EQ(estimate(shoot_), 7);
}

// The exception raised for an unlistable watermark folder is passed on to the caller and not
// turned into a missing value, so code that asks for an estimate has to expect it.
TEST_F(ShootCapacityEstimate, UnlistableWatermarkFolderEndsTheRun)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    // The marks must be written before the permissions go, since nothing can be added to the
    // folder afterwards.
    const fs::path marks = make_marks();
    fs::permissions(marks, fs::perms::none);
    EXPECT_THROW(estimate(shoot_, marks), fs::filesystem_error);
}

}  // namespace

// With the layout on, the grid size is columns times rows and images per grid is ignored: "3" is
// refused when it is the grid size but does no harm here. Layouts of 1 by 1 and 9 by 1 and a
// column text that is no number give no estimate.
TEST_F(CapacityEstimate, ACustomLayoutCountsItsColumnsTimesRowsPhotosPerGrid)
{
    // 20, 9 and 8 photos give 2 + 1 + 0 at nine per grid: the folder of 9 just fills one and the
    // folder of 8 just misses.
    add_images(temp_ / "in", 20);
    add_images(temp_ / "in" / "nine", 9);
    add_images(temp_ / "in" / "eight", 8);
    const struct {
        const char* layout;  // "" for off
        const char* columns;
        const char* rows;
        const char* per;
        std::optional<std::int64_t> count;
    } cases[] = {
        {"", "3", "3", "2", 18},        // 10 + 4 + 4 by images per grid
        {"true", "3", "3", "2", 3},     // 2 + 1 + 0: nine photos per grid
        {"true", "3", "3", "3", 3},     // images per grid is not read
        {"true", "1", "3", "2", 11},    // 6 + 3 + 2
        {"true", "2", "4", "2", 4},     // 2 + 1 + 1
        {"true", "1", "1", "2", std::nullopt},
        {"true", "9", "1", "2", std::nullopt},
        {"true", "three", "3", "2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.columns + "x" + c.rows + " per " + c.per);
        OptionTexts options;
        options[Option::input] = path_text(temp_ / "in");
        options[Option::per] = c.per;
        options[Option::layout] = c.layout;
        options[Option::layout_columns] = c.columns;
        options[Option::layout_rows] = c.rows;
        const std::optional<EstimatedGrids> estimate = estimate_grids(options);
        // Keeps a missing estimate as a missing count, so the cases without a value can be
        // compared without reading an empty optional.
        EXPECT_EQ(estimate ? std::optional(estimate->grids) : std::nullopt, c.count);
    }
}
