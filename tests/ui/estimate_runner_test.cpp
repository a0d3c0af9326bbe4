#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/window_fixture.h"
#include "ui/estimate_runner.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// An estimate the test holds: each call notes the input text it is asked
// about, waits until the test lets it go or its cancel is raised, and then
// answers the number the input text spells, cancelled or not; "unlistable"
// throws as an unlistable watermark folder does.
class HeldEstimate {
public:
    EstimateRunner::Estimate function()
    {
        return [this](const OptionTexts& options, const CancelFlag& cancel) -> std::optional<EstimatedGrids> {
            std::unique_lock lock(mutex_);
            asked_.push_back(options[Option::input]);
            changed_.notify_all();
            // A raised cancel is seen within a millisecond, as a walk sees it at its next folder.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!let_go_ && !cancel.load() && std::chrono::steady_clock::now() < give_up)
                changed_.wait_for(lock, std::chrono::milliseconds(1));
            cancelled_ += cancel.load() ? 1 : 0;
            if (options[Option::input] == "unlistable")
                throw std::filesystem::filesystem_error("cannot list", std::error_code());
            return EstimatedGrids{std::stoll(options[Option::input]), {}};
        };
    }

    // From now on every call answers at once.
    void let_go()
    {
        std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }

    std::vector<std::string> asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    int cancelled() const
    {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> asked_;
    bool let_go_ = false;
    int cancelled_ = 0;
};

class EstimateRunnerTest : public ::testing::Test {
protected:
    EstimateRunnerTest()
    {
        QObject::connect(runner.get(), &EstimateRunner::refreshed, runner.get(),
                         [this] { shown_at_refresh.push_back(label.text()); });
    }

    void request(const std::string& input)
    {
        options[Option::input] = input;
        runner->request();
    }

    // Runs the event loop until the held estimate has been asked `count` times,
    // noting every text the label shows meanwhile.
    bool wait_until_asked(std::size_t count)
    {
        return process_events_until([&] {
            note_label();
            return held.asked().size() >= count;
        });
    }

    bool wait_until_refreshed(qsizetype count)
    {
        return process_events_until([&] {
            note_label();
            return shown_at_refresh.size() >= count;
        });
    }

    void note_label()
    {
        if (seen.empty() || seen.back() != label.text())
            seen.push_back(label.text());
    }

    static QString figure(const char* count) { return QString("Max grids available: ") + count; }

    HeldEstimate held;
    QLabel label{"Max grids available: –"};
    OptionTexts options;
    std::unique_ptr<EstimateRunner> runner =
        std::make_unique<EstimateRunner>(&label, [this] { return options; }, nullptr, held.function());
    QStringList shown_at_refresh;  // the label's text at each refresh
    QStringList seen;              // every text the label showed while the test waited
};

TEST_F(EstimateRunnerTest, ChangesInQuickSuccessionAreCountedOnceAfterTheWait)
{
    held.let_go();
    QElapsedTimer since_last;
    for (const char* input : {"1", "12", "123"}) {
        request(input);
        since_last.start();
        EXPECT_EQ(label.text(), EstimateRunner::kCountingText);
    }
    ASSERT_TRUE(wait_until_refreshed(1));

    EXPECT_GE(since_last.elapsed(), EstimateRunner::kWaitMs - 20);
    EXPECT_EQ(held.asked(), std::vector<std::string>{"123"});
    EXPECT_EQ(shown_at_refresh, QStringList{figure("123")});
    EXPECT_EQ(seen, (QStringList{EstimateRunner::kCountingText, figure("123")}));
}

TEST_F(EstimateRunnerTest, TheWindowHandlesEventsWhileAnEstimateRuns)
{
    request("7");
    ASSERT_TRUE(wait_until_asked(1));

    bool handled = false;
    QElapsedTimer posted;
    posted.start();
    QTimer::singleShot(0, runner.get(), [&] { handled = true; });
    ASSERT_TRUE(process_events_until([&] { return handled; }, 5000));
    // The estimate is held until let go, so a window waiting for it would
    // not handle the event at all; a second is room for a loaded machine.
    EXPECT_LT(posted.elapsed(), 1000);
    EXPECT_EQ(label.text(), EstimateRunner::kCountingText) << "the estimate is still held";

    held.let_go();
    ASSERT_TRUE(wait_until_refreshed(1));
    EXPECT_EQ(label.text(), figure("7"));
}

TEST_F(EstimateRunnerTest, ANewerRequestCancelsTheOlderAndOnlyItsFigureIsShown)
{
    request("111");
    ASSERT_TRUE(wait_until_asked(1));

    // The older estimate answers as soon as it sees its cancel, before the
    // newer one even starts: its figure arrives first, and is dropped.
    request("222");
    ASSERT_TRUE(wait_until_asked(2));
    EXPECT_EQ(held.cancelled(), 1);
    held.let_go();
    ASSERT_TRUE(wait_until_refreshed(1));
    process_events_until([] { return false; }, 2 * EstimateRunner::kWaitMs);

    EXPECT_EQ(held.asked(), (std::vector<std::string>{"111", "222"}));
    EXPECT_EQ(shown_at_refresh, QStringList{figure("222")});
    EXPECT_EQ(seen, (QStringList{EstimateRunner::kCountingText, figure("222")}));
}

TEST_F(EstimateRunnerTest, AWatermarkFolderThatCannotBeListedLeavesTheLastFigure)
{
    held.let_go();
    request("5");
    ASSERT_TRUE(wait_until_refreshed(1));
    request("unlistable");
    EXPECT_EQ(label.text(), EstimateRunner::kCountingText);
    ASSERT_TRUE(wait_until_refreshed(2));

    EXPECT_EQ(shown_at_refresh, (QStringList{figure("5"), figure("5")}));
}

TEST_F(EstimateRunnerTest, GoingAwayWhileAnEstimateRunsCancelsItAndWaitsForIt)
{
    request("9");
    ASSERT_TRUE(wait_until_asked(1));

    QElapsedTimer destroying;
    destroying.start();
    runner.reset();
    EXPECT_LT(destroying.elapsed(), 5000) << "the held estimate waits 20 s unless cancelled";
    EXPECT_EQ(held.cancelled(), 1);

    // The figure it still sent is dropped with the runner.
    process_events_until([] { return false; }, 100);
    EXPECT_EQ(label.text(), EstimateRunner::kCountingText);
    EXPECT_TRUE(shown_at_refresh.empty());
}

}  // namespace
