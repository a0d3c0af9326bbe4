/*
 * Drives the real window by clicks, keys and option values, and checks that a preview walks its
 * plan one grid at a time, remakes the grid when options settle, and agrees with what a run saves.
 * The fixture writes the photos and fills in the folders and the canvas size, then a test usually
 * starts with preview() and moves on with wait_for_grid(). The preview line carries most of the
 * evidence: it names the grid, marks a pending one and holds the reason when none can be made.
 * What is drawn is read from ui.preview_grid, and ui.preview_pager counts the grids made, which
 * shows whether one was reused.
 */
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/preview_pager.h"
#include "ui/preview_view.h"
#include "ui/seed_field.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// A window previewing "shoot": twelve photos of distinct colours, six grids
// of two on a small canvas.
class PreviewPaging : public WindowTest {
protected:
    // The number of photos per grid is left at its initial value. The totals in the tests rest on
    // that: 12 photos in pairs give the 6 grids that wait_for_grid() takes as its default.
    PreviewPaging()
    {
        // Red runs from 0 to 220 and green from 250 down to 30 in steps of 20, so both stay within
        // a byte. Photo 3, for one, is (60, 190, 90). The wide steps let a cell's colour tell the
        // photos apart even after lossy saving.
        for (int i = 0; i < 12; ++i) {
            const auto level = static_cast<std::uint8_t>(i * 20);
            write_solid_image(input / (std::to_string(i) + ".png"), 8, 8, {level, std::uint8_t(250 - level), 90});
        }
        ui.value(Option::input).set(qtext(input));
        ui.value(Option::output).set(qtext(output));
        ui.value(Option::size).set("60x120");
    }

    QString line() const { return ui.preview_line->text(); }
    QString status() const { return ui.status_label->text(); }

