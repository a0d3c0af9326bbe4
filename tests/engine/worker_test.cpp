#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "engine/estimate/capacity_estimate.h"
#include "engine/files/paths.h"
#include "engine/worker/grid_worker.h"
#include "tests/support/file_creations.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_lines.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class WorkerTest : public ::testing::Test {
protected:
    WorkerTest()
    {
        params.input_path = (dir / "shoot").string();
        params.output_path = (dir / "out").string();
        params.total_w = 20;
        params.total_h = 40;
    }

    std::vector<std::string> run(bool cancelled = false) { return run_job_lines(params, cancelled); }

    std::vector<std::string> run_on_thread(
        const std::function<void(const std::optional<JobMessage>&, CancelFlag&)>& watch)
    {
        cancel->store(false);
        return run_job_lines_on_thread(params, watch, cancel);
    }

    // A watermark folder with five marks in "Cats" and two at the top level.
    void use_cats_and_top_level_marks()
    {
        for (int i = 0; i < 5; ++i)
            write_rgba_png(dir / "marks/Cats" / ("c" + std::to_string(i) + ".png"), 8, 8, {255, 0, 0}, 100);
        write_rgba_png(dir / "marks/top0.png", 8, 8, {0, 255, 0}, 100);
        write_rgba_png(dir / "marks/top1.png", 8, 8, {0, 255, 0}, 100);
        params.watermark_path = (dir / "marks").string();
    }

    // As the job names them: with the system's own separators.
    std::string out(const std::string& relative) const { return (dir / "out" / relative).make_preferred().string(); }
    std::string in(const std::string& relative) const { return (dir / "shoot" / relative).make_preferred().string(); }

    TempDir dir;
    JobParams params;
    std::shared_ptr<CancelFlag> cancel = std::make_shared<CancelFlag>(false);  // of jobs run_on_thread() starts
};

TEST_F(WorkerTest, BatchSendsProgressBeforeEachSavedLineAndNumbersAcrossFolders)
{
    // Images in the input folder itself go below a "." component; numbering runs on into subfolders.
    write_images(dir / "shoot", 5);
    write_images(dir / "shoot/sub", 6);
    params.start_number = 7;
    params.prefix_slug = "summer-sale";
    EXPECT_THAT(run(), ElementsAre("progress: 1/5", "log: ✔ Saved: " + out("shoot/./7-summer-sale.jpg"),
                                   "progress: 2/5", "log: ✔ Saved: " + out("shoot/./8-summer-sale.jpg"),
                                   "log: ✔ 2 grid(s) saved for: " + params.input_path,
                                   "progress: 3/5", "log: ✔ Saved: " + out("shoot/sub/9-summer-sale.jpg"),
                                   "progress: 4/5", "log: ✔ Saved: " + out("shoot/sub/10-summer-sale.jpg"),
                                   "progress: 5/5", "log: ✔ Saved: " + out("shoot/sub/11-summer-sale.jpg"),
                                   "log: ✔ 3 grid(s) saved for: " + in("sub"),
                                   "log: Done. Created 5 grid image(s).", "done: 5/5"));
    EXPECT_THAT(files_below(dir / "out"),
                ElementsAre("shoot/7-summer-sale.jpg", "shoot/8-summer-sale.jpg", "shoot/sub/10-summer-sale.jpg",
                            "shoot/sub/11-summer-sale.jpg", "shoot/sub/9-summer-sale.jpg"));
    const vips::VImage saved = vips::VImage::new_from_file(out("shoot/sub/9-summer-sale.jpg").c_str());
    EXPECT_EQ(saved.width(), 20);
    EXPECT_EQ(saved.height(), 40);
    EXPECT_EQ(saved.bands(), 3);
}

TEST_F(WorkerTest, FolderCountsFollowImagesPerGridAndTheRequestedCap)
{
    struct Case {
        const char* name;
        int images, per, requested, files;
    };
    const Case cases[] = {
        {"84 images in pairs", 84, 2, 100, 42}, {"11 images in fours", 11, 4, 100, 2},
        {"exactly one grid", 6, 6, 100, 1},     {"capped by requested", 30, 2, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path());
        write_images(dir / "shoot", c.images);
        params.images_per_grid = c.per;
        params.requested_num_grids = c.requested;
        const auto lines = run();
        EXPECT_EQ(lines.back(), "done: " + std::to_string(c.files) + "/" + std::to_string(c.files));
        EXPECT_EQ(files_below(dir / "out").size(), static_cast<std::size_t>(c.files));
    }
}

