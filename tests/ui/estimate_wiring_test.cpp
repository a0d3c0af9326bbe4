/*
 * Checks which changes in the window make it count the available grids again, and which figure its
 * label then shows. The fixture counts the window's refresh signals in `runs`; a test changes a
 * value, lets the count settle, then compares `runs` and the label. Writes made close together
 * merge into one count, so tests settle between changes they want counted separately. Derived
 * fixtures build folder trees for figures worked out by hand, for comparison with the batch
 * command, and for a count slow enough to overlap other events.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <utility>

#include "engine/estimate/capacity_estimate.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/text_spin_box.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Types `text` into `widget` one key at a time, as the keyboard would.
void type_into(QWidget* widget, const QString& text)
{
    // The key code is 0 because the character travels in the event's text. sendEvent() delivers
    // each key at once, so no turn of the event loop falls between keys.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Counts the runs of the capacity estimate once the window has counted the
// folders it opened with.
class EstimateWiring : public WindowTest {
protected:
    EstimateWiring()
    {
        // Connected before settling, so the opening count also lands in `runs` and has to be
        // cleared afterwards.
        QObject::connect(app.get(), &App::estimate_refreshed, app.get(), [this] { ++runs; });
        settle();
        runs = 0;
    }

    // Lets the window count what it was asked to; the label then shows its figure.
    void settle() { settled_estimate(ui.estimate_label); }

    // Turns true as soon as a watched value is written, before the delayed count starts, so tests
    // can check it without running the event loop.
    bool counting() const { return label() == EstimateRunner::kCountingText; }

    // The entry that shows `value`, found by the marker it is given for a moment.
    QLineEdit* entry_showing(ObservableValue& value)
    {
        // Returns null when no entry shows the value. The marker and the restored text may both
        // start a count, so the helper settles and clears `runs` before returning; call it before
        // the writes being measured.
        const QString kept = value.get();
        value.set("entry-marker");
        QLineEdit* found = nullptr;
        for (QLineEdit* edit : app->findChildren<QLineEdit*>()) {
            if (edit->text() == "entry-marker")
                found = edit;
        }
        value.set(kept);
        settle();
        runs = 0;
        return found;
    }

    // The "Browse…" button of folder row 0 (input), 1 (output) or 2 (watermark).
    QPushButton* browse(int row) const
    {
        // Row numbers follow the order in which findChildren() returns the buttons. Unless exactly
        // three remain, the result is null rather than a button from the wrong row.
        QList<QPushButton*> buttons;
        for (QPushButton* button : app->findChildren<QPushButton*>()) {
            // The folder rows' choosers; the list of grids' file has one too.
            if (button->text() == "Browse…" && button != ui.record_file_button)
                buttons << button;
        }
        return buttons.size() == 3 ? buttons[row] : nullptr;
    }

    QString label() const { return ui.estimate_label->text(); }

    // Refreshes since the last reset. A count that fails adds one too, as the unlistable watermark
    // folder shows.
    int runs = 0;
    TempDir work;
};

TEST_F(EstimateWiring, EachWriteOfAWatchedValueRunsItOnceEvenWhenUnchanged)
{
    // The text "4" is no real folder or flag; what matters is that the value is written. Settling
    // after each write keeps the second, identical one from merging with the first.
    for (const Option watched : {Option::input, Option::output, Option::watermark, Option::per, Option::heif}) {
        SCOPED_TRACE(option_row(watched).label);
        runs = 0;
        ui.value(watched).set("4");
        EXPECT_TRUE(counting());
        settle();
        EXPECT_EQ(runs, 1);
        ui.value(watched).set("4");
        EXPECT_TRUE(counting());
        settle();
        EXPECT_EQ(runs, 2);
    }
}

TEST_F(EstimateWiring, OtherValuesNeverRunIt)
{
    // Writing the number of grids to try starts no count, although stepping its spin box does; the
    // stepping tests below cover that half.
    for (const Option unwatched : {Option::requested, Option::size, Option::upscale, Option::gap, Option::bg,
                                   Option::prefix, Option::startnum})
        ui.value(unwatched).set("4");
    ui.gap_spin->stepBy(1);
    ui.start_number_spin->stepBy(1);
    Q_EMIT ui.canvas_size_choice->activated(2);
    Q_EMIT ui.upscale_choice->activated(2);
    EXPECT_FALSE(counting());
    // Waits twice the runner's delay, so that a count wrongly scheduled by one of these changes
    // would have begun.
    process_until([] { return false; }, 2 * EstimateRunner::kWaitMs);
    EXPECT_EQ(runs, 0);
}

TEST_F(EstimateWiring, TypingInAFolderEntryRunsItOnceTheKeysStop)
{
    struct Entry {
        const char* name;
        QWidget* widget;
        ObservableValue& value;
        // Expected refreshes after typing: 1 for the folder entries, 0 for the rest.
        int runs;
    };
    // The table is filled before any typing because entry_showing() writes to the values and
    // clears `runs`.
    const Entry entries[] = {
        {"input", entry_showing(ui.value(Option::input)), ui.value(Option::input), 1},
        {"watermark", entry_showing(ui.value(Option::watermark)), ui.value(Option::watermark), 1},
        {"output", entry_showing(ui.value(Option::output)), ui.value(Option::output), 1},
        {"prefix", entry_showing(ui.value(Option::prefix)), ui.value(Option::prefix), 0},
        {"background", ui.background_entry, ui.value(Option::bg), 0},
        {"grids to try", ui.requested_spin, ui.value(Option::requested), 0},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(entry.widget, nullptr);
        runs = 0;
        type_into(entry.widget, "7ab");
        // The keys go in at the cursor and the entry may already hold text, hence a search for
        // "7ab" rather than equality. Even the spin box passes on text that is not a number.
        EXPECT_TRUE(entry.value.get().contains("7ab")) << entry.value.get().toStdString();
        EXPECT_EQ(counting(), entry.runs > 0);
        settle();
        EXPECT_EQ(runs, entry.runs);
    }
}

TEST_F(EstimateWiring, SelectingImagesPerGridRunsItOnce)
{
    // Row 1 of the list holds "4". The signal is emitted by hand, as the box does when a user
    // picks a row.
    Q_EMIT ui.per_grid_choice->activated(1);
    EXPECT_EQ(ui.value(Option::per).get(), "4");
    settle();
    EXPECT_EQ(runs, 1);
}

TEST_F(EstimateWiring, EveryWayOfSteppingGridsToTryMovesByOneAndRunsItOnce)
{
    const auto key = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [this, key, modifiers] { QTest::keyClick(ui.requested_spin, key, modifiers); };
    };
    // A wheel notch is 120 units of angle delta in Qt, so one notch up is {0, 120} and one down
    // {0, -120}.
    const auto wheel = [this](int notches, Qt::KeyboardModifiers modifiers) {
        return [this, notches, modifiers] {
            const QPointF centre = QRectF(ui.requested_spin->rect()).center();
            QWheelEvent event(centre, ui.requested_spin->mapToGlobal(centre), {}, {0, 120 * notches}, Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(ui.requested_spin, &event);
        };
    };
    const struct {
        const char* name;
        std::function<void()> step;
        // The expected change from 100: 1 gives "101" and -1 gives "99". A plain Qt spin box moves
        // ten steps on the page keys and on Ctrl with the wheel, so those rows pin the single
        // step.
        int by;
    } ways[] = {
        {"arrow button", [this] { ui.requested_spin->stepBy(1); }, 1},
        {"down key", key(Qt::Key_Down, Qt::NoModifier), -1},
        {"page up", key(Qt::Key_PageUp, Qt::NoModifier), 1},
        {"page down", key(Qt::Key_PageDown, Qt::NoModifier), -1},
        {"ctrl+page up", key(Qt::Key_PageUp, Qt::ControlModifier), 1},
        {"wheel", wheel(1, Qt::NoModifier), 1},
        {"ctrl+wheel", wheel(-1, Qt::ControlModifier), -1},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // This write starts no count, so `runs` can be cleared straight away without settling.
        ui.value(Option::requested).set("100");
        runs = 0;
        way.step();
        EXPECT_EQ(ui.value(Option::requested).get(), QString::number(100 + way.by));
        settle();
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(EstimateWiring, SteppingGridsToTryRefreshesTheLabelFromTheDisk)
{
    // At two images per grid, 2 images give 1 grid. The later write brings the folder to 6, which
    // gives 3, but the label keeps the old figure until a step makes the window read the disk
    // again.
    write_images(work / "shoot", 2);
    ui.value(Option::input).set(qtext(work / "shoot"));
    settle();
    EXPECT_EQ(label(), "Max grids available: 1");

    write_images(work / "shoot", 6);
    ui.value(Option::requested).set("5");
    EXPECT_EQ(label(), "Max grids available: 1") << "typing a count does not refresh";
    ui.requested_spin->stepBy(1);
    settle();
    EXPECT_EQ(label(), "Max grids available: 3");
}

struct ChooserCase {
    const char* name;
    int row;
    // False leaves the answer list empty, so the chooser returns an empty string, as a cancelled
    // one does.
    bool answered;
    Option option;
    QString title;
    int runs;
};

void PrintTo(const ChooserCase& chooser, std::ostream* os)
{
    *os << chooser.name;
}

class FolderChoosers : public EstimateWiring, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(FolderChoosers, RunTheEstimateAsTheirRowRequires)
{
    const ChooserCase& chooser = GetParam();
    // Four images would fill two grids, but the single watermark image allows just one, hence the
    // figure 1 below.
    write_images(work / "shoot", 4);
    write_images(work / "marks", 1);
    ui.value(Option::input).set(qtext(work / "shoot"));
    ui.value(Option::output).set("kept");
    ui.value(Option::watermark).set(qtext(work / "marks"));
    settle();
    const QString label_before = label();
    ASSERT_EQ(label_before, "Max grids available: 1");
    const fs::path chosen = work / "chosen";
    write_images(chosen, 6);
    if (chooser.answered)
        dialogs->folder_answers->append(qtext(chosen));
    // Kept for two checks: the chooser must open at this text, and a cancelled choice must leave
    // it in place.
    const QString before = ui.value(chooser.option).get();
    runs = 0;

    QPushButton* button = browse(chooser.row);
    ASSERT_NE(button, nullptr);
    button->click();
    settle();

    EXPECT_EQ(*dialogs->chooser_titles, QStringList{chooser.title});
    EXPECT_EQ(*dialogs->chooser_starts, QStringList{before}) << "not opened at the entry's folder";
    EXPECT_EQ(ui.value(chooser.option).get(), chooser.answered ? qtext(chosen) : before);
    EXPECT_EQ(runs, chooser.runs);
    // The chosen output folder lies outside the input, so picking it runs a count that ends in the
    // same figure. Input and watermark choices may change the figure and are not compared here.
    if (!chooser.answered || chooser.row == 1) {
        EXPECT_EQ(label(), label_before);
    }
    EXPECT_TRUE(dialogs->shown->empty());
}

INSTANTIATE_TEST_SUITE_P(
    Estimate, FolderChoosers,
    ::testing::Values(ChooserCase{"Input", 0, true, Option::input, "Select Input Folder", 1},
                      ChooserCase{"InputCancelled", 0, false, Option::input, "Select Input Folder", 0},
                      ChooserCase{"Output", 1, true, Option::output, "Select Output Folder", 1},
                      ChooserCase{"OutputCancelled", 1, false, Option::output, "Select Output Folder", 0},
                      ChooserCase{"Watermark", 2, true, Option::watermark, "Select Watermark Folder", 1},
                      ChooserCase{"WatermarkCancelled", 2, false, Option::watermark, "Select Watermark Folder",
                                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EstimateWiring, ChosenInputFolderShowsItsCount)
{
    // With no watermark folder set, 8 images at two per grid give 4.
    write_images(work / "shoot", 8);
    dialogs->folder_answers->append(qtext(work / "shoot"));
    browse(0)->click();
    settle();
    EXPECT_EQ(label(), "Max grids available: 4");
}

TEST_F(EstimateWiring, StartingAndEndingAJobRunNothing)
{
    write_images(work / "shoot", 4);
    ui.value(Option::input).set(qtext(work / "shoot"));
    ui.value(Option::output).set(qtext(work / "out"));
    ui.value(Option::size).set("60x120");
    settle();
    // The folder writes above have had their count; from here a refresh could come just from the
    // job.
    runs = 0;
    ui.run_button->click();
    // An error box here would mean the job was refused, and the wait for "Done." would run to its
    // time limit.
    ASSERT_TRUE(dialogs->shown->empty());
    ASSERT_TRUE(process_until([&] { return ui.status_label->text().startsWith("Done."); }));
    // Catches a count that was scheduled as the job ended but has not refreshed the label yet,
    // which `runs` alone would miss.
    EXPECT_FALSE(counting());
    EXPECT_EQ(runs, 0);
}

// The input folder "shoot": 5 images directly, cats 9, dogs 3, trip 1 and
// trip/cats 6. The watermark folder: 2 images at its top level and 5 in "Cats".
class ShootEstimate : public EstimateWiring {
protected:
    ShootEstimate()
    {
        write_shoot_tree(shoot);
        write_images(marks, 2);
        write_images(marks / "Cats", 5);
    }

    fs::path shoot = work / "shoot";
    fs::path marks = work / "marks";
};

TEST_F(ShootEstimate, LabelFollowsTheFoldersAndImagesPerGrid)
{
    // Each folder is divided on its own and leftovers are not pooled: 5, 9, 3, 1 and 6 images give
    // 2 + 4 + 1 + 0 + 3 = 10 grids.
    ui.value(Option::input).set(qtext(shoot));
    settle();
    EXPECT_EQ(label(), "Max grids available: 10");

    // The cats folders draw 4 and 3 on "Cats"; the input folder itself takes
    // both top-level marks, leaving none for dogs.
    ui.value(Option::watermark).set(qtext(marks));
    // The sum is now 2 + 4 + 0 + 0 + 3 = 9, as dogs loses its one grid.
    settle();
    EXPECT_EQ(label(), "Max grids available: 9");

    // At four per grid the folders give 1 + 2 + 0 + 0 + 1 = 4, and the marks no longer hold any of
    // them back.
    Q_EMIT ui.per_grid_choice->activated(1);  // 4 per grid
    settle();
    EXPECT_EQ(label(), "Max grids available: 4");

    // Three images per grid yields no figure, so the label shows a dash rather than 0.
    ui.value(Option::per).set("3");
    settle();
    EXPECT_EQ(label(), "Max grids available: –");

    // Both writes fall into one count, which sees a valid "2" and an empty input; the dash
    // therefore comes from the missing folder.
    ui.value(Option::per).set("2");
    ui.value(Option::input).set("");
    settle();
    EXPECT_EQ(label(), "Max grids available: –");
}

TEST_F(ShootEstimate, UnlistableWatermarkFolderKeepsTheLabelSilently)
{
    // Some accounts can list a folder whatever its permissions, and then the failure under test
    // cannot be brought about.
    if (const char* reason = why_permissions_stop_nothing())
        GTEST_SKIP() << reason;
    ui.value(Option::input).set(qtext(shoot));
    settle();
    ASSERT_EQ(label(), "Max grids available: 10");
    fs::permissions(marks, fs::perms::none);
    runs = 0;

    ui.value(Option::watermark).set(qtext(marks));
    settle();

    // Restored before the checks and after the count has settled: the count must meet the closed
    // folder, and the temporary folder must be removable at the end.
    fs::permissions(marks, fs::perms::owner_all);
    EXPECT_EQ(label(), "Max grids available: 10");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dialogs->shown->empty());
}

}  // namespace

namespace {

// What the batch command's --estimate prints for the same folders.
QString batch_estimate(const QStringList& arguments)
{
    QProcess batch;
    // The estimate is asked for as a separate process, so the comparison covers the command's
    // argument handling and printed text as well as its count.
    batch.start(QUILLMERE_BATCH_PATH, arguments + QStringList{"--estimate"});
    EXPECT_TRUE(batch.waitForFinished(30000));
    EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    return QString::fromUtf8(batch.readAllStandardOutput()).trimmed();
}

TEST_F(ShootEstimate, SettledFigureIsTheBatchCommands)
{
    // Earlier grids of a run into shoot/grids, and two phone photos.
    write_images(shoot / "grids" / "shoot", 8);
    for (const char* name : {"a.heic", "b.avif"})
        write_bytes(shoot / "phone" / name, "");
    // An output folder within the input is the delicate case, since the earlier grids stored there
    // are images below the input folder too.
    const QString inside = qtext(shoot / "grids");
    const QString elsewhere = qtext(work / "out");
    const struct {
        const char* name;
        QString output;
        QString watermark;
        QString per;
        bool heif;
    } cases[] = {
        {"no output folder", "", "", "2", false},
        {"output tree inside the input", inside, "", "2", false},
        {"output tree elsewhere", elsewhere, "", "2", false},
        {"watermarks, four per grid", inside, qtext(marks), "4", false},
        {"phone photos", inside, "", "2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.value(Option::input).set(qtext(shoot));
        ui.value(Option::output).set(c.output);
        ui.value(Option::watermark).set(c.watermark);
        ui.value(Option::per).set(c.per);
        // The window keeps this flag as text, while the batch command takes it as the presence of
        // --heif.
        ui.value(Option::heif).set(c.heif ? QString::fromUtf8(kFlagOn) : QString("false"));
        settle();

        QStringList arguments{"--input", qtext(shoot), "--per", c.per};
        // An empty entry in the window corresponds to leaving the argument out, not to passing an
        // empty one.
        for (const auto& [option, text] : {std::pair{"--output", c.output}, {"--watermark", c.watermark}}) {
            if (!text.isEmpty())
                arguments << option << text;
        }
        if (c.heif)
            arguments << "--heif";
        // The whole line is compared, words and figure, so the two programs must also agree on the
        // wording.
        EXPECT_EQ(label(), batch_estimate(arguments));
    }
}

// An input tree of many empty folders, grown until counting it takes long
// enough that a window counting on its own thread would visibly stop
// handling events meanwhile.
class HugeTreeEstimate : public EstimateWiring {
protected:
    HugeTreeEstimate()
    {
        fs::create_directory(huge);
        // Each round adds a branch of 5000 folders and times a count of the whole tree so far, so
        // `walk_ms` ends as the time for the finished tree. The limit of 100 rounds bounds the
        // disk use; if it is reached first, the test's opening assertion fails.
        for (int a = 0; walk_ms < kLongCountMs && a < 100; ++a) {
            const fs::path branch = huge / std::to_string(a);
            fs::create_directory(branch);
            for (int b = 0; b < 5000; ++b)
                fs::create_directory(branch / std::to_string(b));
            QElapsedTimer walk;
            walk.start();
            // Called directly on this thread to get the plain cost of a count; folders without
            // images give 0.
            EXPECT_EQ(estimate_capacity(huge.native(), "", "2"), 0);
            walk_ms = walk.elapsed();
        }
    }

    static constexpr qint64 kLongCountMs = 300;

    // Lets the event loop run for `ms` whatever happens.
    void wait_for(qint64 ms) { process_until([] { return false; }, static_cast<int>(ms)); }

    fs::path huge = work / "huge";
    qint64 walk_ms = 0;
};

TEST_F(HugeTreeEstimate, TheWindowHandlesEventsWhileItCountsAndShowsOnlyTheNewestFolder)
{
    ASSERT_GE(walk_ms, kLongCountMs);
    QStringList shown;
    // The label already holds the figure when this signal arrives, so the list records each figure
    // shown, in order.
    QObject::connect(app.get(), &App::estimate_refreshed, app.get(), [&] { shown << label(); });

    ui.value(Option::input).set(qtext(huge));
    ASSERT_TRUE(counting());
    // An event posted at each turn of the loop until the figure shows: none waits for the count.
    qint64 longest_wait = 0;
    while (counting()) {
        QElapsedTimer posted;
        posted.start();
        bool handled = false;
        // A zero timer fires on the next turn of the event loop, so its delay measures how long
        // the window's thread was busy.
        QTimer::singleShot(0, app.get(), [&] { handled = true; });
        ASSERT_TRUE(process_until([&] { return handled; }));
        longest_wait = std::max(longest_wait, posted.elapsed());
    }
    // Counting on the window's thread would hold one event for the whole
    // walk; half of it leaves room for a loaded machine.
    EXPECT_LT(longest_wait, walk_ms / 2);
    EXPECT_EQ(shown, QStringList{"Max grids available: 0"});

    // A folder typed while the huge tree is counted again: only its figure shows.
    write_images(work / "small", 4);
    // The slash names the same tree through a different text and starts the long count again.
    ui.value(Option::input).set(qtext(huge) + "/");
    // Waits past the runner's delay so the count is already under way, yet leaves most of its 300
    // ms or more to run when the next folder is written.
    wait_for(EstimateRunner::kWaitMs + 50);
    ui.value(Option::input).set(qtext(work / "small"));
    settle();
    // Gives the abandoned count as long as a full walk takes, so a late figure from it would show
    // up as an extra entry in `shown`.
    wait_for(walk_ms);
    EXPECT_EQ(shown, (QStringList{"Max grids available: 0", "Max grids available: 2"}));
}

}  // namespace
