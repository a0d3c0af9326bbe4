/*
 * Checks the maker of single preview grids, which works on another thread: a test makes a request
 * and then polls take_outcome for the result. Some tests let it make real grids and compare them
 * with a preview job or a scaled copy. Others pass in HeldGrids, which keeps a grid in progress
 * until the test lets it go, so that replacing, cancelling and stopping can be checked at a known
 * moment. The last ones check that a request that cannot be met brings an error and begins no
 * grid.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/worker/grid_worker.h"
#include "engine/worker/preview_maker.h"
#include "engine/worker/rgb_images.h"
#include "tests/support/fixtures.h"

using namespace quillmere;
using namespace quillmere::testing;
using ::testing::ElementsAre;

namespace {

class PreviewMakerTest : public ::testing::Test {
protected:
    PreviewMakerTest()
    {
        write_images(dir / "shoot", 4);
        // At two photos a grid, shoot allows 4 / 2 = 2 grids and cats 6 / 2 = 3, the total of 5
        // the tests expect.
        write_images(dir / "shoot/cats", 6);
        params.input_path = (dir / "shoot").string();
        params.output_path = (dir / "out").string();
        params.mode = JobMode::preview;
        params.images_per_grid = 2;
        params.total_w = 20;
        params.total_h = 40;
        // A fixed seed gives the maker and the separate preview job the same shuffle; without it
        // their grids could not be compared.
        params.seed = 77;
    }

    PreviewRequest asking(int grid, std::uint64_t plan_id = 1) const { return {params, plan_id, grid}; }

    // The next outcome, waiting up to a minute.
    static PreviewOutcome next_outcome(PreviewMaker& maker)
    {
        // Counts only the time slept, so the real wait can be somewhat longer. When it runs out,
        // the test is marked as failed and gets an empty outcome, and it goes on rather than
        // hanging.
        for (int waited = 0; waited < 60'000; waited += 5) {
            if (std::optional<PreviewOutcome> outcome = maker.take_outcome())
                return std::move(*outcome);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no outcome within a minute";
        return {};
    }

    TempDir dir;
    JobParams params;
};

// Grids made by hand: each waits until the test lets it go, or until it is
// stopped, and records how many were made at once.
class HeldGrids {
public:
    // The function returned keeps a pointer to this object, which must therefore outlive the
    // PreviewMaker using it. The tests declare it first, so it is destroyed last.
    PreviewGridMaker maker()
    {
        return [this](const GridTask&, const GridSpec&, const CancelFlag& cancel) {
            std::unique_lock lock(mutex_);
            // Counted before the wait, which gives up the mutex. A second grid begun meanwhile
            // could thus enter and raise the count to 2, which is how an overlap would show.
            most_at_once_ = std::max(most_at_once_, ++making_);
            // The condition is looked at before sleeping, so a grid that begins after let_go
            // passes straight through. A cancel sets only its own flag and wakes nobody, hence
            // nudge.
            released_.wait(lock, [&] { return let_go_ || cancel.load(); });
            stopped_ += cancel.load() ? 1 : 0;
            --making_;
            return RgbImage{1, 1, {0, 0, 0}};
        };
    }
    void let_go()
    {
        {
            // The lock ends with this block, so a woken grid does not run straight into a mutex
            // still held here.
            const std::lock_guard lock(mutex_);
            let_go_ = true;
        }
        released_.notify_all();
    }
    // Cancels reach a held grid through its flag, which it looks at when woken.
    void nudge() { released_.notify_all(); }
    int most_at_once() const
    {
        const std::lock_guard lock(mutex_);
        return most_at_once_;
    }
    int stopped() const
    {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    // Never set back: one let_go releases the later grids as well.
    bool let_go_ = false;
    int making_ = 0;
    int most_at_once_ = 0;
    int stopped_ = 0;
};

void wait_until(const std::function<bool()>& done)
{
    // Gives up without a failure after about a minute of sleeping; the checks that follow in the
    // test have to show that the condition was not met.
    for (int waited = 0; waited < 60'000 && !done(); waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(PreviewMakerTest, EachGridIsTheOneTheJobMakesInThatPlaceWithItsName)
{
    PreviewMaker maker;
    // Out of order on purpose: a grid must depend on its place in the plan, not on the grids made
    // before it.
    for (int grid : {3, 1, 5}) {
        maker.request(asking(grid));
        const PreviewOutcome outcome = next_outcome(maker);
        ASSERT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.grid, grid);
        EXPECT_EQ(outcome.total, 5);

        // The preview job of the batch command, asked for the same place of the same shuffle.
        JobParams job = params;
        job.preview_grid = grid;
        auto queue = std::make_shared<JobQueue>();
        // Runs on the test's own thread, so its messages are all in the queue when it is drained.
        GridWorker(job, queue, std::make_shared<CancelFlag>(false)).run();
        const std::vector<JobMessage> messages = drain(*queue);
        const auto shown = std::find_if(messages.begin(), messages.end(), [](const JobMessage& message) {
            return std::holds_alternative<PreviewMessage>(message);
        });
        ASSERT_NE(shown, messages.end());
        // get_if takes a pointer to the variant, so the iterator is turned into one; the check
        // above makes sure it points at a message.
        const auto* made = std::get_if<PreviewMessage>(&*shown);
        EXPECT_EQ(outcome.name, made->name);
        EXPECT_EQ(outcome.image.width, made->image.width);
        EXPECT_EQ(outcome.image.pixels, made->image.pixels) << "grid " << grid;
    }
    EXPECT_EQ(maker.grids_begun(), 3);
}

TEST_F(PreviewMakerTest, AGridWiderThanShownComesWithTheScreensCopy)
{
    PreviewMaker maker;
    PreviewRequest narrower = asking(1);
    // Half of the canvas width of 20, so the copy must be 10 x 20 to keep the shape of 20 x 40.
    narrower.most_shown_width = 10;
    maker.request(narrower);
    const PreviewOutcome outcome = next_outcome(maker);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.shown.width, 10);
    EXPECT_EQ(outcome.shown.height, 20);
    EXPECT_EQ(outcome.shown.pixels, scaled_rgb_image(outcome.image, 10, 20).pixels);

    PreviewRequest as_wide = asking(2);
    // Exactly as wide as the grid: nothing needs scaling, and the copy stays empty.
    as_wide.most_shown_width = 20;
    maker.request(as_wide);
    EXPECT_TRUE(next_outcome(maker).shown.pixels.empty());
}

TEST_F(PreviewMakerTest, RequestsFasterThanGridsEndOnTheLastAskedOneGridAtATime)
{
    HeldGrids held;
    PreviewMaker maker({}, held.maker());
    maker.request(asking(1));
    // Grid 1 must be in progress before more is asked; a newer request could otherwise replace it
    // while it still waits. Grids 2 to 5 then arrive while it is held, and only 5 is left to make.
    wait_until([&] { return maker.grids_begun() == 1; });
    for (int grid = 2; grid <= 5; ++grid)
        maker.request(asking(grid));
    held.let_go();
    const PreviewOutcome first = next_outcome(maker);
    const PreviewOutcome last = next_outcome(maker);
    EXPECT_EQ(first.grid, 1) << "a grid of the same plan in progress is finished";
    EXPECT_EQ(last.grid, 5);
    EXPECT_EQ(maker.grids_begun(), 2) << "the requests replaced by newer ones were made";
    EXPECT_EQ(held.most_at_once(), 1);
    EXPECT_FALSE(maker.take_outcome());
}

TEST_F(PreviewMakerTest, AnotherPlanOrAStopDropsTheGridInProgress)
{
    {
        HeldGrids held;
        PreviewMaker maker({}, held.maker());
        maker.request(asking(2, 1));
        wait_until([&] { return maker.grids_begun() == 1; });
        maker.request(asking(4, 2));
        held.nudge();
        // let_go has not been called yet, so only the cancel can have ended this grid. Letting go
        // afterwards frees the grid of plan 2, whose outcome must be the first to arrive.
        wait_until([&] { return held.stopped() == 1; });
        held.let_go();
        const PreviewOutcome outcome = next_outcome(maker);
        EXPECT_EQ(outcome.plan_id, 2u);
        EXPECT_EQ(outcome.grid, 4);
        EXPECT_EQ(held.most_at_once(), 1);
    }
    HeldGrids held;
    PreviewMaker maker({}, held.maker());
    maker.request(asking(1));
    wait_until([&] { return maker.grids_begun() == 1; });
    maker.stop();
    held.nudge();
    wait_until([&] { return held.stopped() == 1; });
    // That nothing arrives cannot be waited for, so a wrongly delivered outcome gets 50 ms to show
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(maker.take_outcome()) << "a stopped grid was delivered";
}

struct Refusal {
    const char* name;
    std::function<void(JobParams&)> change;
    int grid;
    const char* error;  // the start of the error
    // The size of the plan reported with the refusal: 5 if only the place is wrong, 0 if there are
    // no grids to choose from.
    int total;
};

class PreviewMakerRefusal : public PreviewMakerTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PreviewMakerRefusal, SaysWhyInsteadOfAGrid)
{
    GetParam().change(params);
    PreviewMaker maker;
    maker.request(asking(GetParam().grid));
    const PreviewOutcome outcome = next_outcome(maker);
    EXPECT_THAT(outcome.error, ::testing::StartsWith(GetParam().error));
    EXPECT_EQ(outcome.total, GetParam().total);
    EXPECT_EQ(outcome.image.width, 0);
    // The refusal must come before any grid is begun, not from a failed attempt at one.
    EXPECT_EQ(maker.grids_begun(), 0);
}

// With 8 photos a grid, neither the folder of 4 nor that of 6 is enough, though together they hold
// 10: a grid does not mix folders. The last function takes each test's name from the case, so
// those names must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewMakerRefusal,
    ::testing::Values(
        Refusal{"GridBeyondThePlan", [](JobParams&) {}, 6, "Preview grid 6 is not in the plan: the folders allow 5 grid(s).", 5},
        Refusal{"NoFolderHasEnoughPhotos", [](JobParams& p) { p.images_per_grid = 8; }, 1,
                "No grids to create. '", 0},
        Refusal{"ImagesPerGridWithoutALayout", [](JobParams& p) { p.images_per_grid = 3; }, 1,
                "Images per grid must be 2, 4, 6, or 8.", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