TEST_F(WorkerTest, NothingToDoEndsWithZeroOfOne)
{
    write_images(dir / "shoot", 1);
    EXPECT_THAT(run(), ElementsAre("log: No grids to create. '" + (dir / "shoot").string() +
                                       "' has 1 photo, fewer than the 2 a grid takes.",
                                   "progress: 0/1", "done: 0/0"));
    params.requested_num_grids = 0;
    write_images(dir / "shoot", 4);
    EXPECT_THAT(run(), ElementsAre("log: No grids to create. How many grids to try is 0.", "progress: 0/1",
                                   "done: 0/0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(WorkerTest, AWatermarkFolderThatIsNoFolderStopsTheJobWhileOneWithoutImagesPlansNothing)
{
    write_images(dir / "shoot", 4);
    write_bytes(dir / "marks.txt", "not a folder");
    std::filesystem::create_directories(dir / "empty-marks");
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"no-such-folder",
         {"error: Watermark folder '" + (dir / "no-such-folder").string() + "' does not exist.",
          "done: 0/0 cancelled"}},
        {"marks.txt",
         {"error: Watermark folder '" + (dir / "marks.txt").string() + "' is not a folder.", "done: 0/0 cancelled"}},
        {"empty-marks",
         {"log: ⚠ Watermarking is enabled, but no watermark images were found.",
          "log: No grids to create. '" + (dir / "shoot").string() +
              "': 0 of 2 grids: no watermark subfolder has its name and the watermark folder has none at its top "
              "level.",
          "progress: 0/1",
          "done: 0/0"}},
    };
    for (const auto& [folder, lines] : cases) {
        SCOPED_TRACE(folder);
        params.watermark_path = (dir / folder).string();
        EXPECT_EQ(run(), lines);
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

TEST_F(WorkerTest, OtherImageCountsPerGridFailBeforeAnything)
{
    write_images(dir / "shoot", 4);
    params.images_per_grid = 3;
    EXPECT_THAT(run(), ElementsAre("error: Images per grid must be 2, 4, 6, or 8.", "done: 0/0 cancelled"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(WorkerTest, CancelWhilePlanningCreatesNothing)
{
    // Raised before the walk's first folder, so the plan is never finished
    // and its size never known.
    write_images(dir / "shoot", 4);
    EXPECT_THAT(run(true), ElementsAre("log: Cancelled by user.", "done: 0/0 cancelled"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(WorkerTest, CancelBetweenGridsKeepsTheFinishedFiles)
{
    write_images(dir / "shoot", 80);
    // Cancel as soon as the first file is reported; the job stops at its next
    // check, long before its 40th grid.
    const auto lines = run_on_thread([](const std::optional<JobMessage>& message, CancelFlag& cancel) {
        if (message && std::holds_alternative<ProgressMessage>(*message))
            cancel.store(true);
    });
    const auto saved = files_below(dir / "out");
    ASSERT_GE(saved.size(), 1u);
    ASSERT_LT(saved.size(), 40u);
    EXPECT_EQ(lines[lines.size() - 2], "log: Cancelled by user.");
    EXPECT_EQ(lines.back(), "done: " + std::to_string(saved.size()) + "/40 cancelled");
    EXPECT_EQ(lines[lines.size() - 3], "log: ✔ Saved: " + out("shoot/./" + std::to_string(saved.size()) + ".jpg"));
}

TEST_F(WorkerTest, CancelDuringOrAfterTheLastGridComesTooLateAndTheRunCompletes)
{
    // The flag is read before each grid only, so once the last grid has begun
    // the job ends as a completed run, that grid saved.
    write_images(dir / "shoot", 4);
    std::filesystem::create_directories(dir / "out/shoot");

    for (const bool during : {true, false}) {
        SCOPED_TRACE(during ? "during the last grid" : "after the last grid");
        std::filesystem::remove_all(dir / "out/shoot");
        std::filesystem::create_directories(dir / "out/shoot");
        std::vector<std::string> lines;
        if (during) {
            // The last grid's temporary file, the second, appears only after its check.
            FileCreations creations(dir / "out/shoot");
            lines = run_on_thread([&](const std::optional<JobMessage>&, CancelFlag& cancel) {
                if (creations.created_starting(".quillmere-") >= 2)
                    cancel.store(true);
            });
        } else {
            lines = run_on_thread([](const std::optional<JobMessage>& message, CancelFlag& cancel) {
                const auto* progress = message ? std::get_if<ProgressMessage>(&*message) : nullptr;
                if (progress && progress->done == 2)
                    cancel.store(true);
            });
        }
        EXPECT_THAT(lines, ElementsAre("progress: 1/2", "log: ✔ Saved: " + out("shoot/./1.jpg"), "progress: 2/2",
                                       "log: ✔ Saved: " + out("shoot/./2.jpg"),
                                       "log: ✔ 2 grid(s) saved for: " + params.input_path,
                                       "log: Done. Created 2 grid image(s).", "done: 2/2"));
        EXPECT_THAT(files_below(dir / "out"), ElementsAre("shoot/1.jpg", "shoot/2.jpg"));
    }
}

TEST_F(WorkerTest, CancelWhileAGridIsSavedDropsTheNextGridAlreadyMade)
{
    // The second grid is made while the first is encoded; a cancel raised
    // the moment the first grid's file appears is seen before the second
    // grid, which is dropped. Photos of the cells' own size need no
    // resampling, so the large grid is quick to make and slow to encode.
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "grids large enough to outlast the watcher take minutes under ThreadSanitizer";
#endif
    write_images(dir / "shoot", 4, 1200);
    params.total_w = 1200;
    params.total_h = 2400;
    std::filesystem::create_directories(dir / "out/shoot");
    FileCreations creations(dir / "out/shoot");
    std::thread canceller([&] {
        creations.wait_for_name_starting(".quillmere-");
        cancel->store(true);
    });
    const auto lines = run_on_thread([](const std::optional<JobMessage>&, CancelFlag&) {});
    canceller.join();
    EXPECT_THAT(lines, ElementsAre("progress: 1/2", "log: ✔ Saved: " + out("shoot/./1.jpg"),
                                   "log: Cancelled by user.", "done: 1/2 cancelled"));
    EXPECT_THAT(files_below(dir / "out"), ElementsAre("shoot/1.jpg"));
}

TEST_F(WorkerTest, AShardOrAKeepingRunLeavesTheNumberOfASkippedGridUnused)
{
    // Two of six photos are no images: one or two of the three grids are
    // left out, and the others keep their planned numbers, since another
    // shard or an earlier run may have saved the grids around them.
    write_images(dir / "shoot", 6);
    write_bytes(dir / "shoot/0.jpg", "not a photo");
    write_bytes(dir / "shoot/1.jpg", "not a photo");
    params.skip_unreadable = true;
    params.seed = 3;
    const std::vector<std::pair<const char*, std::function<void(JobParams&)>>> kinds = {
        {"one shard", [](JobParams& p) { p.shard = {1, 1}; p.existing = ExistingGrids::skip; }},
        {"shards", [](JobParams& p) { p.shard = {2, 2}; }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir / "out");
        make(params);
        std::set<std::string> expected;
        for (int number = 1; number <= 3; ++number) {
            if (params.shard.takes(number - 1))
                expected.insert("shoot/" + std::to_string(number) + ".jpg");
        }
        for (const std::string& line : run()) {
            const auto at = line.find(" Its number ");
            if (at != std::string::npos)
                expected.erase("shoot/" + line.substr(at + 12, 1) + ".jpg");
        }
        EXPECT_LT(expected.size(), 3u);
        const std::vector<std::string> files = files_below(dir / "out");
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expected);
    }
}

TEST_F(WorkerTest, PreviewSendsOneScaledGridAndSavesNothing)
{
    write_images(dir / "shoot", 4);
    params.mode = JobMode::preview;
    params.upscale_factor = 2.0;
    EXPECT_THAT(run(), ElementsAre("preview: 40x80", "done: 0/0"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out/shoot"));  // its output folder is made all the same
    EXPECT_THAT(files_below(dir / "out"), ElementsAre());
}

TEST_F(WorkerTest, UpscaleScalesSavedFilesAndRejectsFactorsThatLeaveNoPixels)
{
    write_images(dir / "shoot", 2);
    params.upscale_factor = 2.5;
    run();
    const vips::VImage saved = vips::VImage::new_from_file(out("shoot/./1.jpg").c_str());
    EXPECT_EQ(saved.width(), 50);
    EXPECT_EQ(saved.height(), 100);

    params.upscale_factor = 0.0;
    const auto lines = run();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], StartsWith("error: "));
    EXPECT_EQ(lines[1], "done: 0/0 cancelled");

    params.upscale_factor = 1e300;
    EXPECT_THAT(run(), ElementsAre("error: Upscale factor 1e+300 makes the grid 2e+301 x 4e+301 pixels, above the "
                                   "limit of 268402689 pixels.",
                                   "done: 0/0 cancelled"));
}

TEST_F(WorkerTest, EveryGridTakesAWatermarkOfItsOwnAndSameNamedFoldersShareAPool)
{
    // Two "cats" folders with room for 4 grids each share the 5 marks of
    // "Cats": the first in walk order takes 4, the second the 1 left. The
    // top-level marks serve only folders without a matching subfolder.
    write_images(dir / "shoot/a/cats", 8);
    write_images(dir / "shoot/b/cats", 8);
    use_cats_and_top_level_marks();

    const auto lines = run();
    EXPECT_EQ(lines.back(), "done: 5/5");
    std::set<std::string> marks;
    std::vector<std::string> folders;
    for (const auto& line : lines) {
        if (auto at = line.find("  |  WM: "); at != std::string::npos) {
            marks.insert(line.substr(at + 9));
            EXPECT_THAT(line.substr(at + 9), HasSubstr("/marks/Cats/c"));
        }
        if (line.find(" grid(s) saved for: ") != std::string::npos)
            folders.push_back(line);
    }
    EXPECT_EQ(marks.size(), 5u);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_THAT(folders[0], StartsWith("log: ✔ 4 grid(s) saved for: "));
    EXPECT_THAT(folders[1], StartsWith("log: ✔ 1 grid(s) saved for: "));
}

TEST_F(WorkerTest, PlanStaysWithinWhatTheWatermarksAllow)
{
    // shoot 5 images, cats 9, dogs 3, trip 1, trip/cats 6; two top-level marks
    // and "Cats" with five: shoot takes both top-level marks, so dogs gets
    // none, cats 4 and trip/cats the 1 "Cats" mark left: 7 grids.
    write_shoot_tree(dir / "shoot");
    use_cats_and_top_level_marks();

    // The run's end names the folders the marks left short, in walk order;
    // with one grid asked of each folder, the marks suffice.
    auto last_lines = [&](int requested) {
        params.requested_num_grids = requested;
        std::filesystem::remove_all(dir / "out");
        const auto lines = run();
        return std::vector<std::string>(lines.end() - 2, lines.end());
    };
    const std::string used_up = " are used up (each is used once)";
    EXPECT_THAT(last_lines(100),
                ElementsAre("log: ⚠ Folders given fewer grids than they could: '" + (dir / "shoot/dogs").string() +
                                "': 0 of 1 grid: the top-level watermarks" + used_up + "; '" +
                                (dir / "shoot/trip/cats").string() +
                                "': 1 of 3 grids: the watermarks of subfolder 'cats'" + used_up + ".",
                            "done: 7/7"));
    EXPECT_THAT(last_lines(1), ElementsAre(StartsWith("log: Done. Created 4 grid image(s)"), "done: 4/4"));
}

TEST_F(WorkerTest, ReusedWatermarksGoRoundEachPoolSoTheyLimitNoFolder)
{
    // As above, 10 grids by the photos: shoot 2, cats 4, dogs 1, trip/cats 3.
    // Reused, the two top-level marks serve shoot and dogs (3 grids) and the
    // five of "Cats" both cats folders (7 grids), each in turn.
    write_shoot_tree(dir / "shoot");
    use_cats_and_top_level_marks();
    params.mark_use = MarkUse::cycle;
    params.seed = 5;
    params.record_path = (dir / "grids.csv").string();

    const auto lines = run();
    EXPECT_EQ(lines.back(), "done: 10/10");
    std::vector<std::string> marks;
    for (const auto& line : lines) {
        if (line.starts_with("log: ✔ Saved: ")) {
            const auto at = line.find("  |  WM: ");
            ASSERT_NE(at, std::string::npos) << line;
            marks.push_back(std::filesystem::path(line.substr(at + 9)).filename().string());
        }
    }
    // In plan order: shoot 0–1 and dogs 6 from the top level, cats 2–5 and
    // trip/cats 7–9 from "Cats"; the pools' order is their own shuffle.
    ASSERT_EQ(marks.size(), 10u);
    EXPECT_EQ(std::set<std::string>(marks.begin(), marks.begin() + 2), (std::set<std::string>{"top0.png", "top1.png"}));
    EXPECT_EQ(marks[6], marks[0]) << "the top level goes round";
    const std::set<std::string> first_round(marks.begin() + 2, marks.begin() + 6);
    EXPECT_EQ(first_round.size(), 4u);
    EXPECT_FALSE(first_round.contains(marks[7])) << "the fifth cat mark before any is used again";
    EXPECT_EQ(marks[8], marks[2]);
    EXPECT_EQ(marks[9], marks[3]);
    EXPECT_THAT(read_bytes(dir / "grids.csv"), StartsWith("# seed: 5; watermarks reused\r\n"));
}

TEST_F(WorkerTest, AFailureStopsTheJobAndLeavesOnlyCompleteFiles)
{
    // The broken file sorts into the shuffled list somewhere; whatever was
    // saved before it must be complete, and nothing temporary may remain.
    write_images(dir / "shoot", 7);
    write_bytes(dir / "shoot/broken.jpg", "no image here");
    const auto lines = run();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[lines.size() - 2], HasSubstr("error: Cannot read image '" + in("broken.jpg") + "'"));
    EXPECT_THAT(lines.back(), ::testing::MatchesRegex("done: [0-3]/4 cancelled"));
    for (const auto& file : files_below(dir / "out")) {
        EXPECT_THAT(file, ::testing::MatchesRegex("shoot/[1-3]\\.jpg"));
        EXPECT_NO_THROW(vips::VImage::new_from_file(path_text(dir / "out" / file).c_str(),
                                                    vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR))
                            .avg());
    }
}

TEST_F(WorkerTest, AFailureInTheGridMadeAheadIsReportedAfterTheGridBeforeIsSaved)
{
    // The second grid, in the subfolder, is made while the first is saved;
    // its broken photo must not show before the first grid is complete.
    write_images(dir / "shoot", 2);
    write_images(dir / "shoot/b", 1);
    write_bytes(dir / "shoot/b/broken.jpg", "no image here");
    EXPECT_THAT(run(), ElementsAre("progress: 1/2", "log: ✔ Saved: " + out("shoot/./1.jpg"),
                                   "log: ✔ 1 grid(s) saved for: " + params.input_path,
                                   "error: Cannot read image '" + in("b/broken.jpg") +
                                       "': not a JPEG, PNG or WebP image",
                                   "done: 1/2 cancelled"));
    EXPECT_EQ(vips::VImage::new_from_file(out("shoot/1.jpg").c_str(),
                                          vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR))
                  .width(),
              20);
}

TEST_F(WorkerTest, AFolderWhereAGridGoesIsRefusedBeforeAnyGridIsSaved)
{
    write_images(dir / "shoot", 4);
    std::filesystem::create_directories(dir / "out/shoot/2.jpg");  // a folder where the second file goes
    EXPECT_THAT(run(), ElementsAre("error: Output file '" + out("shoot/./2.jpg") +
                                       "' is a folder, which a grid may not replace: move it away or choose "
                                       "another output folder.",
                                   "done: 0/2 cancelled"));
    EXPECT_THAT(files_below(dir / "out"), ::testing::IsEmpty());
}

TEST_F(WorkerTest, AnInputPathEndingInASeparatorWritesStraightIntoTheOutputRoot)
{
    write_images(dir / "shoot/cats", 2);
    params.input_path = (dir / "shoot").string() + "/";
    run();
    EXPECT_THAT(files_below(dir / "out"), ElementsAre("cats/1.jpg"));
}

}  // namespace

namespace {

TEST_F(WorkerTest, TheEstimateCanListAndShuffleTheSameFoldersWhileAJobRuns)
{
    // The window's estimate runs on its own thread while a job lists the same
    // folders and shuffles the same pools; both only read the disk.
    write_images(dir / "shoot/cats", 12);
    write_images(dir / "shoot/dogs", 12);
    use_cats_and_top_level_marks();
    auto queue = std::make_shared<JobQueue>();
    auto worker = std::make_shared<GridWorker>(params, queue, std::make_shared<CancelFlag>(false));
    worker->start();
    std::optional<JobMessage> last;
    while (!last || !std::holds_alternative<DoneMessage>(*last)) {
        EXPECT_EQ(estimate_capacity(params.input_path, params.watermark_path, "2"), 7);
        EXPECT_EQ(build_watermark_map(dir / "marks").subfolder_map.at("cats").size(), 5u);
        if (auto message = queue->try_take())
            last = std::move(message);
    }
    EXPECT_EQ(describe(*last), "done: 7/7");
}

}  // namespace
