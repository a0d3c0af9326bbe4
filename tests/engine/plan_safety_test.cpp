/*
 * Runs whole jobs and compares the lines they report and the files they leave with what a plan
 * must refuse or respect. The fixture makes a small photo folder and settings to match, tables of
 * cases then bend the folders or the settings, and run_job_lines gives the outcome as text. Where
 * a refusal must leave the disk alone, the order matters: arrange the folders, take a snapshot,
 * run the job, compare with a second snapshot. The remaining tests cover output inside the photo
 * tree, the estimate against the planned total, and long file names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/estimate/capacity_estimate.h"
#include "engine/job/job_params.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

// Every file below `root` with its bytes, to show that a refused job changed nothing.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root)
{
    // Keyed by the name relative to root, so comparing two maps finds an added, removed or renamed
    // file as well as changed bytes.
    std::map<std::string, std::string> files;
    for (const auto& name : files_below(root))
        files[name] = read_bytes(root / name);
    return files;
}

class PlanSafetyTest : public ::testing::Test {
protected:
    PlanSafetyTest()
    {
        // Four photos make the two grids behind the "0/2" and "2/2" in the expected lines, at two
        // photos a grid. The job mirrors the input folder's own name below the output folder, so
        // they go to out/ph/1.jpg and out/ph/2.jpg.
        write_images(dir / "par/ph", 4);
        params.input_path = (dir / "par/ph").string();
        params.output_path = (dir / "out").string();
        params.total_w = 20;
        params.total_h = 40;
    }

    std::string with_dir(std::string text) const
    {
        // Replaces each {dir}, five characters long, and searches again from the start. This ends
        // only because the folder's path does not itself contain {dir}.
        for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
            text.replace(at, 5, dir.path().string());
        return text;
    }

    TempDir dir;
    JobParams params;
};

TEST_F(PlanSafetyTest, APlanThatWouldReplaceWhatTheJobReadsIsRefusedBeforeAnythingIsWritten)
{
    // Kept apart from params, which the loop below resets for each case.
    const std::string photos = (dir / "par/ph").string();
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir, JobParams& params)> arrange;
        std::string error;  // the start of the one error line; {dir} stands for the temporary folder
    };
    const std::vector<Case> cases = {
        {"output folder whose mirror is the photo folder",
         [](const std::filesystem::path& d, JobParams& p) { p.output_path = (d / "par").string(); },
         "Output folder '{dir}/par/ph/.' is the photo folder '{dir}/par/ph': choose an output folder outside the photos."},
        {"the same folder spelt with ./",
         [](const std::filesystem::path& d, JobParams& p) { p.output_path = (d / "par/./").string(); },
         "Output folder '{dir}/par/./ph/.' is the photo folder '{dir}/par/ph'"},
        {"mirror folder that is a link to the photo folder",
         [](const std::filesystem::path& d, JobParams&) {
             // The loop has removed out, so the parent folder must be made again before a link can
             // be placed in it.
             std::filesystem::create_directories(d / "out");
             std::filesystem::create_directory_symlink(d / "par/ph", d / "out/ph");
         },
         "Output folder '{dir}/out/ph/.' is the photo folder '{dir}/par/ph'"},
        {"target that is a link to a photo",
         [](const std::filesystem::path& d, JobParams&) {
             std::filesystem::create_directories(d / "out/ph");
             // The link sits at the second grid's target and leads to another photo, 3.jpg. The
             // error must name the photo the link ends at, and must come before the first grid,
             // whose own target 1.jpg is free, is written.
             std::filesystem::create_symlink(d / "par/ph/3.jpg", d / "out/ph/2.jpg");
         },
         "Output file '{dir}/out/ph/./2.jpg' would replace the photo '{dir}/par/ph/3.jpg': choose an output folder outside "
         "the photos."},
        {"target that is a hard link to a photo",
         [](const std::filesystem::path& d, JobParams&) {
             std::filesystem::create_directories(d / "out/ph");
             // A hard link has no target path to follow: out/ph/1.jpg and par/ph/0.jpg are two
             // names of one file. Comparing resolved paths would miss it, so this case needs the
             // files themselves to be compared.
             std::filesystem::create_hard_link(d / "par/ph/0.jpg", d / "out/ph/1.jpg");
         },
         "Output file '{dir}/out/ph/./1.jpg' would replace the photo '{dir}/par/ph/0.jpg'"},
        {"target that is a watermark",
         [](const std::filesystem::path& d, JobParams& p) {
             // The first target, 1.jpg, is itself one of the two marks in the watermark folder.
             // mark.png shares the folder but no grid's name, so the error has to name 1.jpg.
             write_rgba_png(d / "out/ph/1.jpg", 8, 8, {255, 0, 0}, 100);
             write_rgba_png(d / "out/ph/mark.png", 8, 8, {255, 0, 0}, 100);
             p.watermark_path = (d / "out/ph").string();
         },
         "Output file '{dir}/out/ph/./1.jpg' would replace the watermark '{dir}/out/ph/1.jpg': choose an output folder "
         "outside the watermark folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the links and marks of the case before. remove_all deletes a symbolic link itself
        // and does not follow it, so the photos behind the links stay for the next case.
        std::filesystem::remove_all(dir / "out");
        // Cases change the output and watermark paths, so the settings start afresh; otherwise the
        // watermark folder of one case would reach the next.
        params = JobParams{};
        params.input_path = photos;
        params.output_path = (dir / "out").string();
        params.total_w = 20;
        params.total_h = 40;
        c.arrange(dir.path(), params);
        // Taken after arrange, so the links and marks placed by the case count as the state the
        // job must preserve.
        const auto before = snapshot(dir.path());

        const auto lines = run_job_lines(params);
        // A fatal check, because the next lines index lines[0] and lines[1]. A failure here ends
        // the whole test, including the cases still to come.
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_THAT(lines[0], StartsWith("error: " + with_dir(c.error)));
        // The total is already 2, so the refusal comes after planning, while 0 shows that no grid
        // was finished.
        EXPECT_EQ(lines[1], "done: 0/2 cancelled");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST_F(PlanSafetyTest, AGridMovedToANumberLeftFreeMayNotReplaceWhatTheJobReads)
{
    // Grid 1 (shoot) has a photo that does not read and is skipped, so grid 2
    // (shoot/sub) moves from sub/2.jpg to sub/1.jpg: a name no planned grid
    // has, so only the check at the move can catch what lies there.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir, JobParams& params)> arrange;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"link to a photo",
         [](const std::filesystem::path& d, JobParams&) {
             std::filesystem::create_directories(d / "out/shoot/sub");
             std::filesystem::create_symlink(d / "shoot/sub/0.jpg", d / "out/shoot/sub/1.jpg");
         },
         "Output file '{dir}/out/shoot/sub/1.jpg' would replace the photo '{dir}/shoot/sub/0.jpg': choose an output "
         "folder outside the photos."},
        {"watermark",
         [](const std::filesystem::path& d, JobParams& p) {
             write_rgba_png(d / "out/shoot/sub/1.jpg", 8, 8, {255, 0, 0}, 100);
             write_rgba_png(d / "out/shoot/sub/mark.png", 8, 8, {0, 255, 0}, 100);
             p.watermark_path = (d / "out/shoot/sub").string();
         },
         "Output file '{dir}/out/shoot/sub/1.jpg' would replace the watermark '{dir}/out/shoot/sub/1.jpg': choose an "
         "output folder outside the watermark folder."},
    };
    // The top folder holds just these two files, enough for one grid, and that grid must use
    // bad.jpg. The two photos in sub make the second, which gives the total of 2 below.
    write_bytes(dir / "shoot/bad.jpg", "not a photo");
    write_solid_image(dir / "shoot/good.jpg", 8, 8, {10, 20, 30});
    write_images(dir / "shoot/sub", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "out");
        // A copy for each case, so the watermark path set by one does not stay for the next.
        JobParams job = params;
        job.input_path = (dir / "shoot").string();
        job.skip_unreadable = true;
        c.arrange(dir.path(), job);
        const auto before = snapshot(dir.path());

        // ElementsAre fixes the number and order of the lines: the skip, the summary of the top
        // folder with nothing saved, then the error when the second grid moves. The skipped grid
        // is counted apart from the 0 finished ones.
        EXPECT_THAT(run_job_lines(job),
                    ElementsAre(StartsWith(with_dir("log: ⚠ Skipped grid: Cannot read image '{dir}/shoot/bad.jpg'")),
                                "log: ✔ 0 grid(s) saved for: " + job.input_path, "error: " + with_dir(c.error),
                                "done: 0/2 cancelled skipped 1"));
        // The refusal comes in the middle of the run here, yet the disk must be unchanged, since
        // the only grid before it was skipped.
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST_F(PlanSafetyTest, AnOutputFolderInsideThePhotosIsNeverReadAsPhotos)
{
    // Run twice into photos/grids: the second run must plan the 4 photos
    // alone, not the 2 grids the first run left inside the photo tree.
    params.output_path = (dir / "par/ph/grids").string();
    // Only the second run meets earlier grids. Were they read as photos, the two files in grids/ph
    // would be enough for a third grid and the progress would count to 3.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const auto lines = run_job_lines(params);
        EXPECT_THAT(lines, ElementsAre("progress: 1/2", StartsWith("log: ✔ Saved: "), "progress: 2/2",
                                       StartsWith("log: ✔ Saved: "),
                                       "log: ✔ 2 grid(s) saved for: " + params.input_path,
                                       "log: Done. Created 2 grid image(s).", "done: 2/2"));
    }
    // Both runs reported two saved grids, yet two files remain: the second run wrote to the same
    // names instead of taking new numbers.
    EXPECT_THAT(files_below(dir / "par/ph/grids"), ElementsAre("ph/1.jpg", "ph/2.jpg"));
}

TEST_F(PlanSafetyTest, PlansThatCannotBeCarriedOutFailAtTheStart)
{
    struct Case {
        const char* name;
        std::function<void(JobParams&)> arrange;
        std::string error;
        std::string done;  // the grid's own checks come before the plan, the plan's after it
    };
    // With two grids, starting at INT_MAX needs 2147483648 for the second, one more than an int
    // holds. With the gap of -1,000,000,000, two cells stacked in a height of 40 are (40 +
    // 1,000,000,000) / 2 = 500,000,020 high; times the width of 20 that is about ten billion
    // pixels, also past 32 bits.
    const std::vector<Case> cases = {
        {"file numbers past the largest", [](JobParams& p) { p.start_number = INT_MAX; },
         "error: File numbers from 2147483647 to 2147483648 go past the largest file number, 2147483647: choose a "
         "smaller start number.",
         "done: 0/2 cancelled"},
        {"cells of billions of pixels", [](JobParams& p) { p.gap = -1'000'000'000; },
         "error: Cells of 20 x 500000020 pixels are above the limit of 268402689 pixels: choose a larger gap or a "
         "smaller canvas.",
         "done: 0/0 cancelled"},
        {"canvas without pixels", [](JobParams& p) { p.total_w = 0; }, "error: Canvas size 0x40 has no pixels.",
         "done: 0/0 cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobParams job = params;
        c.arrange(job);
        EXPECT_THAT(run_job_lines(job), ElementsAre(c.error, c.done));
        // Not even an empty output folder may be left by a plan that fails.
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

TEST_F(PlanSafetyTest, TheEstimateIsNeverBelowWhatARunPlans)
{
    // Folder trees where the plan's reservations, its caps and the output
    // folder it passes over all make it plan fewer grids than the estimate.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir, JobParams& params)> arrange;
    };
    // Puts cats marks into the subfolder marks/Cats and top marks directly into marks, so a case
    // can fill the two pools separately.
    const auto marks = [](const std::filesystem::path& d, int cats, int top) {
        for (int i = 0; i < cats; ++i)
            write_rgba_png(d / "marks/Cats" / ("c" + std::to_string(i) + ".png"), 8, 8, {255, 0, 0}, 100);
        for (int i = 0; i < top; ++i)
            write_rgba_png(d / "marks" / ("t" + std::to_string(i) + ".png"), 8, 8, {0, 255, 0}, 100);
    };
    const std::vector<Case> cases = {
        {"shoot tree, shared pools",
         [&](const std::filesystem::path& d, JobParams& p) {
             write_shoot_tree(d / "shoot");
             marks(d, 5, 2);
             p.input_path = (d / "shoot").string();
             p.watermark_path = (d / "marks").string();
         }},
        {"same-named folders sharing one subfolder pool",
         [&](const std::filesystem::path& d, JobParams& p) {
             // By photos alone each folder allows 8 / 4 = 2 grids, 4 in all, while both draw on
             // the same five marks.
             write_images(d / "shoot/a/cats", 8);
             write_images(d / "shoot/b/cats", 8);
             marks(d, 5, 0);
             p.input_path = (d / "shoot").string();
             p.watermark_path = (d / "marks").string();
             p.images_per_grid = 4;
         }},
        {"requested cap", [](const std::filesystem::path& d, JobParams& p) {
             // Nine photos allow four grids with one left over, but the job is asked for one.
             write_images(d / "shoot", 9);
             p.input_path = (d / "shoot").string();
             p.requested_num_grids = 1;
         }},
        {"earlier grids inside the photos", [](const std::filesystem::path& d, JobParams& p) {
             write_images(d / "shoot", 4);
             // The output folder lies inside the photos with six images in it. The plan passes
             // over them and keeps to the four photos above, which make two grids.
             write_images(d / "shoot/grids/shoot", 6);
             p.input_path = (d / "shoot").string();
             p.output_path = (d / "shoot/grids").string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the photo and mark trees of one are not counted in
        // another.
        TempDir root;
        JobParams job = params;
        job.output_path = (root / "out").string();
        c.arrange(root.path(), job);
        const auto done = run_job_lines(job).back();
        // Reads the total after the slash, the grids planned and not the grids made. stoi stops at
        // the first character that is no digit, so words after the number, such as "cancelled", do
        // no harm.
        const int planned = std::stoi(done.substr(done.find('/') + 1));
        // The estimate is given neither the requested number of grids nor the output folder. It
        // cannot allow for them, so the test asks for an upper bound and not for equality.
        const auto estimate = estimate_capacity(job.input_path, job.watermark_path, std::to_string(job.images_per_grid));
        ASSERT_TRUE(estimate);
        EXPECT_GE(*estimate, planned) << done;
    }
}

TEST_F(PlanSafetyTest, ATargetNameUpToTheSystemsLimitIsSaved)
{
    // "1-" + 248 letters + ".jpg" is 254 bytes: a valid name, so its
    // temporary file must fit too.
    params.prefix_slug = std::string(248, 'a');
    const auto lines = run_job_lines(params);
    EXPECT_EQ(lines.back(), "done: 2/2");
    // Exactly these two files: no temporary file may stay beside them.
    EXPECT_THAT(files_below(dir / "out"), ElementsAre("ph/1-" + params.prefix_slug + ".jpg",
                                                      "ph/2-" + params.prefix_slug + ".jpg"));
}

}  // namespace
