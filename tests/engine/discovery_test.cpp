/*
 * Checks which file names count as images, how folders are listed and walked, and how watermark
 * images are grouped into pools and picked for a folder. The tests work on real files: fixture
 * constructors build a tree under a TempDir, and results are mostly compared as native path text.
 * ImageKinds is tried on the name rule and again through the listing, the walk and the pools. Pool
 * tests run in two steps, build_watermark_map and then pool_for, whose result points into the
 * pools it was given. Tests that take permissions away first ask why_permissions_stop_nothing and
 * skip if it gives a reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/folder_walk.h"
#include "engine/files/image_files.h"
#include "engine/files/watermark_pools.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using quillmere::testing::why_permissions_stop_nothing;
using quillmere::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace fs = std::filesystem;

namespace {

// Nothing here decodes an image, so an empty file with an image name will do.
void touch(const fs::path& path)
{
    // Callers name files in folders that do not exist yet, so the fixtures rely on write_bytes
    // making the missing parents.
    quillmere::testing::write_bytes(path, "");
}

// The paths in the system's own text, to compare with other paths' native().
std::vector<fs::path::string_type> texts(const std::vector<fs::path>& paths)
{
    // Path equality compares element by element, so "a//b" equals "a/b"; comparing native text
    // also catches a changed separator.
    std::vector<fs::path::string_type> out;
    for (const auto& path : paths)
        out.push_back(path.native());
    return out;
}

// ---------------------------------------------------------------- the image file rule

TEST(HasImageExtension, LowerCasedNameEndsInAnImageEnding)
{
    // The bare name ".png" counts, although std::filesystem's extension() is empty for such a
    // name, so the rule has to look at the end of the text. The last case puts a two-byte é
    // between the dot and "png", which breaks the ending.
    const struct {
        const char* name;
        bool image;
    } cases[] = {
        {"a.png", true},         {"a.jpg", true},           {"a.jpeg", true},
        {"a.webp", true},        {"photo.JPG", true},       {"photo.JpEg", true},
        {"photo.PnG", true},     {"PHOTO.WEBP", true},      {".png", true},
        {"._IMG_0001.jpg", true}, {"two.dots.jpg", true},   {"Café.jpg", true},
        {"photo.jpg.txt", false}, {"photo.gif", false},     {"photo.bmp", false},
        {"photo.tiff", false},   {"photo.jpe", false},      {"photo.jfif", false},
        {"photopng", false},     {"png", false},            {"photo.png ", false},
        {"photo.png.", false},   {"photo.pn", false},       {"", false},
        {"photo.\xC3\xA9png", false},
    };
    for (const auto& c : cases) {
        // The loop stays on one line of source for the whole table, so the trace is what tells a
        // failing case from the others.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_image_extension(fs::path(c.name).native()), c.image);
    }
}

// Runs one table through both kinds: a phone format must be accepted with with_heif and refused
// with common, and a near miss such as "a.hei" or "a.heics", one letter short or long, must be
// refused by both.
TEST(HasImageExtension, PhoneFormatsAreImagesOnlyWithHeifKinds)
{
    const struct {
        const char* name;
        bool heif_image;  // with ImageKinds::with_heif; never with the common kinds
    } cases[] = {
        {"a.heic", true},  {"a.HEIC", true},      {"a.Heif", true},       {"a.avif", true},  {"a.AVIF", true},
        {"a.hei", false},  {"a.heics", false},    {"a.avif.txt", false},  {"heic", false},   {"a.hif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_image_extension(fs::path(c.name).native(), ImageKinds::with_heif), c.heif_image);
        EXPECT_FALSE(has_image_extension(fs::path(c.name).native(), ImageKinds::common));
    }
    // with_heif adds to the common endings and does not replace them.
    for (const char* common : {"a.jpg", "a.PNG", "a.jpeg", "a.webp"})
        EXPECT_TRUE(has_image_extension(fs::path(common).native(), ImageKinds::with_heif)) << common;
}

// Puts one tree through the walk, the plain listing and the watermark map, so that a kinds
// argument dropped on the way by one of them shows up as a wrong count.
TEST(ImageKindsListing, PhoneFilesCountInEveryListingOnlyWithHeifKinds)
{
    // The root holds 1 common image and 3 phone files, cats 1 and 1, marks 1 and 1, and marks/cats
    // a single phone file. That gives 1, 1, 1, 0 by common kinds and 4, 2, 2, 1 with HEIF.
    const TempDir temp;
    for (const char* name : {"a.jpg", "b.heic", "c.HEIF", "d.avif", "cats/e.png", "cats/f.Avif", "marks/g.heic",
                             "marks/h.png", "marks/cats/i.heic"})
        touch(temp / "tree" / name);
    const fs::path tree = temp / "tree";

    // Reduces a walk to pairs of relative folder and image count. ImageList::names is asked for
    // because the count is taken from the size of the name list.
    const auto walk_counts = [&](ImageKinds kinds) {
        std::vector<std::pair<std::string, std::size_t>> counts;
        walk_image_folders(
            tree,
            [&](WalkedFolder&& folder) { counts.emplace_back(folder.relative.string(), folder.images.size()); },
            ImageList::names, {}, kinds);
        // Sorted by folder name, so the comparison does not depend on the order of the visits; the
        // walk order has its own test below.
        std::sort(counts.begin(), counts.end());
        return counts;
    };
    using Counts = std::vector<std::pair<std::string, std::size_t>>;
    // Each folder is listed, and given, once.
    EXPECT_EQ(walk_counts(ImageKinds::common), (Counts{{".", 1}, {"cats", 1}, {"marks", 1}, {"marks/cats", 0}}));
    EXPECT_EQ(walk_counts(ImageKinds::with_heif), (Counts{{".", 4}, {"cats", 2}, {"marks", 2}, {"marks/cats", 1}}));

    // The listing stays in the folder itself: 4 with HEIF, where the whole tree would give 9.
    EXPECT_EQ(get_image_files(tree).size(), 1u);
    EXPECT_EQ(get_image_files(tree, ImageKinds::with_heif).size(), 4u);

    const WatermarkPools common = build_watermark_map(tree / "marks");
    EXPECT_EQ(common.top_level_images.size(), 1u);
    // marks/cats holds nothing but i.heic, so by common kinds it has no image and gets no key at
    // all, not an empty pool.
    EXPECT_TRUE(common.subfolder_map.empty());
    const WatermarkPools with_heif = build_watermark_map(tree / "marks", ImageKinds::with_heif);
    // g.heic joins h.png at the top level, and i.heic now gives the cats key its one image.
    EXPECT_EQ(with_heif.top_level_images.size(), 2u);
    EXPECT_EQ(with_heif.subfolder_map.at("cats").size(), 1u);
}

// ---------------------------------------------------------------- get_image_files

class GetImageFiles : public ::testing::Test {
protected:
    // Fills pics with five entries that must be listed (two photos, empty.png, .hidden.webp and
    // link.png) and with others that must not: wrong endings, a folder with an image name, a
    // broken link and a link to a folder. A new image here changes the count of 5 that a test
    // below expects.
    GetImageFiles()
    {
        touch(pics_ / "photo.JPG");
        touch(pics_ / "photo.JpEg");
        touch(pics_ / "empty.png");             // content is never looked at
        touch(pics_ / ".hidden.webp");          // hidden files count
        touch(pics_ / "photo.jpg.txt");
        touch(pics_ / "movie.gif");
        touch(pics_ / "album.png" / "inner.png");  // a directory is never an image
        touch(temp_ / "elsewhere" / "real.png");
        // A link is judged by its target: this one leads to a regular file and counts. The next
        // two have image names as well, but lead to nothing and to a folder.
        fs::create_symlink(temp_ / "elsewhere" / "real.png", pics_ / "link.png");
        fs::create_symlink(temp_ / "elsewhere" / "gone.jpg", pics_ / "broken.jpg");
        fs::create_directory_symlink(temp_ / "elsewhere", pics_ / "folderlink.jpg");
    }

    // Must stay declared before pics_, whose initialiser uses it; members are initialised in the
    // order of declaration.
    TempDir temp_;
    fs::path pics_ = temp_ / "pics";
};

// link.png has to come back under its own path in pics, not under that of the file it points to.
TEST_F(GetImageFiles, ListsRegularFilesWithImageNames)
{
    EXPECT_THAT(texts(get_image_files(pics_)),
                UnorderedElementsAre((pics_ / "photo.JPG").native(), (pics_ / "photo.JpEg").native(),
                                     (pics_ / "empty.png").native(), (pics_ / ".hidden.webp").native(),
                                     (pics_ / "link.png").native()));
}

TEST_F(GetImageFiles, PathsAreTheFolderTextJoinedWithTheName)
{
    // Neither made absolute nor normalised: the caller's text is kept as it is.
    const fs::path roundabout = temp_ / "elsewhere" / ".." / "pics";
    // The ".." resolves because the fixture has made elsewhere as a real folder.
    const auto images = get_image_files(roundabout);
    // Stops the test on a wrong count; with an empty list the loop below would pass without
    // checking a path.
    ASSERT_EQ(images.size(), 5u);
    for (const auto& image : images)
        EXPECT_EQ(image, roundabout / image.filename());
}

// A missing path, a regular file, a broken link and the empty path give an empty list instead of
// an exception.
TEST_F(GetImageFiles, NothingToListGivesAnEmptyList)
{
    EXPECT_THAT(get_image_files(temp_ / "missing"), IsEmpty());
    EXPECT_THAT(get_image_files(pics_ / "photo.JPG"), IsEmpty());
    EXPECT_THAT(get_image_files(pics_ / "broken.jpg"), IsEmpty());
    EXPECT_THAT(get_image_files(""), IsEmpty());
}

TEST_F(GetImageFiles, UnlistableFolderGivesAnEmptyList)
{
    // With a reason given, clearing the permission bits would not keep this process out and the
    // expectation below could not hold, so the test is skipped.
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    // Done after the constructor has filled the folder, so there are images that would be listed
    // if the folder could still be read.
    fs::permissions(pics_, fs::perms::none);
    EXPECT_THAT(get_image_files(pics_), IsEmpty());
}

// ---------------------------------------------------------------- walk_image_folders

struct Visit {
    // Path below the root with forward slashes on each platform, and "." for the root itself.
    std::string relative;
    fs::path path;
    std::vector<fs::path> images;
};

// Runs the walk and keeps one Visit per callback, in callback order. The folder's path and names
// are copied out, so the visits stay usable after the walk has ended.
std::vector<Visit> walk(const fs::path& root)
{
    std::vector<Visit> visits;
    walk_image_folders(root, [&](WalkedFolder&& folder) {
        std::vector<fs::path> images;
        // The walk hands over bare names here, so each is joined to the folder's path to be
        // comparable with what get_image_files returns.
        for (std::size_t at = 0; at < folder.images.size(); ++at)
            images.push_back(folder.path / folder.images[at]);
        visits.push_back({folder.relative.generic_string(), folder.path, std::move(images)});
    });
    return visits;
}

// Keeps the order of the visits, which lets a test check the order with ElementsAre.
std::vector<std::string> relatives(const std::vector<Visit>& visits)
{
    std::vector<std::string> out;
    for (const auto& visit : visits)
        out.push_back(visit.relative);
    return out;
}

class WalkImageFolders : public ::testing::Test {
protected:
    // Builds a tree with nested folders, folders without images (A2 and B1), a folder named like
    // an image, a linked image and three folder links. Expected orders and counts in the tests
    // below depend on exactly this tree.
    WalkImageFolders()
    {
        touch(root_ / "top.png");
        touch(root_ / "notes.txt");
        touch(root_ / "A" / "a.jpg");
        touch(root_ / "A" / "A1" / "a1.JPEG");
        touch(root_ / "A" / "A1" / "deep" / "d.webp");
        fs::create_directories(root_ / "A" / "A2");
        touch(root_ / "B" / "b.png");
        fs::create_directories(root_ / "B" / "B1");
        touch(root_ / "C" / "c.png");
        touch(root_ / "dir.png" / "inside.png");
        touch(temp_ / "outside" / "o.png");
        // A link to a file is treated differently from the folder links below: it counts as an
        // image of C.
        fs::create_symlink(temp_ / "outside" / "o.png", root_ / "C" / "linked.png");
        // Links to folders are not descended into: one to a folder outside,
        // one to a sibling, and one that loops back to the root.
        fs::create_directory_symlink(temp_ / "outside", root_ / "to-outside");
        fs::create_directory_symlink(root_ / "A", root_ / "B" / "to-A");
        // Following this one would lead from C back to the root without end.
        fs::create_directory_symlink(root_, root_ / "C" / "loop");
    }

    TempDir temp_;
    fs::path root_ = temp_ / "root";
};

// A2 and B1 appear although they hold no images, dir.png is visited as a folder, and to-outside,
// B/to-A and C/loop are missing because they are links. Capitals come before small letters, so
// dir.png follows C.
TEST_F(WalkImageFolders, VisitsEachFolderOnceTopDown)
{
    // Each folder directly followed by its whole subtree, siblings in name order.
    EXPECT_THAT(relatives(walk(root_)),
                ElementsAre(".", "A", "A/A1", "A/A1/deep", "A/A2", "B", "B/B1", "C", "dir.png"));
}

TEST_F(WalkImageFolders, EachFolderComesWithItsPathAndImages)
{
    for (const auto& visit : walk(root_)) {
        SCOPED_TRACE(visit.relative);
        // The root's path must be the text passed in; joining "." to it would give a different
        // text.
        if (visit.relative == ".")
            EXPECT_EQ(visit.path.native(), root_.native());
        else
            EXPECT_EQ(visit.path.native(), (root_ / visit.relative).native());
        // The walk and get_image_files have to agree on what a folder's images are; names are
        // compared without order.
        EXPECT_THAT(texts(visit.images), UnorderedElementsAreArray(texts(get_image_files(visit.path))));
    }
    const auto visits = walk(root_);
    const auto c = std::find_if(visits.begin(), visits.end(), [](const Visit& v) { return v.relative == "C"; });
    // Must stop the test here, since the next check reads through the iterator.
    ASSERT_NE(c, visits.end());
    EXPECT_THAT(texts(c->images),
                UnorderedElementsAre((root_ / "C" / "c.png").native(), (root_ / "C" / "linked.png").native()));
    // The root comes first in a walk, so front() is the root's visit. notes.txt and the folder
    // dir.png are not among its images.
    EXPECT_THAT(texts(visits.front().images), ElementsAre((root_ / "top.png").native()));

    // Counting only gives the same folders with the same counts and no paths.
    std::vector<std::size_t> counts;
    // In this mode the number arrives in image_count and the name list stays empty, so code that
    // reads images.size() would see 0.
    walk_image_folders(
        root_,
        [&](WalkedFolder&& folder) {
            EXPECT_TRUE(folder.images.empty());
            counts.push_back(folder.image_count);
        },
        ImageList::count_only);
    // Compared by position, so both modes must also visit in the same order. For this tree that is
    // 1, 1, 1, 1, 0, 1, 0, 2, 1, from the root to dir.png.
    std::vector<std::size_t> listed;
    for (const auto& visit : visits)
        listed.push_back(visit.images.size());
    EXPECT_EQ(counts, listed);
}

// The callback is not called even once, so a caller sees no visit for the root either.
TEST_F(WalkImageFolders, RootThatIsNoFolderGivesNothing)
{
    EXPECT_THAT(walk(temp_ / "missing"), IsEmpty());
    EXPECT_THAT(walk(root_ / "top.png"), IsEmpty());
}

TEST_F(WalkImageFolders, UnlistableFolderIsPassedOverWithItsSubtree)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    // A still shows up in the root's listing but cannot be read itself. It is left out along with
    // A1, deep and A2, and the walk goes on with B.
    fs::permissions(root_ / "A", fs::perms::none);
    EXPECT_THAT(relatives(walk(root_)), ElementsAre(".", "B", "B/B1", "C", "dir.png"));
}

// ---------------------------------------------------------------- watermark pools

// The watermark folder of the worked example:
//   marks/ logo-a.png logo-b.PNG stamp.jpeg notes.txt
//   marks/Cats/ c1.png c2.webp info.txt
//   marks/dogs/            (empty)
//   marks/Birds/old/b1.png (nothing directly in Birds)
//   marks/fish.png/f1.png  (a folder with an image name)
class BuildWatermarkMap : public ::testing::Test {
protected:
    // Changes here shift the counts used below: 3 images at the top level and 2 in Cats.
    BuildWatermarkMap()
    {
        touch(marks_ / "logo-a.png");
        touch(marks_ / "logo-b.PNG");
        touch(marks_ / "stamp.jpeg");
        touch(marks_ / "notes.txt");
        touch(marks_ / "Cats" / "c1.png");
        touch(marks_ / "Cats" / "c2.webp");
        touch(marks_ / "Cats" / "info.txt");
        fs::create_directories(marks_ / "dogs");
        touch(marks_ / "Birds" / "old" / "b1.png");
        touch(marks_ / "fish.png" / "f1.png");
    }

    // Native text of a path below marks_, in the form that texts() gives, so the two can be
    // matched directly.
    fs::path::string_type mark(const fs::path& relative) const { return (marks_ / relative).native(); }

    TempDir temp_;
    fs::path marks_ = temp_ / "marks";
};

// The key is lower-cased while the paths keep the spelling on disk: key "cats" holds Cats/c1.png.
// dogs and Birds have no image directly inside and so no key, and b1.png, two levels down, appears
// in neither place.
TEST_F(BuildWatermarkMap, SortsTopLevelAndDirectSubfolderImages)
{
    const WatermarkPools pools = build_watermark_map(marks_);
    EXPECT_THAT(texts(pools.top_level_images),
                UnorderedElementsAre(mark("logo-a.png"), mark("logo-b.PNG"), mark("stamp.jpeg")));
    std::vector<std::string> keys;
    for (const auto& [key, images] : pools.subfolder_map)
        keys.push_back(key);
    EXPECT_THAT(keys, UnorderedElementsAre("cats", "fish.png"));
    EXPECT_THAT(texts(pools.subfolder_map.at("cats")),
                UnorderedElementsAre(mark("Cats/c1.png"), mark("Cats/c2.webp")));
    EXPECT_THAT(texts(pools.subfolder_map.at("fish.png")), ElementsAre(mark("fish.png/f1.png")));
}

// pool_for returns a pointer to one of the lists in the pools, so the cases compare addresses: a
// list with equal contents from elsewhere would not pass, and the pools must outlive the result.
TEST_F(BuildWatermarkMap, PoolSelectionFollowsTheFolderKey)
{
    const WatermarkPools pools = build_watermark_map(marks_);
    const PathList* top = &pools.top_level_images;
    const PathList* cats = &pools.subfolder_map.at("cats");
    const PathList* fish = &pools.subfolder_map.at("fish.png");
    // The folders named here are not on disk; the choice rests on the last name in the text, so
    // "shoot/trip/cats" and "shoot/CATS" reach the same pool.
    const struct {
        const char* folder;
        const PathList* pool;
    } cases[] = {
        {"shoot", top},
        {"shoot/CATS", cats},
        {"shoot/trip/cats", cats},
        {"shoot/dogs", top},  // the empty dogs subfolder has no key
        {"shoot/Birds", top},
        {"shoot/Birds/old", top},  // second-level names are never keys
        {"shoot/fish.png", fish},
        {"shoot/cats-2", top},  // the whole name must match
        {"shoot/", top},        // ends in a separator: the empty key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(pool_for(c.folder, pools), c.pool);
    }
}

// With no top-level images to fall back on, a folder without a matching key gets a null pointer
// rather than a pointer to an empty list. Callers have to check for that.
TEST_F(BuildWatermarkMap, WithoutTopLevelImagesUnmatchedFoldersHaveNoPool)
{
    const fs::path marks2 = temp_ / "marks2";
    touch(marks2 / "Cats" / "one.png");
    touch(marks2 / "Cats" / "two.jpg");
    const WatermarkPools pools = build_watermark_map(marks2);
    ASSERT_THAT(pools.top_level_images, IsEmpty());
    const PathList* cats = &pools.subfolder_map.at("cats");
    const struct {
        const char* folder;
        const PathList* pool;
    } cases[] = {
        {"shoot", nullptr},      {"shoot/CATS", cats},         {"shoot/trip/cats", cats},
        {"shoot/dogs", nullptr}, {"shoot/Birds", nullptr},     {"shoot/Birds/old", nullptr},
        {"shoot/fish.png", nullptr}, {"/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(pool_for(c.folder, pools), c.pool);
    }
}

TEST_F(BuildWatermarkMap, TwoBuildsGiveTheSamePathsInFreshRandomOrders)
{
    // Brings the top level from 3 to 11 images and Cats from 2 to 10, so that two shuffles are
    // very unlikely to agree.
    for (int i = 0; i < 8; ++i) {
        touch(marks_ / ("extra" + std::to_string(i) + ".png"));
        touch(marks_ / "Cats" / ("extra" + std::to_string(i) + ".jpg"));
    }
    const WatermarkPools first = build_watermark_map(marks_);
    const WatermarkPools second = build_watermark_map(marks_);
    // The set of paths must be stable from build to build; the order is checked separately below.
    EXPECT_THAT(texts(second.top_level_images), UnorderedElementsAreArray(texts(first.top_level_images)));
    EXPECT_THAT(texts(second.subfolder_map.at("cats")),
                UnorderedElementsAreArray(texts(first.subfolder_map.at("cats"))));

    // Eleven and ten entries: a repeat of the same order by chance is negligible,
    // so the same order on every build means no fresh shuffle.
    bool top_differs = false;
    bool cats_differ = false;
    // Makes up to five more builds and stops once both pools have shown a new order. Ten entries
    // have 3,628,800 orders, so one chance repeat is already rare and five in a row far more so.
    for (int attempt = 0; attempt < 5 && !(top_differs && cats_differ); ++attempt) {
        const WatermarkPools again = build_watermark_map(marks_);
        // The flag keeps an earlier difference, so a later build that happens to repeat the first
        // order does not clear it.
        top_differs = top_differs || again.top_level_images != first.top_level_images;
        cats_differ = cats_differ || again.subfolder_map.at("cats") != first.subfolder_map.at("cats");
    }
    EXPECT_TRUE(top_differs);
    EXPECT_TRUE(cats_differ);
}

// Unlike walk_image_folders, which does not descend into linked folders, the watermark map takes a
// linked subfolder as a pool.
TEST_F(BuildWatermarkMap, LinksCountByWhatTheyPointTo)
{
    // A link to the folder itself and a link to a subfolder both serve as folders;
    // a link to an image serves as an image, a broken one does not.
    touch(temp_ / "more" / "m1.png");
    fs::create_directory_symlink(temp_ / "more", marks_ / "Linked");
    fs::create_symlink(temp_ / "more" / "m1.png", marks_ / "linked-logo.png");
    fs::create_symlink(temp_ / "gone.png", marks_ / "broken.png");
    fs::create_directory_symlink(marks_, temp_ / "marks-link");

    // Built through the link, so the returned paths must begin with the link's text and not with
    // the folder it leads to.
    const WatermarkPools pools = build_watermark_map(temp_ / "marks-link");
    const fs::path base = temp_ / "marks-link";
    EXPECT_THAT(texts(pools.top_level_images),
                UnorderedElementsAre((base / "logo-a.png").native(), (base / "logo-b.PNG").native(),
                                     (base / "stamp.jpeg").native(), (base / "linked-logo.png").native()));
    // Checked first because at() would throw on a missing key.
    ASSERT_TRUE(pools.subfolder_map.contains("linked"));
    EXPECT_THAT(texts(pools.subfolder_map.at("linked")), ElementsAre((base / "Linked" / "m1.png").native()));
}

// An empty path, a missing one, a regular file and a broken link are taken as no watermark folder
// and raise nothing. A folder that exists but cannot be listed is another matter and throws, as a
// test below shows.
TEST_F(BuildWatermarkMap, NoFolderGivesEmptyPools)
{
    fs::create_symlink(temp_ / "gone", temp_ / "broken-link");
    for (const fs::path& root : {fs::path(), temp_ / "missing", marks_ / "logo-a.png", temp_ / "broken-link"}) {
        SCOPED_TRACE(root.native());
        const WatermarkPools pools = build_watermark_map(root);
        EXPECT_THAT(pools.top_level_images, IsEmpty());
        EXPECT_THAT(pools.subfolder_map, IsEmpty());
    }
}

// x.png lies two levels down, where no pool looks, so empty() holds even though the tree contains
// an image.
TEST_F(BuildWatermarkMap, FolderWithoutAnyImageGivesEmptyPools)
{
    const fs::path bare = temp_ / "bare";
    touch(bare / "readme.txt");
    touch(bare / "empty" / "readme.txt");
    touch(bare / "deep" / "deeper" / "x.png");
    EXPECT_TRUE(build_watermark_map(bare).empty());
}

// In byte order the names run CATS, Cats, cats. The pool under "cats" must therefore be the 3
// lower images, not the 2 upper ones and not all 5.
TEST_F(BuildWatermarkMap, NamesDifferingOnlyInCaseShareOneKeyWithoutMerging)
{
    // This file system tells Cats from cats. The later subfolder in byte
    // order of the names that holds images wins, whatever the listing order;
    // one without images replaces nothing.
    const fs::path marks = temp_ / "cased";
    touch(marks / "Cats" / "upper1.png");
    touch(marks / "Cats" / "upper2.png");
    touch(marks / "cats" / "lower1.png");
    touch(marks / "cats" / "lower2.png");
    touch(marks / "cats" / "lower3.png");
    touch(marks / "CATS" / "readme.txt");

    const WatermarkPools pools = build_watermark_map(marks);
    ASSERT_EQ(pools.subfolder_map.size(), 1u);
    EXPECT_THAT(texts(pools.subfolder_map.at("cats")),
                UnorderedElementsAreArray(texts(get_image_files(marks / "cats"))));
}

// The failure reaches the caller as an exception, so an unreadable watermark folder cannot be
// mistaken for one that holds no images.
TEST_F(BuildWatermarkMap, UnlistableFolderFailsTheBuild)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    fs::permissions(marks_, fs::perms::none);
    EXPECT_THROW(build_watermark_map(marks_), fs::filesystem_error);
}

// One unreadable subfolder does not fail the build. It loses its key, so folders named cats would
// then fall back to the 3 top-level images.
TEST_F(BuildWatermarkMap, UnlistableSubfolderIsLeftOut)
{
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    fs::permissions(marks_ / "Cats", fs::perms::none);
    const WatermarkPools pools = build_watermark_map(marks_);
    EXPECT_FALSE(pools.subfolder_map.contains("cats"));
    EXPECT_TRUE(pools.subfolder_map.contains("fish.png"));
    EXPECT_EQ(pools.top_level_images.size(), 3u);
}

// ---------------------------------------------------------------- folder keys

TEST(FolderKey, LastComponentLowerCased)
{
    // Lower-casing goes beyond ASCII: É becomes é, and the Kelvin sign U+212A becomes a plain k,
    // which gives "key". Accents are not dropped, so "Cafe" and "café" stay different keys. A text
    // that ends in a separator has an empty last component and so an empty key.
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"shoot", "shoot"},
        {"shoot/CATS", "cats"},
        {"/home/me/shoot/trip/Cats", "cats"},
        {"shoot/fish.png", "fish.png"},
        {"shoot/CAFÉ", "café"},
        {"shoot/Cafe", "cafe"},
        {"shoot/\u212Aey", "key"},
        {"shoot/Ab\xFF", "ab\xFF"},  // bytes that are not UTF-8 stay as they are
        {"shoot/", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(folder_key(c.path), c.key);
    }
}

TEST(PoolFor, MatchesCaseInsensitivelyButOtherwiseExactly)
{
    // Filled by hand, without any files: pool_for needs nothing but the map and the top-level
    // list. The keys are written in lower case, the form build_watermark_map gives them.
    WatermarkPools pools;
    pools.top_level_images = {"marks/t.png"};
    pools.subfolder_map["café"] = {"marks/Café/c.png"};
    pools.subfolder_map["cats"] = {"marks/cats/k.png"};
    const PathList* top = &pools.top_level_images;
    // Taken after the last key is added, so no later insertion can disturb the address.
    const PathList* cafe = &pools.subfolder_map.at("café");
    EXPECT_EQ(pool_for("shoot/CAFÉ", pools), cafe);
    EXPECT_EQ(pool_for("shoot/Café", pools), cafe);
    EXPECT_EQ(pool_for("shoot/Cafe", pools), top);
    EXPECT_EQ(pool_for("shoot/Cafe\u0301", pools), top);  // decomposed form is another name
    EXPECT_EQ(pool_for("shoot/cats 2", pools), top);
    EXPECT_EQ(pool_for("shoot/CATS", pools), &pools.subfolder_map.at("cats"));
}

}  // namespace