    // Waits until the line names grid `grid` of `total` and nothing is pending.
    ::testing::AssertionResult wait_for_grid(int grid, int total = 6)
    {
        // The text up to the dash is matched, so that neither number can match as the start of a
        // longer one: "Grid 1 of 6 — " fits neither grid 12 nor a total of 60.
        const QString start = QString("Grid %1 of %2 — ").arg(grid).arg(total);
        // Both halves are needed. An option change can leave the grid number as it was, so the
        // number alone could be true while the old picture is still up; the missing "Updating…"
        // tells that the new one has arrived.
        if (!process_until([&] { return line().startsWith(start) && !line().endsWith("Updating…"); }))
            return ::testing::AssertionFailure() << "the line says " << line().toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult preview()
    {
        // A box raised by the click is looked for before waiting, so that its text becomes the
        // failure message instead of a wait that runs out with nothing explained.
        ui.preview_button->click();
        if (!dialogs->shown->empty())
            return ::testing::AssertionFailure() << "box shown: " << dialogs->shown->front().text.toStdString();
        return wait_for_grid(1);
    }

    // On the 60 x 120 canvas two photos lie one above the other, 60 x 60 each without a gap, so
    // (30, 30) is the middle of the upper one. The tests also read (30, 60), the first row of the
    // lower photo, which turns into background once there is a gap.
    QColor top_cell() const { return ui.preview_grid->pixelColor(30, 30); }

    void press_on_preview(Qt::Key key) const { QTest::keyClick(ui.preview_view, key); }

    // Declared before the two paths because their initialisers read it, and members are built in
    // this order. The output folder is only named here, never created, so a test can tell by its
    // absence that a preview wrote nothing.
    TempDir work;
    fs::path input = work / "shoot";
    fs::path output = work / "out";
};

TEST_F(PreviewPaging, PagesThroughThePlanOneGridAtATimeAndShowsKeptGridsAtOnce)
{
    ASSERT_TRUE(preview());
    EXPECT_EQ(line(), "Grid 1 of 6 — shoot/1.jpg");
    EXPECT_FALSE(ui.previous_button->isEnabled());
    EXPECT_TRUE(ui.next_button->isEnabled());
    const QColor first = top_cell();

    // Asked faster than grids are made: the last one asked for is shown, and
    // no grid is made twice. Whether a passed-over grid is made depends on
    // how fast the maker is between two clicks; the maker's own tests hold
    // it to show that a waiting request is replaced.
    for (int click = 0; click < 3; ++click)
        ui.next_button->click();
    // Checked right after the clicks, with no events processed in between, so the wanted grid
    // cannot have been delivered yet.
    EXPECT_TRUE(line().endsWith("Updating…")) << line().toStdString();
    ASSERT_TRUE(wait_for_grid(4));
    EXPECT_EQ(line(), "Grid 4 of 6 — shoot/4.jpg");
    // Grids 1 to 4 were each asked for once, so four is the most that may be made. It may be fewer
    // when a passed-over grid was skipped.
    EXPECT_LE(ui.preview_pager->grids_made(), 4);

    // A kept grid comes back at once, without the event loop and without
    // being made again.
    const int made = ui.preview_pager->grids_made();
    press_on_preview(Qt::Key_Home);
    EXPECT_EQ(line(), "Grid 1 of 6 — shoot/1.jpg");
    EXPECT_EQ(top_cell(), first);
    EXPECT_EQ(ui.preview_pager->grids_made(), made);

    press_on_preview(Qt::Key_End);
    ASSERT_TRUE(wait_for_grid(6));
    EXPECT_FALSE(ui.next_button->isEnabled());
    EXPECT_TRUE(ui.previous_button->isEnabled());
    // The step back proves the stop: had Right moved on to a seventh place, Left would land on
    // grid 6 and the wait for grid 5 would fail.
    press_on_preview(Qt::Key_Right);  // past the last: stays
    press_on_preview(Qt::Key_Left);
    ASSERT_TRUE(wait_for_grid(5));
    EXPECT_TRUE(dialogs->shown->empty());
    EXPECT_FALSE(fs::exists(output)) << "a preview wrote something";
}

TEST_F(PreviewPaging, OptionChangesRemakeTheGridShownOnceTheySettle)
{
    ASSERT_TRUE(preview());
    ui.next_button->click();
    ASSERT_TRUE(wait_for_grid(2));
    // The whole line is kept, file name included, to show later that the remade grid is the same
    // one of the plan.
    const QString name = line();
    const int made = ui.preview_pager->grids_made();

    // Three changes within the wait make one grid, at the same place.
    for (const char* gap : {"2", "4", "6"})
        ui.value(Option::gap).set(gap);
    EXPECT_TRUE(line().endsWith("Updating…"));
    ASSERT_TRUE(wait_for_grid(2));
    EXPECT_EQ(line(), name);
    // Remaking at each change would give made + 3. The last gap, 6, lies between two equal cells,
    // so it covers rows 57 to 62 and the pixel read at row 60 is inside it.
    EXPECT_EQ(ui.preview_pager->grids_made(), made + 1);
    // The gap is drawn in the background colour, black, between the cells.
    EXPECT_EQ(ui.preview_grid->pixelColor(30, 60), QColor(0, 0, 0));

    // Options that do not read stay on the line until they do.
    ui.value(Option::bg).set("notacolor");
    // No grid number can be waited for here, since the line holds an error instead, so the wait is
    // for the pending mark to go.
    ASSERT_TRUE(process_until([&] { return !line().endsWith("Updating…"); }));
    EXPECT_TRUE(line().contains("notacolor")) << line().toStdString();
    EXPECT_TRUE(dialogs->shown->empty());

    // Other photos per grid make another plan, seen from its first grid.
    ui.value(Option::bg).set("black");
    // Twelve photos by four give 3 grids. The preview stood on grid 2, which the new plan also
    // has, so arriving at grid 1 shows that the place was reset and not merely clamped.
    ui.value(Option::per).set("4");
    ASSERT_TRUE(wait_for_grid(1, 3));
    EXPECT_FALSE(ui.previous_button->isEnabled());
}

TEST_F(PreviewPaging, AValueThatDoesNotReadStopsThePreviewUntilItIsCorrected)
{
    ASSERT_TRUE(preview());
    const int made = ui.preview_pager->grids_made();
    const QColor cell = ui.preview_grid->pixelColor(30, 60);
    // Guards the last check of this test: if row 60 were black before there was a gap, finding it
    // black afterwards would prove nothing.
    ASSERT_NE(cell, QColor(0, 0, 0));

    // Quality is not drawn in the preview, yet a run could not use it.
    ui.value(Option::quality).set("150");
    ASSERT_TRUE(process_until([&] { return line().contains("150"); })) << line().toStdString();
    EXPECT_NE(status(), "Preview ready");
    // A readable change made while quality is still wrong. It must neither clear the message about
    // 150 nor make a grid, but it has to be remembered for when quality is put right.
    ui.value(Option::gap).set("4");
    ASSERT_TRUE(process_until([&] { return !line().endsWith("Updating…"); }));
    EXPECT_TRUE(line().contains("150")) << line().toStdString();
    EXPECT_EQ(ui.preview_pager->grids_made(), made);

    // Corrected, the preview follows the change made meanwhile.
    ui.value(Option::quality).set("90");
    ASSERT_TRUE(wait_for_grid(1));
    EXPECT_EQ(status(), "Preview ready");
    // One grid serves both the corrected quality and the gap changed before it; the count would be
    // higher if each had been made separately.
    EXPECT_EQ(ui.preview_pager->grids_made(), made + 1);
    EXPECT_EQ(ui.preview_grid->pixelColor(30, 60), QColor(0, 0, 0)) << "the gap is not drawn";
}

TEST_F(PreviewPaging, ACanvasSizeTypedIsPreviewedAndOneThatDoesNotReadIsNamedOnTheLine)
{
    ASSERT_TRUE(preview());
    QLineEdit* size = ui.canvas_size_choice->lineEdit();
    // Typing then replaces the old size instead of adding to it.
    size->selectAll();
    QTest::keyClicks(size, "80x120");
    // The line reads "Grid 1 of 6" both before and after this edit, so the width of the grid is
    // what tells the new picture from the old.
    ASSERT_TRUE(process_until([&] { return ui.preview_grid->width() == 80; }));
    EXPECT_TRUE(wait_for_grid(1));

    // Three keys take "80x120" back to "80x", a width with no height.
    QTest::keyClick(size, Qt::Key_Backspace);
    QTest::keyClick(size, Qt::Key_Backspace);
    QTest::keyClick(size, Qt::Key_Backspace);
    ASSERT_TRUE(process_until([&] { return line().startsWith("Canvas size:"); })) << line().toStdString();
    EXPECT_EQ(line(), "Canvas size: \"80x\" is not a width x height in pixels, such as 1080x1920.");
    EXPECT_EQ(status(), "Preview out of date");
}

TEST_F(PreviewPaging, ShuffleShowsTheFirstGridOfANewPlanWhichTheRunThenSaves)
{
    ASSERT_TRUE(preview());
    ui.next_button->click();
    ASSERT_TRUE(wait_for_grid(2));
    ui.shuffle_button->click();
    ASSERT_TRUE(wait_for_grid(1));
    // This is not compared with the grid before the shuffle, because a new order can put the same
    // photo on top by chance. What matters is that the run saves this very grid.
    const QColor previewed = top_cell();

    ui.run_button->click();
    ASSERT_TRUE(process_until([&] { return status() == "Done. Created 6 grid(s)."; })) << status().toStdString();
    EXPECT_FALSE(ui.shuffle_button->isEnabled());
    const QColor saved = QImage(qtext(output / "shoot/1.jpg")).pixelColor(30, 30);
    // JPEG does not keep colours exactly, hence the margin of 4. Photos differ by at least 20 in
    // red and in green, so the margin cannot let a different photo pass.
    EXPECT_NEAR(saved.red(), previewed.red(), 4);
    EXPECT_NEAR(saved.green(), previewed.green(), 4);
}

TEST_F(PreviewPaging, ATypedSeedRepeatsAPreviewByteForByteAndTheRunSavesItsGrids)
{
    ASSERT_TRUE(preview());
    const QString seed = ui.seed_field->text();
    ASSERT_FALSE(seed.isEmpty()) << "the preview's seed is not shown";
    // A copy, since ui.preview_grid points to whichever grid is shown at the moment and will soon
    // hold another.
    const QImage first = *ui.preview_grid;
    ui.shuffle_button->click();
    ASSERT_TRUE(wait_for_grid(1));
    ASSERT_NE(ui.seed_field->text(), seed) << "Shuffle drew no new seed";

    // Typed, the seed makes the preview's plan again, from its grid 1.
    ui.seed_field->selectAll();
    QTest::keyClicks(ui.seed_field, seed);
    // A settled line is not enough: every shuffle also ends on grid 1, and the first digits of a
    // seed are a seed too, with a plan of their own. Only the picture shows that the full seed has
    // taken effect.
    ASSERT_TRUE(process_until([&] { return !line().endsWith("Updating…") && *ui.preview_grid == first; }));
    // Preview One Grid keeps a typed seed.
    ui.next_button->click();
    ASSERT_TRUE(wait_for_grid(2));
    ui.preview_button->click();
    ASSERT_TRUE(wait_for_grid(1));
    EXPECT_EQ(ui.seed_field->text(), seed);
    EXPECT_TRUE(*ui.preview_grid == first);

    ui.run_button->click();
    ASSERT_TRUE(process_until([&] { return status() == "Done. Created 6 grid(s)."; })) << status().toStdString();
    EXPECT_TRUE(ui.log_panel->toPlainText().startsWith("Using the seed typed, " + seed + ".\n"));
    const QColor saved = QImage(qtext(output / "shoot/1.jpg")).pixelColor(30, 30);
    EXPECT_NEAR(saved.red(), first.pixelColor(30, 30).red(), 4);
    // Done with, the seed leaves the field for a new shuffle, and stands there in grey.
    EXPECT_TRUE(ui.seed_field->text().isEmpty());
    EXPECT_TRUE(ui.seed_field->placeholderText().endsWith(seed));
}

TEST_F(PreviewPaging, ASeedThatDoesNotReadIsNamedOnTheLineAndStopsTheRun)
{
    ASSERT_TRUE(preview());
    const QString bad = "12ab";
    const QString why = "Repeat a run: seed: \"12ab\" is not a seed: a whole number from 0 to 18446744073709551615.";
    ui.seed_field->selectAll();
    QTest::keyClicks(ui.seed_field, bad);
    ASSERT_TRUE(process_until([&] { return line() == why; })) << line().toStdString();
    ui.run_button->click();
    // An assertion that ends the test, because front() below must not be called on an empty list.
    // The count of one also shows that the unreadable seed raised no box while it was being typed.
    ASSERT_EQ(dialogs->shown->size(), 1u);
    EXPECT_EQ(dialogs->shown->front().title, "Invalid Options");
    EXPECT_EQ(dialogs->shown->front().text, why);

    // Emptied, the field asks for a seed rather than drawing one under the cursor.
    ui.seed_field->selectAll();
    QTest::keyClick(ui.seed_field, Qt::Key_Delete);
    ASSERT_TRUE(process_until([&] { return line().startsWith("Repeat a run: seed is empty"); })) << line().toStdString();
    EXPECT_TRUE(ui.seed_field->text().isEmpty());
}

TEST_F(PreviewPaging, GoToGridShowsTheGridTypedAndRefusesANumberOutsideThePlan)
{
    EXPECT_FALSE(ui.go_to_entry->isEnabled());
    ASSERT_TRUE(preview());
    ASSERT_TRUE(ui.go_to_entry->isEnabled());
    QTest::keyClicks(ui.go_to_entry, "4");
    QTest::keyClick(ui.go_to_entry, Qt::Key_Return);
    ASSERT_TRUE(wait_for_grid(4));
    const QImage fourth = *ui.preview_grid;

    // The nearest numbers on either side of the plan, 7 and 0, then a negative one and a word.
    // Each is refused within the key press, so the line is read without waiting.
    for (const char* typed : {"7", "0", "-1", "two"}) {
        SCOPED_TRACE(typed);
        ui.go_to_entry->selectAll();
        QTest::keyClicks(ui.go_to_entry, typed);
        QTest::keyClick(ui.go_to_entry, Qt::Key_Return);
        EXPECT_EQ(line(), QString("No grid \"%1\" here: grids 1 to 6.").arg(typed));
        EXPECT_EQ(ui.preview_pager->wanted_grid(), 4) << "moved, not refused";
    }
    // Compared after all four refusals, so a grid remade or replaced by any of them would show.
    EXPECT_TRUE(*ui.preview_grid == fourth);
}

TEST_F(PreviewPaging, SavePreviewWritesTheGridShownFullSizeAndRefusesAPhotoOfTheJob)
{
    EXPECT_FALSE(ui.save_preview_button->isEnabled()) << "enabled with no preview";
    ASSERT_TRUE(preview());
    ui.next_button->click();
    ASSERT_TRUE(wait_for_grid(2));
    ASSERT_TRUE(ui.save_preview_button->isEnabled());

    // The answer is queued before the click, for the file chooser that the click opens.
    dialogs->file_answers->append(qtext(work / "grid two.png"));
    ui.save_preview_button->click();
    ASSERT_TRUE(process_until([&] { return status().startsWith("Preview saved as "); })) << status().toStdString();
    // The chooser starts from the output folder and the number of the grid shown, whatever name is
    // then picked.
    EXPECT_EQ(dialogs->chooser_starts->back(), qtext(output / "grid-2.png"));
    const QImage saved(qtext(work / "grid two.png"), "PNG");
    ASSERT_EQ(saved.size(), QSize(60, 120));
    // Images of different formats do not compare equal even when they look the same, and a PNG may
    // be read back in another format than the one drawn, so both are brought to one format first.
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB888) == ui.preview_grid->convertToFormat(QImage::Format_RGB888));

    // Kept from before the refusals, so that a photo overwritten and then reported as refused
    // would still be caught.
    const std::string photo = read_bytes(input / "3.png");
    const std::pair<fs::path, QString> refused[] = {
        {input / "3.png", "The preview file '" + qtext(input / "3.png") +
                              "' is one of the job's photos or watermarks: choose another file name ending in .png."},
        {work.path(), "The preview file '" + qtext(work.path()) + "' is a folder: choose a file name ending in .png."},
    };
    for (const auto& [target, text] : refused) {
        SCOPED_TRACE(target.string());
        // Without this the wait below would be met at once by the box of the previous round, and
        // front() would return its text.
        dialogs->shown->clear();
        dialogs->file_answers->append(qtext(target));
        ui.save_preview_button->click();
        ASSERT_TRUE(process_until([&] { return !dialogs->shown->empty(); }));
        EXPECT_EQ(dialogs->shown->front().title, "Error");
        EXPECT_EQ(dialogs->shown->front().text, text);
        EXPECT_EQ(status(), "Failed: " + text);
        EXPECT_TRUE(ui.save_preview_button->isEnabled());
    }
    EXPECT_EQ(read_bytes(input / "3.png"), photo);
    // The first refused target lies in the photo folder, so a file left half written beside it
    // would raise the count above the twelve photos.
    EXPECT_EQ(files_below(work / "shoot").size(), 12u) << "a temporary file was left";
}

