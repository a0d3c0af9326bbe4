/*
 * Tests the main window as a whole: its state on opening, its layout at the smallest size, when
 * the log opens, how the icon file is read and how a running job is ended. Most tests work on the
 * window of the WindowTest fixture through its parts. The icon tests build their own App, because
 * the icon file and HOME must be in place before the constructor runs. Checks that depend on a
 * worker or on layout let the event loop run first.
 */
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

#include "engine/worker/grid_worker.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/log_switch.h"
#include "ui/text_spin_box.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Pins down the window before any user action: the sizes set by the constructor, the initial
// option texts as their controls show them, and buttons that allow a start but no cancel.
TEST_F(WindowTest, OpensIdleWithTheInitialValues)
{
    EXPECT_EQ(app->windowTitle(), "Quillmere - Ostravel");
    EXPECT_EQ(app->size(), QSize(980, 700));
    EXPECT_EQ(app->minimumSize(), QSize(940, 660));
    EXPECT_EQ(settled_estimate(ui.estimate_label), "Max grids available: –");
    EXPECT_EQ(ui.status_label->text(), "Idle");
    EXPECT_EQ(ui.progress_bar->value(), 0);
    EXPECT_EQ(ui.progress_bar->maximum(), 100);
    EXPECT_TRUE(ui.log_panel->toPlainText().isEmpty());
    EXPECT_TRUE(ui.run_button->isEnabled());
    EXPECT_TRUE(ui.preview_button->isEnabled());
    EXPECT_FALSE(ui.cancel_button->isEnabled());
    EXPECT_EQ(ui.requested_spin->text(), "100");
    EXPECT_EQ(ui.per_grid_choice->currentText(), "2");
    EXPECT_EQ(ui.canvas_size_choice->currentText(), "600x1200");
    EXPECT_EQ(ui.upscale_choice->currentText(), "1.0");
    EXPECT_EQ(ui.gap_spin->text(), "0");
    EXPECT_EQ(ui.background_entry->text(), "#000000");
    EXPECT_EQ(ui.start_number_spin->text(), "1");
}

TEST_F(WindowTest, AtItsMinimumSizeEveryAreaFitsAndTheLogGivesWay)
{
    app->resize(app->minimumSize());
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    // Opened so that the log's height counts in the fit; a closed log would make the check too
    // easy.
    ui.log_switch->open();
    QCoreApplication::processEvents();
    QWidget* central = app->centralWidget();
    // A layout given less than its minimum hint has to squeeze or overlap its widgets, so the hint
    // must not exceed the real size in either direction.
    EXPECT_LE(central->minimumSizeHint().width(), central->width());
    EXPECT_LE(central->minimumSizeHint().height(), central->height());

    QLabel* tip = nullptr;
    // The footer's tip has no handle among the parts, so it is recognised by how its text begins.
    for (QLabel* label : app->findChildren<QLabel*>()) {
        if (label->text().startsWith("Tip:"))
            tip = label;
    }
    ASSERT_NE(tip, nullptr);
    // The tip names a label the window shows.
    EXPECT_TRUE(tip->text().startsWith("Tip: set Images per grid to 2")) << tip->text().toStdString();
    const QList<QLabel*> labels = app->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* label) { return label->text() == "Images per grid:"; }));
    // Both heights are mapped into the central widget, since positions in different parents cannot
    // be compared directly.
    const int log_bottom = ui.log_panel->mapTo(central, QPoint(0, ui.log_panel->height())).y();
    EXPECT_LT(log_bottom, tip->mapTo(central, QPoint(0, 0)).y()) << "the footer covers the log";
    // The log asks for 14 lines but can do with fewer, so the fit above does
    // not hang on the fonts of the machine.
    const int fourteen_lines = 14 * ui.log_panel->fontMetrics().lineSpacing();
    EXPECT_GE(ui.log_panel->sizeHint().height(), fourteen_lines);
    // An explicit minimum and the hint can each hold the log open, so the larger one is tested.
    EXPECT_LT(std::max(ui.log_panel->minimumSize().height(), ui.log_panel->minimumSizeHint().height()),
              fourteen_lines / 2);
}

