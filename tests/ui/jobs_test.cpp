/*
 * Drives the main window through whole grid jobs and checks what the user sees and what lands on
 * disk. Tests set options through ui.value, press a button and run the event loop until the status
 * line or the controls reach the expected state, because the worker has its own thread and its
 * messages are handled only inside that loop. JobsTest prepares the folders and the shared checks,
 * and `dialogs` collects the boxes so that tests can inspect them. Parameterized rows cover
 * refusals before a job starts, jobs with nothing to do and failures inside the worker. The pump
 * tests start no worker and put messages on the queue themselves.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>


#include "engine/worker/grid_worker.h"
#include "settings/settings_file.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/flag_check_box.h"
#include "ui/log_switch.h"
#include "ui/preview_pager.h"
#include "ui/seed_field.h"
#include "ui/text_spin_box.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Runs the event loop for `ms` whatever happens, as a modal box's own loop would.
void spin_event_loop(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents returns as soon as nothing is pending, so it is called again until the time is
    // up; the 20 ms limit keeps a steady stream of events from holding one call much past `ms`.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A window whose folders are set for a job that can start: "shoot" holds four
// tiny images (two grids of two) and the output folder is below the same
// temporary folder. The canvas is small so a job takes moments.
class JobsTest : public WindowTest {
protected:
    // Sets only valid values, so a test that changes one option knows what causes a refusal. The
    // output folder is named but not created here; several tests take its absence as proof that a
    // job wrote nothing.
    JobsTest()
    {
        write_images(input, 4);
        ui.value(Option::input).set(qtext(input));
        ui.value(Option::output).set(qtext(output));
        ui.value(Option::size).set("60x120");
    }

    QString status() const { return ui.status_label->text(); }

    // Compares the whole text, so give the complete final wording. Callers print status() when the
    // wait fails, which shows how far the job got.
    bool wait_for_status(const QString& text)
    {
        return process_until([&] { return status() == text; });
    }

    // Whether the window is in the state of a running job (`locked`) or of an
    // idle one: the seven option controls and the two start buttons disabled
    // and Cancel enabled, or the reverse. The folder entries, their "Browse…"
    // buttons and the prefix entry stay usable either way.
    ::testing::AssertionResult controls_locked(bool locked) const
    {
        // The names serve the failure messages. The two groups appended below share one name each,
        // so a failure there tells the group but not the single control.
        std::vector<std::pair<const char*, QWidget*>> lockable = {
            {"grids to try", ui.requested_spin},
            {"images per grid", ui.per_grid_choice},
            {"canvas size", ui.canvas_size_choice},
            {"upscale factor", ui.upscale_choice},
            {"cell gap", ui.gap_spin},
            {"background color", ui.background_entry},
            {"start number", ui.start_number_spin},
            {"number digits", ui.digits_spin},
            {"list of grids", ui.record_check},
            {"seed", ui.seed_field},
            {"skip unreadable photos", ui.skip_check},
            {"cell fit", ui.fit_choice},
            {"turn photos upright", ui.upright_check},
            {"convert to sRGB", ui.srgb_check},
            {"read HEIC/AVIF", ui.heif_check},
            {"Create Grids", ui.run_button},
            {"Preview One Grid", ui.preview_button},
        };
        for (QWidget* control : ui.mark_controls)
            lockable.emplace_back("a control of the Watermark page", control);
        for (QWidget* control : ui.shape_controls)
            lockable.emplace_back("a layout or output control", control);
        // Idle, either images per grid or the custom layout's columns and
        // rows are in use, as the layout flag says.
        const bool custom = ui.value(Option::layout).get() == "true";
        // Tells whether an idle window should have this control enabled. With the layout flag
        // "true", per_grid_choice must be disabled and shape_controls[1] and [2] enabled;
        // otherwise it is the reverse. Controls outside this choice count as in use.
        const auto in_use = [&](QWidget* control) {
            if (control == ui.per_grid_choice)
                return !custom;
            if (control == ui.shape_controls[1] || control == ui.shape_controls[2])
                return custom;
            return true;
        };
        for (const auto& [name, control] : lockable) {
            // Checks both directions: while locked each control must be disabled, and while idle
            // it must be enabled exactly when in use. The message gives the state found, not the
            // one wanted.
            if (control->isEnabled() != (!locked && in_use(control)))
                return ::testing::AssertionFailure() << name << (control->isEnabled() ? " is enabled" : " is disabled");
        }
        if (ui.cancel_button->isEnabled() != locked)
            return ::testing::AssertionFailure() << "Cancel is " << (locked ? "disabled" : "enabled");
        // Sweeps the line edits of the whole window, so an entry added later is checked too. Spin
        // boxes and editable choice boxes own a line edit as a child, and isAncestorOf leaves
        // those out because they lock with their parent.
        for (QLineEdit* edit : app->findChildren<QLineEdit*>()) {
            if (edit == ui.go_to_entry)
                continue;  // it follows the preview, which a run clears
            const bool inside_lockable = std::any_of(lockable.begin(), lockable.end(), [&](const auto& entry) {
                return entry.second == edit || entry.second->isAncestorOf(edit);
            });
            if (!inside_lockable && !edit->isEnabled())
                return ::testing::AssertionFailure() << "entry showing \"" << edit->text().toStdString()
                                                     << "\" was disabled";
        }
        for (QPushButton* button : app->findChildren<QPushButton*>()) {
            if (button->text() == "Browse…" && !button->isEnabled())
                return ::testing::AssertionFailure() << "a Browse… button was disabled";
        }
        return ::testing::AssertionSuccess();
    }

    // Empty parts are skipped, so the line end that closes the log adds no entry and the tests can
    // count lines and use back() for the last message.
    QStringList log_lines() const { return ui.log_panel->toPlainText().split('\n', Qt::SkipEmptyParts); }

    // Presses `button` and tells whether that started a job without any box.
    ::testing::AssertionResult start(QPushButton* button)
    {
        // The click is handled before it returns, so a box or a worker is there to see without
        // running the event loop. Boxes from earlier in the same test count as well: clear
        // dialogs->shown before starting again after one.
        button->click();
        if (!dialogs->shown->empty())
            return ::testing::AssertionFailure() << "box shown: " << dialogs->shown->front().text.toStdString();
        if (!app->parts().worker)
            return ::testing::AssertionFailure() << "no worker was started";
        return ::testing::AssertionSuccess();
    }

    // Presses "Preview One Grid" and tells whether the preview's first grid
    // was shown without any box.
    ::testing::AssertionResult preview()
    {
        ui.preview_button->click();
        if (!dialogs->shown->empty())
            return ::testing::AssertionFailure() << "box shown: " << dialogs->shown->front().text.toStdString();
        // The click itself sets the status to "Generating preview…", so a "Preview ready" from an
        // earlier preview cannot end this wait early.
        if (!process_until([&] { return status() == "Preview ready"; }))
            return ::testing::AssertionFailure() << "no preview; the status says " << status().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Has to come before the two paths, which are initialized from it in declaration order.
    TempDir work;
    fs::path input = work / "shoot";
    fs::path output = work / "out";
};

// ---------------------------------------------------------------------------
// Checks before a job starts

struct StartCheck {
    const char* name;
    // Chooses the button to press: true for "Preview One Grid", false for "Create Grids".
    bool preview;
    // Set in this order over the valid values of the JobsTest constructor; options not listed keep
    // those.
    std::vector<std::pair<Option , QString>> values;  // "<missing>", "<file>" name fixture paths
    QString title;
    QString text;  // empty: any description; "<missing>", "<file>" as in `values`
};

// Gives GoogleTest the row's name for its messages; it is found only in the namespace of
// StartCheck.
void PrintTo(const StartCheck& check, std::ostream* os)
{
    *os << check.name;
}

class StartChecks : public JobsTest, public ::testing::WithParamInterface<StartCheck> {};

TEST_P(StartChecks, ShowOneBoxAndLeaveTheWindowIdle)
{
    const StartCheck& check = GetParam();
    const auto with_paths = [&](QString text) {
        return text.replace("<missing>", qtext(work / "nowhere")).replace("<file>", qtext(input / "0.jpg"));
    };
    for (const auto& [option, text] : check.values)
        ui.value(option).set(with_paths(text));
    // A run that starts clears the log, so this line must survive to show that the refusal came
    // before that step.
    app->log_write("line from before\n");

    (check.preview ? ui.preview_button : ui.run_button)->click();

    // One box even when several values are wrong: GapBeforeFolders spoils three options and still
    // expects a single message.
    ASSERT_EQ(dialogs->shown->size(), 1u);
    const auto& box = dialogs->shown->front();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, check.title);
    if (check.text.isEmpty()) {
        EXPECT_FALSE(box.text.isEmpty());
    } else {
        EXPECT_EQ(box.text, with_paths(check.text));
    }
    EXPECT_EQ(status(), "Idle");
    EXPECT_TRUE(controls_locked(false));
    EXPECT_EQ(app->parts().worker, nullptr);
    EXPECT_EQ(ui.log_panel->toPlainText(), "line from before\n");
    // A run that starts saves the settings under the home folder, so an empty home shows that the
    // refusal came first.
    EXPECT_TRUE(files_below(home.path()).empty()) << "settings were saved";
    EXPECT_FALSE(fs::exists(output));
}

const QString kInvalid = "Invalid Options";
const QString kNoInput = "Please select a valid input folder.";
const QString kMissingInput = "Please select a valid input folder: '<missing>' is not a folder.";
const QString kNoOutput = "Please select an output folder.";

// The rows also fix the order of the checks. GapBeforeFolders has a bad gap and two empty folders
// and expects the "Invalid Options" title, so option texts are judged before folders;
// InputBeforeOutput has both folders empty and expects the input message. Entries holding only
// spaces get the same message as empty ones.
INSTANTIATE_TEST_SUITE_P(
    Jobs, StartChecks,
    ::testing::Values(
        StartCheck{"RequestedText", false, {{Option::requested, "abc"}}, kInvalid, {}},
        StartCheck{"RequestedEmpty", false, {{Option::requested, ""}}, kInvalid, {}},
        StartCheck{"RequestedTextOnPreview", true, {{Option::requested, "abc"}}, kInvalid, {}},
        StartCheck{"PerEmpty", false, {{Option::per, ""}}, kInvalid, {}},
        StartCheck{"UpscaleText", false, {{Option::upscale, "x2"}}, kInvalid, {}},
        StartCheck{"CanvasSizeWithoutHeight", false, {{Option::size, "800x"}}, kInvalid,
                   "Canvas size: \"800x\" is not a width x height in pixels, such as 1080x1920."},
        StartCheck{"StartNumberEmpty", false, {{Option::startnum, ""}}, kInvalid, {}},
        StartCheck{"GapBeforeFolders",
                   false,
                   {{Option::gap, "wide"}, {Option::input, ""}, {Option::output, ""}},
                   kInvalid,
                   {}},
        StartCheck{"InputBeforeOutput", false, {{Option::input, ""}, {Option::output, ""}}, "Error", kNoInput},
        StartCheck{"InputMissing", false, {{Option::input, "<missing>"}}, "Error", kMissingInput},
        StartCheck{"InputIsAFile", false, {{Option::input, "<file>"}}, "Error",
                   "Please select a valid input folder: '<file>' is not a folder."},
        StartCheck{"InputOnlySpaces", true, {{Option::input, "   "}}, "Error", kNoInput},
        StartCheck{"PreviewInputMissing", true, {{Option::input, "<missing>"}}, "Error", kMissingInput},
        StartCheck{"OutputEmpty", false, {{Option::output, ""}}, "Error", kNoOutput},
        StartCheck{"OutputThreeSpaces", false, {{Option::output, "   "}}, "Error", kNoOutput}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Runs

TEST_F(JobsTest, RunLocksClearsTheLogAndThePreviewThenSavesEveryGridAndUnlocks)
{
    // The preview gives the run something to clear and a shuffle to take over, which the first log
    // line confirms.
    ASSERT_TRUE(preview());
    app->log_write("line from an earlier job\n");
    // A range and value that no job here would produce, so the reset to 0 of 100 below can be told
    // from a bar left alone.
    ui.progress_bar->setRange(0, 7);
    ui.progress_bar->setValue(5);

    ASSERT_TRUE(start(ui.run_button));

    // Nothing has run the event loop since the click, so these checks see the state set by the
    // start itself, before any message of the worker is handled.
    EXPECT_TRUE(controls_locked(true));
    EXPECT_EQ(status(), "Working…");
    EXPECT_TRUE(ui.log_panel->toPlainText().startsWith("Using the previewed shuffle, seed "));
    EXPECT_TRUE(ui.preview_image->pixmap().isNull()) << "the preview of before still shows";
    EXPECT_TRUE(ui.preview_line->text().isEmpty());
    EXPECT_FALSE(ui.preview_pager->is_open()) << "a preview grid may be made while the run works";
    // A provisional maximum: the number of grids arrives later by message, and the bar ends at 2
    // of 2.
    EXPECT_EQ(ui.progress_bar->maximum(), 100);
    EXPECT_EQ(ui.progress_bar->value(), 0);

    ASSERT_TRUE(wait_for_status("Done. Created 2 grid(s).")) << status().toStdString();
    EXPECT_EQ(ui.progress_bar->maximum(), 2);
    EXPECT_EQ(ui.progress_bar->value(), 2);
    EXPECT_TRUE(controls_locked(false));
    EXPECT_TRUE(dialogs->shown->empty());
    EXPECT_EQ(files_below(output), (std::vector<std::string>{"shoot/1.jpg", "shoot/2.jpg"}));

    const QStringList lines = log_lines();
    // The shuffle line comes first, the first saved grid second and the total last; the exact
    // count catches a message logged twice.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith("✔ Saved: ") && lines[1].endsWith("1.jpg")) << lines[1].toStdString();
    EXPECT_EQ(lines.back(), "Done. Created 2 grid image(s).");
    EXPECT_TRUE(ui.log_panel->toPlainText().endsWith("\n"));

    // Images per grid is a selection list again, never typed into; canvas
    // size and upscale take typing again.
    EXPECT_TRUE(ui.per_grid_choice->lineEdit()->isReadOnly());
    for (ChoiceBox* list : {ui.canvas_size_choice, ui.upscale_choice})
        EXPECT_FALSE(list->lineEdit()->isReadOnly());
}

TEST_F(JobsTest, ACanvasSizeAndUpscaleTypedReachTheRunTheSettingsAndTheNextStart)
{
    for (auto [list, typed] : {std::pair{ui.canvas_size_choice, "64x96"}, std::pair{ui.upscale_choice, "1.5"}}) {
        // Selecting first makes the keys replace the current text. Real key events are used
        // instead of setting the option, so the test also covers whatever the entry does while
        // someone types.
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), typed);
        EXPECT_EQ(list->currentText(), typed);
    }
    ASSERT_TRUE(start(ui.run_button));
    // A reference into the worker, read while the job is under way and not kept for later.
    const JobParams& params = app->parts().worker->params();
    EXPECT_EQ(params.total_w, 64);
    EXPECT_EQ(params.total_h, 96);
    EXPECT_EQ(params.upscale_factor, 1.5);
    ASSERT_TRUE(wait_for_status("Done. Created 2 grid(s).")) << status().toStdString();
    const vips::VImage grid = vips::VImage::new_from_file((output / "shoot/1.jpg").c_str());
    // The canvas is multiplied by the upscale factor: 64 * 1.5 = 96 wide and 96 * 1.5 = 144 high.
    EXPECT_EQ(grid.width(), 96);
    EXPECT_EQ(grid.height(), 144);

    const SettingsRecord saved = load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"});
    // The canvas size is stored as the typed text but the factor as a number, so the two
    // comparisons differ in type.
    EXPECT_EQ(saved["size"], "64x96");
    EXPECT_EQ(saved["upscale"], 1.5);
    // A second window has to take its values from the settings the run just saved; both must come
    // back as the texts that were typed.
    App next;
    const App::Parts restored = next.parts();
    EXPECT_EQ(restored.canvas_size_choice->currentText(), "64x96");
    EXPECT_EQ(restored.upscale_choice->currentText(), "1.5");
}

TEST_F(JobsTest, RunTakesEachOptionFromItsOwnControl)
{
    // Six images and two transparent watermarks allow two grids; asking for
    // one shows that the requested count is read, the "WM:" note that the
    // watermark folder is, and the file name, size and gap colour the rest.
    write_images(input, 6);
    write_rgba_png(work / "marks/a.png", 8, 8, {0, 0, 0}, 0);
    write_rgba_png(work / "marks/b.png", 8, 8, {0, 0, 0}, 0);
    ui.value(Option::watermark).set(qtext(work / "marks"));
    ui.value(Option::requested).set("1");
    // The spaces around and inside the size, and around the colour below, must not cause a refusal
    // or change the result.
    ui.value(Option::size).set(" 60 x 120 ");
    ui.value(Option::upscale).set("2.0");
    ui.value(Option::gap).set("4");
    ui.value(Option::bg).set("  white ");
    ui.value(Option::prefix).set("Cat Pics");
    ui.value(Option::startnum).set("-5");

    ASSERT_TRUE(start(ui.run_button));
    ASSERT_TRUE(wait_for_status("Done. Created 1 grid(s).")) << status().toStdString();

    // The name shows two conversions: a start number of -5 is raised to 1, and the prefix "Cat
    // Pics" becomes "cat-pics".
    ASSERT_EQ(files_below(output), std::vector<std::string>{"shoot/1-cat-pics.jpg"});
    const fs::path saved = output / "shoot/1-cat-pics.jpg";
    const vips::VImage image = vips::VImage::new_from_file(saved.c_str());
    EXPECT_EQ(image.width(), 120);
    // Before upscaling, each cell is (120 - 4) / 2 = 58 high, so the gap takes rows 58 to 61.
    // Doubled, it takes rows 116 to 123: row 119 lies in the gap and row 40 in the first cell.
    EXPECT_EQ(image.height(), 240);
    // Cells of 60 x 58 with a 4-pixel gap between the rows, all doubled.
    for (double band : pixel_at(saved, 60, 119))
        EXPECT_GT(band, 220) << "the gap is not white";
    EXPECT_LT(pixel_at(saved, 60, 40)[0], 220) << "the first cell is missing";
    EXPECT_TRUE(ui.log_panel->toPlainText().contains("WM: "));
}

TEST_F(JobsTest, AOneLogoJobNamesTheFoldersLeftShortBeforeAndAfterItRuns)
{
    // shoot and shoot/more could make two grids each; the one logo serves the
    // first grid of shoot only.
    write_images(input / "more", 4);
    write_rgba_png(work / "marks/logo.png", 8, 8, {0, 0, 0}, 0);
    ui.value(Option::watermark).set(qtext(work / "marks"));
    const QString used_up = " are used up (each is used once)";
    // Both folders are named in one sentence, shoot first with 1 of 2 and its subfolder with 0 of
    // 2. The run must log this same text behind a warning sign, so the estimate and the job have
    // to agree word for word.
    const QString expected = "Folders given fewer grids than they could: '" + qtext(input) +
                             "': 1 of 2 grids: the top-level watermarks" + used_up + "; '" + qtext(input / "more") +
                             "': 0 of 2 grids: the top-level watermarks" + used_up + ".";
    // The label of short folders is read only after the estimate has settled, since both follow
    // from the same change of options.
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: 1");
    EXPECT_EQ(ui.short_folders_label->text(), expected);

    ASSERT_TRUE(start(ui.run_button));
    ASSERT_TRUE(wait_for_status("Done. Created 1 grid(s).")) << status().toStdString();
    EXPECT_TRUE(log_lines().contains("⚠ " + expected)) << log_lines().join("|").toStdString();
    EXPECT_TRUE(ui.log_switch->is_open()) << "the warning leaves the log closed";

    ui.value(Option::watermark).set("");
    // Without watermarks nothing limits the folders, so the label has to become empty, again only
    // once the new estimate is in.
    settled_estimate(ui.estimate_label);
    EXPECT_EQ(ui.short_folders_label->text(), "");
}

TEST_F(JobsTest, ARunThatFailsOnItsWaySaysFailedAndKeepsItsErrorInTheLog)
{
    // The photos are shuffled; one of the two grids meets the photo that is no image.
    write_bytes(input / "0.jpg", "not a photo");
    ui.run_button->click();
    // The click locks the window at once, so finding it unlocked means that the job has ended.
    // Waiting for a status text would not do: "Failed: " appears while the error box is still open
    // and the controls are locked.
    ASSERT_TRUE(process_until([&] { return controls_locked(false); }));
    ASSERT_EQ(dialogs->shown->size(), 1u);
    const QString error = dialogs->shown->front().text;
    // Only the start is compared, because what follows the path is the reader's own description of
    // the failure.
    EXPECT_TRUE(error.startsWith("Cannot read image '" + qtext(input / "0.jpg") + "'")) << error.toStdString();
    EXPECT_EQ(status(), "Failed: " + error);
    EXPECT_TRUE(log_lines().contains(error)) << log_lines().join("|").toStdString();
    EXPECT_TRUE(ui.log_switch->is_open()) << "the log that says why stays closed";
}

TEST_F(JobsTest, TheListOfGridsGoesToTheFileChosenAndAFileTheJobReadsIsRefused)
{
    ui.record_check->click();
    const fs::path chosen = work / "shop.csv";
    // The answer must be queued before the click, since the file chooser is answered while the
    // click is being handled.
    dialogs->file_answers->append(qtext(chosen));
    ui.record_file_button->click();
    EXPECT_EQ(dialogs->chooser_starts->back(), qtext(output)) << "an empty entry opens at the output folder";
    EXPECT_EQ(ui.record_file_entry->text(), qtext(chosen));
    ASSERT_TRUE(start(ui.run_button));
    EXPECT_EQ(app->parts().worker->params().record_path, chosen.string());
    ASSERT_TRUE(wait_for_status("Done. Created 2 grid(s).")) << status().toStdString();
    // rfind with position 0 can match only at the very start, so this asks whether the file begins
    // with the seed line.
    EXPECT_EQ(read_bytes(chosen).rfind("# seed: ", 0), 0u);
    // No grids.csv here: the chosen file takes the place of the one that would otherwise be
    // written next to the grids.
    EXPECT_EQ(files_below(output), (std::vector<std::string>{"shoot/1.jpg", "shoot/2.jpg"}));
    const OptionTexts saved =
        options_from_settings(load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"}));
    EXPECT_EQ(saved[Option::record_file], chosen.string());

    // Refused at the start (a folder) or by the plan (a photo behind a
    // link), each is the run's error in a box.
    fs::create_symlink(input / "0.jpg", work / "photo.csv");
    // The link has an acceptable name of its own, photo.csv, and only its target is a photo of the
    // job. Comparing paths as text would miss it, so the refusal depends on following the link.
    const std::pair<fs::path, QString> refused[] = {
        {work.path(), "The list of grids '" + qtext(work.path()) + "' is a folder: choose a file name ending in .csv."},
        {work / "photo.csv", "The list of grids '" + qtext(work / "photo.csv") +
                                 "' is one of the job's photos or watermarks: choose another file name ending in .csv."},
    };
    for (const auto& [file, text] : refused) {
        SCOPED_TRACE(file.string());
        // Boxes add up over the test, and the checks below expect exactly the one of this case.
        dialogs->shown->clear();
        ui.value(Option::record_file).set(qtext(file));
        ui.run_button->click();
        // Waits for the box and for the unlocking together, because the refusal may come at the
        // start or later from the plan, and the next round needs an idle window.
        ASSERT_TRUE(process_until([&] { return !dialogs->shown->empty() && controls_locked(false); }));
        ASSERT_EQ(dialogs->shown->size(), 1u);
        EXPECT_EQ(dialogs->shown->front().title, "Error");
        EXPECT_EQ(dialogs->shown->front().text, text);
    }
    // The refused file must be untouched: still a link, with a target that still begins with the
    // two bytes that open every JPEG file, so no list was written through it.
    EXPECT_TRUE(fs::is_symlink(work / "photo.csv"));
    EXPECT_EQ(read_bytes(input / "0.jpg").substr(0, 2), "\xFF\xD8");
}

TEST_F(JobsTest, TheRunOptionsRowPadsListsSkipsAndIsRemembered)
{
    // One of the two grids holds a photo that is no image.
    write_bytes(input / "0.jpg", "not a photo");
    ui.value(Option::digits).set("3");
    ui.record_check->click();
    ui.skip_check->click();
    EXPECT_EQ(ui.value(Option::record).get(), "true");

    ui.run_button->click();
    EXPECT_TRUE(controls_locked(true));
    ASSERT_TRUE(wait_for_status("Done. Created 1 grid(s).")) << status().toStdString();
    // The shuffle decides whether the first or the second grid holds the bad photo, yet the saved
    // one is 001.jpg either way: a skipped grid uses up no number. Three digits pad the 1 to 001.
    EXPECT_EQ(files_below(output), (std::vector<std::string>{"shoot/001.jpg", "shoot/grids.csv"}));
    EXPECT_EQ(log_lines().back(), "Done. Created 1 grid image(s); 1 skipped.");
    // The run counts as done, not failed, but the skipped photo is still reported in a box of its
    // own.
    ASSERT_EQ(dialogs->shown->size(), 1u);
    const auto& box = dialogs->shown->front();
    EXPECT_EQ(box.title, "Skipped Grids");
    EXPECT_EQ(box.text, "1 grid(s) were left out because a photo could not be read:\n\n" + qtext(input / "0.jpg"));

    const OptionTexts saved =
        options_from_settings(load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"}));
    EXPECT_EQ(saved[Option::digits], "3");
    EXPECT_EQ(saved[Option::record], "true");
    EXPECT_EQ(saved[Option::skip_unreadable], "true");

    // A value restored from the file shows in its check box.
    ui.value(Option::skip_unreadable).set("false");
    EXPECT_FALSE(ui.skip_check->isChecked());
    EXPECT_TRUE(ui.record_check->isChecked());
}

// Makes `folder` the process's working folder while it lives.
class WorkingFolder {
public:
    // The old folder is stored by the initializer, before the body changes it. The working folder
    // belongs to the whole process, so nothing else may depend on it while an object of this class
    // lives.
    explicit WorkingFolder(const fs::path& folder) : kept_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(kept_); }
    // A copy would set the old folder back a second time, at the end of its own life, so copying
    // is ruled out.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path kept_;
};

TEST_F(JobsTest, ARunAfterAPreviewSavesThePreviewedGridsThenTheNextShufflesAnew)
{
    // Twelve photos of distinct colours: another shuffle would almost surely
    // begin with another grid, and two rounds make a chance match negligible.
    fs::remove_all(input);
    // Level i * 20 runs from 0 to 220 and the green from 250 down to 30, so both fit in a byte and
    // neighbouring photos differ by 20, well above the tolerance of 4 used below. Twelve photos
    // give six grids.
    for (int i = 0; i < 12; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 20);
        write_solid_image(input / (std::to_string(i) + ".png"), 8, 8, {level, std::uint8_t(250 - level), 90});
    }
    // Samples the middle of the upper and the lower cell of the 60 x 120 canvas, far from the edge
    // between them, where JPEG compression would mix the colours.
    const auto cell_colors = [](const QImage& grid) {
        return std::vector<QColor>{grid.pixelColor(30, 30), grid.pixelColor(30, 90)};
    };
    QStringList seed_lines;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Starts each round with no grids there, so the shoot/1.jpg read below is the one this
        // round saved.
        fs::remove_all(output);
        ASSERT_TRUE(preview());
        // Taken before the run starts, because the start clears the preview.
        const std::vector<QColor> previewed = cell_colors(*ui.preview_grid);
        EXPECT_EQ(ui.preview_line->text(), "Grid 1 of 6 — shoot/1.jpg");

        ASSERT_TRUE(start(ui.run_button));
        ASSERT_TRUE(wait_for_status("Done. Created 6 grid(s).")) << status().toStdString();
        const QStringList lines = log_lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.front().startsWith("Using the previewed shuffle, seed ")) << lines.front().toStdString();
        seed_lines << lines.front();
        const std::vector<QColor> saved = cell_colors(QImage(qtext(output / "shoot" / "1.jpg")));
        for (std::size_t cell = 0; cell < saved.size(); ++cell) {
            // Flat cells: the JPEG moves them by a level or two at most.
            EXPECT_NEAR(saved[cell].red(), previewed[cell].red(), 4);
            EXPECT_NEAR(saved[cell].green(), previewed[cell].green(), 4);
        }
    }
    // The seed lines must differ between rounds: a finished run gives up its shuffle, so the
    // second preview has to draw a new one.
    EXPECT_NE(seed_lines[0], seed_lines[1]) << "a completed run kept its shuffle";

    // A run with no preview before it shuffles freshly.
    fs::remove_all(output);
    ASSERT_TRUE(start(ui.run_button));
    ASSERT_TRUE(wait_for_status("Done. Created 6 grid(s)."));
    EXPECT_FALSE(log_lines().front().startsWith("Using the previewed shuffle"));
}

TEST_F(JobsTest, ARunKeepingTheGridsThereFinishesTheLastRunWithItsShuffle)
{
    // Distinct photos, so that another shuffle would make another grid 2.
    fs::remove_all(input);
    for (int i = 0; i < 8; ++i)
        write_solid_image(input / (std::to_string(i) + ".png"), 8, 8, {std::uint8_t(i * 30), 90, 160});
    ASSERT_TRUE(start(ui.run_button));
    ASSERT_TRUE(wait_for_status("Done. Created 4 grid(s).")) << status().toStdString();
    const SettingsRecord saved = load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"});
    // Checked first because the log comparison below reads this key as a string.
    ASSERT_TRUE(saved.contains("last_seed"));
    // Kept to compare byte for byte: the repeated run must use the same photos in the same places
    // and write them in the same way.
    const std::string grid_two = read_bytes(output / "shoot/2.jpg");
    fs::remove(output / "shoot/2.jpg");  // as if the run had been cut short there

    ui.existing_check->click();
    ASSERT_TRUE(start(ui.run_button));
    // Eight photos make four grids; three files are still there and are kept, so only grid 2 is
    // made.
    ASSERT_TRUE(wait_for_status("Done. Created 1 grid(s); 3 kept.")) << status().toStdString();
    EXPECT_EQ(log_lines().front().toStdString(), "Keeping the grids already there; using the shuffle of the last run, seed " +
                                                     saved["last_seed"].get<std::string>() + ".");
    EXPECT_EQ(read_bytes(output / "shoot/2.jpg"), grid_two);
}

TEST_F(JobsTest, PreviewShowsTheFirstGridFittedToThePanelAndSavesNothing)
{
    // A preview needs no output folder, keeps the log and the progress bar,
    // leaves the options free to change, and writes nothing anywhere.
    const fs::path cwd = work / "cwd";
    fs::create_directories(cwd);
    // A local object, so it is destroyed before the fixture's temporary folder and the process has
    // left "cwd" by the time that folder is removed.
    const WorkingFolder in_cwd(cwd);
    ui.value(Option::output).set("");
    app->log_write("line from before\n");
    ui.progress_bar->setRange(0, 7);
    ui.progress_bar->setValue(3);

    ui.preview_button->click();

    // Checked straight after the click: unlike a run, a preview leaves the controls usable while
    // it works.
    EXPECT_TRUE(controls_locked(false));
    EXPECT_EQ(status(), "Generating preview…");
    EXPECT_EQ(ui.preview_line->text(), "Updating…");
    EXPECT_EQ(ui.log_panel->toPlainText(), "line from before\n");

    ASSERT_TRUE(wait_for_status("Preview ready")) << status().toStdString();
    ASSERT_FALSE(ui.preview_image->pixmap().isNull());
    // The pixmap may carry a device pixel ratio, so its size is taken in logical pixels. The 60 x
    // 120 canvas is twice as high as wide, and fitting it to the panel must keep that.
    const QSize shown = ui.preview_image->pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(shown.height(), shown.width() * 2);
    EXPECT_EQ(ui.preview_line->text(), "Grid 1 of 2 — shoot/1.jpg");
    EXPECT_TRUE(ui.log_panel->toPlainText().startsWith("line from before\n"));
    EXPECT_EQ(ui.progress_bar->maximum(), 7);
    EXPECT_EQ(ui.progress_bar->value(), 3);
    EXPECT_TRUE(controls_locked(false));
    // Only the four photos of the constructor may be found, which rules out a saved grid or a
    // leftover file anywhere in the temporary folder.
    EXPECT_EQ(files_below(work.path()), (std::vector<std::string>{"shoot/0.jpg", "shoot/1.jpg", "shoot/2.jpg",
                                                                 "shoot/3.jpg"}));
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_TRUE(files_below(home.path()).empty()) << "a preview saved the settings";
}

struct NothingToDo {
    const char* name;
    QString requested;
    int images;
};

void PrintTo(const NothingToDo& job, std::ostream* os)
{
    *os << job.name;
}

class NothingToDoJobs : public JobsTest, public ::testing::WithParamInterface<NothingToDo> {};

// Neither case is an error: the worker starts, finds no grid to make and ends with a plain "Done."
// and no box. One row asks for -3 grids, the other has a single photo where a grid needs two.
TEST_P(NothingToDoJobs, EndDoneWithTheBarAtZeroOfOne)
{
    fs::remove_all(input);
    write_images(input, GetParam().images);
    ui.value(Option::requested).set(GetParam().requested);

    ASSERT_TRUE(start(ui.run_button));

    ASSERT_TRUE(wait_for_status("Done.")) << status().toStdString();
    // The maximum is 1 and not 0 because a QProgressBar with the range 0 to 0 shows an endless
    // busy animation.
    EXPECT_EQ(ui.progress_bar->maximum(), 1);
    EXPECT_EQ(ui.progress_bar->value(), 0);
    EXPECT_TRUE(controls_locked(false));
    EXPECT_TRUE(dialogs->shown->empty());
    EXPECT_FALSE(fs::exists(output / "shoot/1.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, NothingToDoJobs,
                         ::testing::Values(NothingToDo{"NegativeRequest", "-3", 4},
                                           NothingToDo{"TooFewImages", "100", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobsTest, TheStatusTellsHowFarThePlanningWalkHasGot)
{
    // No job is running here; the pump handles the queue in an idle window too. The two messages
    // cover the digit grouping and the singular forms.
    ui.queue->put(PlanningMessage{1234, 56789});
    ASSERT_TRUE(wait_for_status("Planning: 1,234 folders, 56,789 photos…")) << status().toStdString();
    ui.queue->put(PlanningMessage{1, 1});
    ASSERT_TRUE(wait_for_status("Planning: 1 folder, 1 photo…")) << status().toStdString();
}

// ---------------------------------------------------------------------------
// Cancelling

TEST_F(JobsTest, CancelStopsTheRunBetweenGridsAndTheNextRunStartsClear)
{
    // Twenty large grids take long enough to press Cancel in the middle.
    write_images(input, 40);
    ui.value(Option::size).set("2000x4000");

    ASSERT_TRUE(start(ui.run_button));
    // The first "Progress: " text shows that the worker is past its planning, so Cancel falls
    // among the grids and not before them.
    ASSERT_TRUE(process_until([&] { return status().startsWith("Progress: "); })) << status().toStdString();
    ui.cancel_button->click();
    // Cancel only raises the flag and changes the status. The worker may still be finishing a
    // grid, so the unlocking has to wait for its closing message.
    EXPECT_EQ(status(), "Cancelling…");
    EXPECT_TRUE(ui.cancel_requested->load());
    EXPECT_TRUE(controls_locked(true)) << "Cancel alone must not unlock";

    ASSERT_TRUE(wait_for_status("Cancelled")) << status().toStdString();
    EXPECT_TRUE(controls_locked(false));
    EXPECT_EQ(log_lines().back(), "Cancelled by user.");
    const auto saved = static_cast<int>(files_below(output).size());
    // Forty photos would give twenty grids, so fewer files prove that the run stopped early.
    EXPECT_LT(saved, 20);
    EXPECT_EQ(ui.progress_bar->value(), saved) << "the bar stays at the last grid saved";

    // The next run clears the flag again and goes to its end.
    ui.value(Option::size).set("60x120");
    ASSERT_TRUE(start(ui.run_button));
    // The flag must be down again by the time the worker starts, or this run would stop at once as
    // cancelled.
    EXPECT_FALSE(ui.cancel_requested->load());
    ASSERT_TRUE(wait_for_status("Done. Created 20 grid(s).")) << status().toStdString();
}

TEST_F(JobsTest, CancelAfterTheWorkerHasEndedChangesNothing)
{
    ASSERT_TRUE(start(ui.run_button));
    // The pump runs only inside the event loop, so the job's "done" waits on
    // the queue while the worker's thread ends.
    app->parts().worker->join();
    // Cancel is still enabled although the thread has ended, because the message that unlocks the
    // window has not been handled yet. This is the short moment the test is about.
    ASSERT_TRUE(ui.cancel_button->isEnabled());

    ui.cancel_button->click();

    // A click now must not set the flag or show "Cancelling…": nobody is left to answer it, and
    // the waiting message then ends the run as done.
    EXPECT_EQ(status(), "Working…");
    EXPECT_FALSE(ui.cancel_requested->load());
    ASSERT_TRUE(wait_for_status("Done. Created 2 grid(s).")) << status().toStdString();
}

// ---------------------------------------------------------------------------
// Worker failures

struct WorkerFailure {
    const char* name;
    Option option;
    // "{work}" here and in `message` stands for the temporary folder, which does not exist yet
    // when the rows are built.
    QString text;
    QString message;  // empty: any description
};

void PrintTo(const WorkerFailure& failure, std::ostream* os)
{
    *os << failure.name;
}

class WorkerFailures : public JobsTest, public ::testing::WithParamInterface<WorkerFailure> {};

TEST_P(WorkerFailures, ShowTheErrorWhileLockedThenEndFailed)
{
    const WorkerFailure& failure = GetParam();
    // The row is const, so the placeholder is replaced in a copy.
    ui.value(failure.option).set(QString(failure.text).replace("{work}", qtext(work.path())));

    int opened = 0;
    // Called while the box counts as open. The worker queues its "done" right behind the error,
    // and handling it in here would unlock the window under the box, so the controls must still be
    // locked after 400 ms of event handling.
    dialogs->while_open = [&] {
        ++opened;
        // A real modal box runs its own event loop; give the pump every chance
        // to handle the "done" behind the error in the meantime.
        spin_event_loop(400);
        EXPECT_TRUE(controls_locked(true));
        EXPECT_TRUE(status().startsWith("Failed: ")) << status().toStdString();
    };

    ASSERT_TRUE(start(ui.run_button));
    ASSERT_TRUE(process_until([&] { return controls_locked(false); }));
    EXPECT_EQ(status(), "Failed: " + dialogs->shown->front().text);

    // Guards the checks inside the callback: they prove something only if it ran, and it must have
    // run once.
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(dialogs->shown->size(), 1u);
    EXPECT_EQ(dialogs->shown->front().title, "Error");
    if (failure.message.isEmpty()) {
        EXPECT_FALSE(dialogs->shown->front().text.isEmpty());
    } else {
        EXPECT_EQ(dialogs->shown->front().text, QString(failure.message).replace("{work}", qtext(work.path())));
    }
    EXPECT_TRUE(controls_locked(false));
    // Each is refused at the job's checks: said in the log, and nothing made.
    EXPECT_TRUE(log_lines().contains(dialogs->shown->front().text)) << log_lines().join("|").toStdString();
    EXPECT_FALSE(fs::exists(output));
}

// These values pass the checks of the start button, since start() must succeed, and are turned
// down only by the worker. That separates them from the StartChecks rows, which start no worker.
INSTANTIATE_TEST_SUITE_P(
    Jobs, WorkerFailures,
    ::testing::Values(WorkerFailure{"UnknownColour", Option::bg, "notacolor", {}},
                      WorkerFailure{"MissingWatermarkFolder", Option::watermark, "{work}/no-marks",
                                    "Watermark folder '{work}/no-marks' does not exist."},
                      WorkerFailure{"ThreeImagesPerGrid", Option::per, "3",
                                    "Images per grid must be 2, 4, 6, or 8."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The message pump, fed directly through the job queue

struct PumpStep {
    const char* name;
    JobMessage message;
    QString status;
    // Range and value the bar must show after this message. They depend on the steps before it, so
    // the order of the rows matters.
    int maximum;
    int value;
};

TEST_F(WindowTest, PumpShowsEachMessageOnTheStatusLineAndTheBar)
{
    // Each step is queued alone and handled by the running pump; a finished
    // run leaves the bar full (grids left out are done with too), any other
    // ending leaves it where the last "progress" put it.
    const PumpStep steps[] = {
        {"progress of zero", ProgressMessage{0, 0}, "Working…", 1, 0},
        {"progress", ProgressMessage{3, 1234}, "Progress: 3/1234", 1234, 3},
        {"done", DoneMessage{1230, 1234, false}, "Done. Created 1,230 grid(s).", 1234, 1234},
        {"progress again", ProgressMessage{3, 1234}, "Progress: 3/1234", 1234, 3},
        {"error", ErrorMessage{"Disk full."}, "Failed: Disk full.", 1234, 3},
        {"done after the error", DoneMessage{2, 5, true}, "Failed: Disk full.", 1234, 3},
        {"done cancelled", DoneMessage{2, 5, true}, "Cancelled", 1234, 3},
        {"done with nothing", DoneMessage{0, 0, false}, "Done.", 1234, 3},
    };
    // The error is remembered for one ending only: the "done" behind it keeps "Failed: Disk full."
    // although it says cancelled, while the same message sent again gives "Cancelled". A
    // "progress" of 0 of 0 gives a maximum of 1, and "done" with 1,230 of 1,234 still fills the
    // bar to 1234.
    for (const PumpStep& step : steps) {
        SCOPED_TRACE(step.name);
        // Replaces the status so that the wait can see the message being handled even when it
        // writes the same text as the step before, as "done after the error" does.
        app->status("before");
        ui.queue->put(step.message);
        ASSERT_TRUE(process_until([&] { return ui.status_label->text() != "before"; }));
        EXPECT_EQ(ui.status_label->text(), step.status);
        EXPECT_EQ(ui.progress_bar->maximum(), step.maximum);
        EXPECT_EQ(ui.progress_bar->value(), step.value);
    }
    // Only the error opens a box; neither the endings nor the "done" that follows it add another.
    ASSERT_EQ(dialogs->shown->size(), 1u);
    EXPECT_EQ(dialogs->shown->front().title, "Error");
    EXPECT_EQ(dialogs->shown->front().text, "Disk full.");
}

TEST_F(WindowTest, PumpHandlesABurstInOrderInOnePass)
{
    ui.queue->put(LogMessage{"first"});
    ui.queue->put(ProgressMessage{1, 2});
    ui.queue->put(LogMessage{"second, no line end of its own"});
    ui.queue->put(DoneMessage{1, 2, false});
    // The wait ends at the first change of the status, yet the checks below expect the result of
    // the last message. They hold only if one pass of the pump empties the whole queue, in order.
    ASSERT_TRUE(process_until([&] { return ui.status_label->text() != "Idle"; }));
    EXPECT_EQ(ui.status_label->text(), "Done. Created 1 grid(s).");
    // Each log message gets a line end when it brings none.
    EXPECT_EQ(ui.log_panel->toPlainText(), "first\nsecond, no line end of its own\n");
    // The progress message alone would leave the bar at 1 of 2; the "done" behind it fills it.
    EXPECT_EQ(ui.progress_bar->value(), 2);
    EXPECT_EQ(ui.progress_bar->maximum(), 2);
}


// ---------------------------------------------------------------------------
// The upscale drop-down

TEST_F(WindowTest, UpscaleListShowsTheFactorInEffect)
{
    // A factor that is not among the choices (as restored from the settings) is shown as it is.
    ui.value(Option::upscale).set("3.5");
    EXPECT_EQ(ui.upscale_choice->currentText(), "3.5");

    // Emits the signal Qt sends when a user picks an entry, here the one at index 4, which holds
    // 5.0; index 9 below holds 10.0. The choice must replace the 3.5 that was not in the list.
    Q_EMIT ui.upscale_choice->activated(4);
    EXPECT_EQ(ui.value(Option::upscale).get(), "5.0");
    EXPECT_EQ(ui.upscale_choice->currentText(), "5.0");

    Q_EMIT ui.upscale_choice->activated(9);
    EXPECT_EQ(ui.value(Option::upscale).get(), "10.0");
}

}  // namespace
