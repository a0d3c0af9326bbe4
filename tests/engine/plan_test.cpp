#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/files/paths.h"
#include "engine/job/job_params.h"
#include "engine/plan/job_plan.h"
#include "engine/plan/plan_checks.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::SizeIs;

namespace {

// Empty files with photo names: the plan reads no photo's bytes.
void write_named_photos(const std::filesystem::path& folder, int count)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        write_bytes(folder / name, "");
    }
}

JobParams job_of(const TempDir& dir)
{
    JobParams params;
    params.input_path = path_text(dir / "photos");
    params.output_path = path_text(dir / "out");
    params.images_per_grid = 2;
    return params;
}

// The bytes malloc has handed out and not taken back, as glibc counts them;
// nothing where another C library gives no such count (Windows).
std::size_t heap_in_use()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

std::atomic<void*> g_escaped{nullptr};  // keeps the compiler from leaving out the block below

// Whether heap_in_use() sees allocations: not under a sanitizer's own
// allocator, nor without glibc.
bool heap_is_measured()
{
    constexpr std::size_t kBlock = 1 << 20;
    const std::size_t before = heap_in_use();
    g_escaped = std::malloc(kBlock);
    const bool seen = heap_in_use() >= before + kBlock;
    std::free(g_escaped.exchange(nullptr));
    return seen;
}

TEST(LeanPlan, APlannedPhotoTakesLittleMoreThanItsName)
{
    // Two plans of 200 folders, with 2 and with 100 photos each (IMG_0000.jpg
    // and on, 20,000 in all; a grid for every two): what the second holds
    // beyond the first is what the 19,600 photos more take. The plan keeps a
    // name once (13 bytes with its end) with where it begins (4 bytes), and
    // nothing per grid; a path per photo takes several hundred bytes.
    constexpr int kFolders = 200;
    constexpr int kFewPhotos = 2;
    constexpr int kManyPhotos = 100;
    constexpr std::size_t kMostBytesPerPhoto = 24;
    if (!heap_is_measured())
        GTEST_SKIP() << "the heap is not glibc malloc's own here (a sanitizer's allocator, or Windows)";
    const TempDir dir;
    const auto held_by_plan = [&](int photos_per_folder) {
        std::filesystem::remove_all(dir / "photos");
        for (int f = 0; f < kFolders; ++f)
            write_named_photos(dir / "photos" / ("folder_" + std::to_string(f)), photos_per_folder);
        std::mt19937_64 engine(7);
        const std::size_t before = heap_in_use();
        const JobPlan plan = plan_job(job_of(dir), nullptr, engine);
        const std::size_t held = heap_in_use() - before;
        EXPECT_EQ(plan.total_tasks, kFolders * photos_per_folder / 2);
        return held;
    };

    const std::size_t few = held_by_plan(kFewPhotos);
    const std::size_t many = held_by_plan(kManyPhotos);
    constexpr std::size_t kMorePhotos = kFolders * (kManyPhotos - kFewPhotos);
    ASSERT_GT(many, few);
    EXPECT_LE(many - few, kMorePhotos * kMostBytesPerPhoto) << (many - few) / kMorePhotos << " bytes a photo";
}

TEST(LeanPlan, GridsTakeTheRunsOfTheirFoldersShuffleInOrder)
{
    const TempDir dir;
    write_named_photos(dir / "photos", 5);
    write_named_photos(dir / "photos/sub", 4);
    JobParams params = job_of(dir);
    params.start_number = 7;
    std::mt19937_64 engine(3);
    const JobPlan plan = plan_job(params, nullptr, engine);

    ASSERT_THAT(plan.folders, SizeIs(2));
    std::vector<std::string> cells;
    for (const PlannedFolder& folder : plan.folders) {
        for (int g = 0; g < folder.grid_count; ++g) {
            const GridTask task = grid_task(params, folder, g);
            EXPECT_EQ(task.number, folder.first_number + g);
            EXPECT_EQ(task.target, folder.output_folder / (std::to_string(task.number) + ".jpg"));
            ASSERT_THAT(task.sources, SizeIs(2));
            for (std::size_t cell = 0; cell < 2; ++cell) {
                EXPECT_EQ(task.sources[cell], folder.root / folder.photos[2 * static_cast<std::size_t>(g) + cell]);
                cells.push_back(path_text(task.sources[cell]));
            }
        }
    }
    EXPECT_EQ(plan.folders[0].first_number, 7);
    EXPECT_EQ(plan.folders[1].first_number, 9);
    EXPECT_EQ(grid_task_at(params, plan, 3).sources, grid_task(params, plan.folders[1], 0).sources);
    // Every cell its own photo: the five photos of the top folder leave one out.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end());
    EXPECT_THAT(cells, SizeIs(8));
}

TEST(PlanningReport, TellsTheWalkAsItGoesAndStopsWithACancel)
{
    const TempDir dir;
    write_named_photos(dir / "photos", 4);
    write_named_photos(dir / "photos/a", 1);  // too few for a grid, counted all the same
    write_named_photos(dir / "photos/b", 6);
    std::filesystem::create_directories(dir / "photos/c");
    const JobParams params = job_of(dir);

    struct Seen {
        long long folders, photos;
        bool operator==(const Seen&) const = default;
    };
    const auto walk = [&](bool cancel_at_first) {
        CancelFlag cancel{false};
        std::vector<Seen> seen;
        std::mt19937_64 engine(1);
        const JobPlan plan = plan_job(params, nullptr, engine, &cancel, [&](const PlanningMessage& so_far) {
            seen.push_back({so_far.folders, so_far.photos});
            cancel = cancel_at_first;
        });
        return std::pair(plan.total_tasks, seen);
    };

    const auto [grids, seen] = walk(false);
    EXPECT_EQ(grids, 5);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), (Seen{1, 4}));
    EXPECT_EQ(seen.back(), (Seen{4, 11}));

    // A cancel enters no further folder: the plan stops at the first.
    const auto [cut_grids, cut_seen] = walk(true);
    EXPECT_EQ(cut_grids, 2);
    EXPECT_EQ(cut_seen.back(), (Seen{1, 4}));
}

TEST(PlanChecks, ACancelStopsTheChecksWithJobCancelled)
{
    // With earlier grids there, the checks would list every photo; a cancel
    // stops them, whatever they had found so far, rather than passing them.
    const TempDir dir;
    write_named_photos(dir / "photos", 4);
    write_bytes(dir / "out/photos/1.jpg", "an earlier grid");
    const JobParams params = job_of(dir);
    std::mt19937_64 engine(1);
    const JobPlan plan = plan_job(params, nullptr, engine);
    const WatermarkPools no_marks;

    EXPECT_NO_THROW(check_plan(plan, params, no_marks));
    CancelFlag cancel{true};
    EXPECT_THROW(check_plan(plan, params, no_marks, &cancel), JobCancelled);
    TargetGuard guard(plan, no_marks);
    EXPECT_THROW(guard.check_moved_target(dir / "out/photos/1.jpg", &cancel), JobCancelled);
}

}  // namespace