TEST_F(WindowTest, TheLogIsClosedUntilAWarningOrTheSwitchOpensIt)
{
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    EXPECT_FALSE(ui.log_switch->is_open());
    EXPECT_FALSE(ui.log_panel->isVisible());
    // Ordinary lines, including one with a check mark, must leave a closed log closed.
    app->log_write("Found 4 photos.\n✔ Saved 1.jpg\n");
    EXPECT_FALSE(ui.log_panel->isVisible()) << "opened for lines that say nothing is wrong";

    ui.log_switch->click();
    EXPECT_TRUE(ui.log_panel->isVisible());

    // Each round relies on the log being open when it begins: from the click above the first time,
    // from the previous warning after that. The click inside therefore closes it.
    for (const QString warning : {"⚠ A watermark could not be read.\n", "✖ Grid 3 left out.\n"}) {
        SCOPED_TRACE(warning.toStdString());
        ui.log_switch->click();
        ASSERT_FALSE(ui.log_panel->isVisible());
        // The warning stands on the second line of a single write, so looking only at how the text
        // begins would miss it.
        app->log_write("a line\n" + warning);
        EXPECT_TRUE(ui.log_panel->isVisible());
        EXPECT_TRUE(ui.log_switch->is_open());
        EXPECT_TRUE(ui.log_panel->toPlainText().endsWith(warning));
    }
}

// A window opened with an "icon.ico" beside the program that holds `bytes`.
class WindowIconTest : public ::testing::Test {
protected:
    // The icon file lies beside the program, not in the temporary folder, and the window icon
    // belongs to the whole application. Both would leak into later tests if they were not reset
    // here.
    ~WindowIconTest() override
    {
        std::filesystem::remove(icon_file);
        QApplication::setWindowIcon(QIcon());
    }

    std::filesystem::path icon_file = (QCoreApplication::applicationDirPath() + "/icon.ico").toStdString();
    TempDir home;
};

// Content and file name disagree on purpose: WebP data under an .ico name, with one solid colour
// that can be recognised again.
TEST_F(WindowIconTest, AnIconFileThatIsReallyAWebPIsDecodedByTheEngine)
{
    write_solid_image(home / "icon.webp", 32, 32, {200, 30, 40});
    // copy_file throws when the target exists, so this depends on the previous test having removed
    // its icon.
    std::filesystem::copy_file(home / "icon.webp", icon_file);
    // If Qt could decode the file itself, the colour check below would say nothing about the
    // engine.
    ASSERT_TRUE(QIcon(qtext(icon_file)).availableSizes().isEmpty()) << "the toolkit reads WebP here by itself";
    // Set before App is built, because its constructor already loads the settings.
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));

    const App app;

    const QImage shown = QApplication::windowIcon().pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(16, 16), QColor(200, 30, 40));
}

TEST_F(WindowIconTest, AnIconFileThatIsNoImageLeavesTheDefaultIcon)
{
    // A file that exists but decodes to nothing: building the window must still succeed and leave
    // the icon unset.
    write_bytes(icon_file, "not an image");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    const App app;
    EXPECT_TRUE(QApplication::windowIcon().isNull());
}

}  // namespace

namespace {

// With 60 photos and two per grid the full job would be 30 grids, so fewer than 30 files show that
// it ended early, and at least one shows that it had begun.
TEST_F(WindowTest, ClosingDuringAJobLetsTheGridInProgressFinish)
{
    // What the program does after its window closes: the job is cancelled and
    // the process waits for the grid in progress, so no file is cut short.
    write_images(home / "shoot", 60, 16);
    ui.value(Option::input).set(QString::fromStdString((home / "shoot").string()));
    ui.value(Option::output).set(QString::fromStdString((home / "out").string()));
    // A large canvas makes each grid take a while, so the job is still busy when it is cancelled.
    ui.value(Option::size).set("1000x2000");
    ui.run_button->click();
    ASSERT_TRUE(process_until([&] { return ui.status_label->text().startsWith("Progress:"); }));

    app->finish_running_job();
    // Checked without running the event loop, so the thread must have ended by the time the call
    // above returns.
    EXPECT_FALSE(app->parts().worker->is_alive());
    const auto saved = files_below(home / "out");
    ASSERT_FALSE(saved.empty());
    EXPECT_LT(saved.size(), 30u);
    for (const auto& file : saved) {
        EXPECT_EQ(std::filesystem::path(file).extension(), ".jpg") << file;
        // libvips opens files lazily, so opening alone would accept a truncated one. avg() has to
        // read every pixel, and fail_on turns a decoding error into an exception.
        EXPECT_NO_THROW(vips::VImage::new_from_file((home / "out" / file).c_str(),
                                                    vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR))
                            .avg())
            << file;
    }
}

}  // namespace