// One case of a value that can be read but gives no preview. The name becomes part of the test's
// name, so it holds letters and digits only; line is the exact text expected on the preview line
// and, somewhere, in the log.
struct Failure {
    const char* name;
    Option option;
    QString text;
    QString line;
};

class PreviewFailures : public PreviewPaging, public ::testing::WithParamInterface<Failure> {};

TEST_P(PreviewFailures, AreSaidOnTheLineAndInTheLogWithoutABox)
{
    ui.value(GetParam().option).set(GetParam().text);
    ui.preview_button->click();
    // The status is waited for because the failure is not reported within the click; the checks
    // after it rely on the line and log being filled by then.
    ASSERT_TRUE(process_until([&] { return status() == "Error"; })) << status().toStdString();
    EXPECT_EQ(line(), GetParam().line);
    EXPECT_TRUE(ui.log_panel->toPlainText().contains(GetParam().line));
    EXPECT_TRUE(dialogs->shown->empty());
    EXPECT_TRUE(ui.preview_image->pixmap().isNull());
    EXPECT_FALSE(ui.next_button->isEnabled());
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Window, PreviewFailures,
    ::testing::Values(Failure{"NoGrids", Option::requested, "0", "No grids to create. How many grids to try is 0."},
                      Failure{"ThreeImagesPerGrid", Option::per, "3", "Images per grid must be 2, 4, 6, or 8."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewPaging, AGridTooWideToShowIsSaidInTheLog)
{
    // Fitted to 300 pixels or less, a picture 20000 wide and 1 high would be under 0.02 pixels
    // high, so there is no whole row left to draw.
    ui.preview_panel->setFixedWidth(300);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    QImage wide(20000, 1, QImage::Format_RGB888);
    wide.fill(Qt::gray);
    // The page is sent as if the pager had made it, so neither photos nor a plan are needed for so
    // odd a shape.
    Q_EMIT ui.preview_pager->page_ready(PreviewPage{1, 1, "Grid 1 of 1 — 1.jpg", wide, wide});
    EXPECT_TRUE(ui.preview_image->pixmap().isNull());
    EXPECT_TRUE(ui.log_panel->toPlainText().contains("⚠ The preview is too wide to show."));
}

}  // namespace
