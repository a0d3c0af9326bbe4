// Where the files the program writes may land, how a write is made whole,
// and how a file found in a grid's place is told to be a whole grid.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/decode/whole_image.h"
#include "engine/files/atomic_file.h"
#include "engine/files/output_place.h"
#include "engine/library/encode.h"
#include "engine/library/library_image.h"
#include "tests/support/fixtures.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;
using ::testing::UnorderedElementsAre;

namespace {

// Each case is a target path with the outcome expected of it, and the loop below runs them in one
// directory. A refused target must throw UnwritablePlace, an accepted one must hold the new bytes
// where the path really leads, and in both cases the target must keep its kind.
TEST(WriteAtomically, LandsOnAFileOrAFreeNameThroughLinksAndNeverOnWhatIsNoFile)
{
    TempDir dir;
    write_bytes(dir / "old.txt", "old");
    // Owner-only access is set before the write, so that the check after the loop can tell whether
    // replacing the contents kept it.
    fs::permissions(dir / "old.txt", fs::perms::owner_read | fs::perms::owner_write);
    write_bytes(dir / "behind/kept.txt", "old");
    fs::create_symlink(dir / "behind/kept.txt", dir / "link.txt");
    // A relative link target is resolved from the folder that holds the link, so this one leads to
    // behind/new.txt. The folder exists because kept.txt was put there, but the name in it is
    // still free.
    fs::create_symlink("behind/new.txt", dir / "dangling.txt");
    fs::create_directories(dir / "folder.txt");
#ifndef _WIN32  // Windows file systems hold neither FIFOs nor devices
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    // Making a device node takes root's rights. Without them the device case below falls back on
    // the FIFO, so the table keeps its shape and still expects a refusal.
    if (running_as_root()) {
        ASSERT_EQ(mknod((dir / "device.txt").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
#endif

    struct Case {
        const char* name;
        fs::path target;
        fs::path written;  // where the bytes land; empty: refused
        fs::file_type left = fs::file_type::regular;  // what the target is afterwards
    };
    const std::vector<Case> cases = {
        {"a free name", dir / "new.txt", dir / "new.txt"},
        {"a regular file", dir / "old.txt", dir / "old.txt"},
        {"a link to a file", dir / "link.txt", dir / "behind/kept.txt", fs::file_type::symlink},
        {"a link to a free name", dir / "dangling.txt", dir / "behind/new.txt", fs::file_type::symlink},
        {"a folder", dir / "folder.txt", {}, fs::file_type::directory},
#ifndef _WIN32
        {"a FIFO", dir / "fifo.txt", {}, fs::file_type::fifo},
        {"a device", dir / (running_as_root() ? "device.txt" : "fifo.txt"), {},
         running_as_root() ? fs::file_type::character : fs::file_type::fifo},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written.empty()) {
            EXPECT_THROW(write_bytes_atomically(c.target, "new"), UnwritablePlace);
        } else {
            write_bytes_atomically(c.target, "new");
            EXPECT_EQ(read_bytes(c.written), "new");
        }
        // symlink_status looks at the link itself. With fs::status, a link that had been replaced
        // by a regular file would go unnoticed.
        EXPECT_EQ(fs::symlink_status(c.target).type(), c.left);
    }
    EXPECT_EQ(fs::status(dir / "old.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // This covers the refused targets as well: a write that throws must not leave its temporary
    // file behind either.
    for (const std::string& file : files_below(dir.path()))
        EXPECT_FALSE(file.ends_with(".part")) << file;
}

TEST(WriteAtomically, ATemporaryFileLeftByAKilledWriteIsRemovedForItsTargetOnly)
{
    TempDir dir;
    const fs::path mine = dir / "1.jpg";
    const fs::path others = dir / "2.jpg";
    // Two leftovers of one target need two different names. If temporary_beside gave the same name
    // twice, the count of five files below would come out as four.
    write_bytes(temporary_beside(mine), "cut short");
    write_bytes(temporary_beside(mine), "cut short again");
    const fs::path others_temporary = temporary_beside(others);
    write_bytes(others_temporary, "being written by another shard");
    write_bytes(dir / ".quillmere-0123456789abcdef.part", "a name of older versions");
    write_bytes(dir / "3.jpg", "a grid");
    ASSERT_EQ(files_below(dir.path()).size(), 5u);

    // Only 1.jpg is named as a target, so its two leftovers go. The temporary of 2.jpg, the .part
    // file whose name belongs to neither and the finished 3.jpg must all stay.
    remove_stale_temporaries(dir.path(), {mine});
    EXPECT_THAT(files_below(dir.path()), UnorderedElementsAre(".quillmere-0123456789abcdef.part",
                                                              others_temporary.filename().string(), "3.jpg"));
}

TEST(WholeImage, TellsAWholeGridFromOneCutShortOfAnotherSizeOrFormatOrNoFile)
{
    TempDir dir;
    const PixelSize size{60, 120};
    const vips::VImage grid = photo_like(size.width, size.height, 3);
    struct Case {
        const char* name;
        OutputFormat format;
        std::function<void(const fs::path&)> make;
        std::string why;  // empty: whole
    };
    const auto encoded = [&](OutputFormat format) { return encode_image(grid, format, 90, false); };
    const auto cut_end = [&](OutputFormat format) {
        // The format is copied into the returned function because the parameter is gone by the
        // time a case runs. The copied encoder still refers to the grid, so the cases must run
        // within this test.
        return [=](const fs::path& file) {
            const std::string bytes = encoded(format);
            // Dropping the last 20 bytes leaves the start of the file as it was, so a check that
            // looked no further than the header could take it for whole.
            write_bytes(file, bytes.substr(0, bytes.size() - 20));
        };
    };
    std::vector<Case> cases;
    for (const OutputFormat format : {OutputFormat::jpeg, OutputFormat::webp, OutputFormat::avif, OutputFormat::png}) {
        // The loop variable is captured by value, since the files are made in a later loop.
        cases.push_back({"whole", format, [=](const fs::path& file) { write_bytes(file, encoded(format)); }, ""});
        // The formats whose header reads without their end say it is cut short.
        const bool framed_end = format == OutputFormat::jpeg;
        cases.push_back({"its end cut off", format, cut_end(format), framed_end ? "is cut short" : "*"});
        cases.push_back({"empty", format, [](const fs::path& file) { write_bytes(file, ""); }, "is empty"});
    }
    cases.push_back({"another size", OutputFormat::jpeg,
                     [](const fs::path& file) { write_solid_image(file, 10, 10, {1, 2, 3}); },
                     "is 10 x 10 pixels, not 60 x 120"});
    cases.push_back({"another format", OutputFormat::jpeg,
                     [&](const fs::path& file) { write_bytes(file, encoded(OutputFormat::png)); },
                     "is not a JPEG file"});
    cases.push_back({"a folder", OutputFormat::jpeg, [](const fs::path& file) { fs::create_directories(file); },
                     "is not a file"});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::string(file_extension(c.format)));
        // The running index gives each case a path of its own, so no case finds the file or folder
        // of an earlier one.
        const fs::path file = dir / ("grid" + std::to_string(index++) + std::string(file_extension(c.format)));
        c.make(file);
        const std::optional<std::string> why = why_not_whole_image(file, c.format, size);
        // Three kinds of expectation: an empty text wants no complaint, "*" wants some complaint
        // whatever its wording, and other texts must match exactly.
        if (c.why.empty())
            EXPECT_EQ(why, std::nullopt);
        else if (c.why == "*")
            EXPECT_TRUE(why.has_value());
        else
            EXPECT_EQ(why, c.why);
    }
}

}  // namespace
