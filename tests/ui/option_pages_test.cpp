// The Options frame's pages: what each holds, that each fits the window, and
// that the open one is remembered.

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "engine/options/option_texts.h"
#include "settings/settings_file.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/flag_check_box.h"
#include "ui/preview_view.h"
#include "ui/text_spin_box.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// The controls a user sees on `page`: labels, entries, spin boxes, lists and
// check boxes, not the parts they are made of.
std::vector<QWidget*> controls_on(QWidget* page)
{
    std::vector<QWidget*> controls;
    // The search goes through all levels below the page, so it also returns the inner widgets of
    // compound controls, which are sorted out below.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QCheckBox*>(widget) ||
                             qobject_cast<QLineEdit*>(widget);
        // The line edit inside a spin box or an editable list is itself a QLineEdit. Counting it
        // would report an overlap with the control around it.
        const bool part = qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) ||
                          qobject_cast<QComboBox*>(widget->parentWidget());
        if (control && !part)
            controls.push_back(widget);
    }
    return controls;
}

using OptionPages = WindowTest;

TEST_F(OptionPages, HoldTheGridsOptionsThenThePhotosThenTheOutputsThenTheMarks)
{
    struct Page {
        QString title;
        std::vector<QWidget*> holds;
    };
    // The shape controls are split between two pages: the first four belong to the grid's layout,
    // the last three to the output.
    const Page pages[] = {
        {"Grid",
         {ui.requested_spin, ui.per_grid_choice, ui.canvas_size_choice, ui.upscale_choice, ui.gap_spin,
          ui.background_entry, ui.start_number_spin, ui.estimate_label, ui.shape_controls[0], ui.shape_controls[1],
          ui.shape_controls[2], ui.shape_controls[3]}},
        {"Photos", {ui.fit_choice, ui.upright_check, ui.srgb_check, ui.heif_check, ui.skip_check}},
        {"Output", {ui.digits_spin, ui.record_check, ui.existing_check, ui.shape_controls[4], ui.shape_controls[5],
                    ui.shape_controls[6]}},
        {"Watermark", ui.mark_controls},
    };
    ASSERT_EQ(ui.option_pages->count(), 4);
    EXPECT_EQ(ui.option_pages->currentIndex(), 0);
    // The loop below checks only the controls it is given, so a fixed count notices when one joins
    // or leaves this list.
    EXPECT_EQ(ui.mark_controls.size(), 13u);
    for (int index = 0; index < 4; ++index) {
        const Page& page = pages[index];
        EXPECT_EQ(ui.option_pages->tabText(index), page.title);
        for (QWidget* control : page.holds)
            EXPECT_TRUE(ui.option_pages->widget(index)->isAncestorOf(control)) << page.title.toStdString();
    }

    // A check box for a choice of two: checked, a run keeps existing files.
    EXPECT_EQ(ui.existing_check->text(), "Keep grids that already exist");
    // The two directions are checked apart: a click must change the option's text, and setting the
    // text must change the check box.
    ui.existing_check->click();
    EXPECT_EQ(ui.value(Option::existing).get(), "skip");
    ui.value(Option::existing).set("replace");
    EXPECT_FALSE(ui.existing_check->isChecked());
}

TEST_F(OptionPages, EveryNumberBoxStepsWithinItsOptionsRangeAndAJobRefusesPastIt)
{
    // Each whole number but images per grid (a list) has one box; a value set
    // for a moment finds it.
    int boxes = 0;
    for (const OptionRow& row : kOptions) {
        if (row.kind != OptionKind::whole_number || row.option == Option::per)
            continue;
        SCOPED_TRACE(std::string(row.label));
        const QString kept = ui.value(row.option).get();
        // The number serves as a marker. The box has to show it as it stands, though it may lie
        // far outside the range, or the search below finds nothing.
        ui.value(row.option).set("987654321");
        TextSpinBox* box = nullptr;
        for (TextSpinBox* candidate : app->findChildren<TextSpinBox*>()) {
            if (candidate->text() == "987654321")
                box = candidate;
        }
        // The old value goes back before the ASSERT, which may leave the test.
        ui.value(row.option).set(kept);
        ASSERT_NE(box, nullptr);
        ++boxes;
        EXPECT_EQ(box->range(), row.window_range());
        // The window may offer a narrower range than the option allows, but never a wider one.
        EXPECT_GE(box->range().least, row.range.least);
        EXPECT_LE(box->range().most, row.range.most);
        // A step far past either end must stop at that end, so the starting value does not matter.
        box->stepBy(-2'000'000);
        EXPECT_EQ(ui.value(row.option).get(), QString::number(row.window_range().least));
        box->stepBy(2'000'000);
        EXPECT_EQ(ui.value(row.option).get(), QString::number(row.window_range().most));
        ui.value(row.option).set(kept);
        if (row.range.bounded()) {
            OptionTexts texts;
            texts[Option::layout] = "true";  // so that its columns and rows are read
            // The sum is made in a wider type, so that a limit at the top of the int range cannot
            // overflow. A limit of 100 gives "101", the first value that must be refused.
            texts[row.option] = std::to_string(static_cast<long long>(row.range.most) + 1);
            EXPECT_THROW(collect_job_params(texts, JobMode::run), InvalidOptions);
        }
    }
    // Each option found its box above, so a larger total means that a spin box exists which no
    // option row accounts for.
    EXPECT_EQ(boxes, static_cast<int>(app->findChildren<TextSpinBox*>().size())) << "a box of no option";
}

// Follows the enabled state of the list and the two spin boxes through a key press, a job and a
// direct change of the option, since each of these can switch them.
TEST_F(OptionPages, CustomLayoutTakesThePlaceOfImagesPerGridAndTabPassesWhatIsNotInUse)
{
    app->show();
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    QWidget* const layout_check = ui.shape_controls[0];
    QWidget* const columns = ui.shape_controls[1];
    QWidget* const rows = ui.shape_controls[2];
    // Where the focus goes on Tab from `from`.
    const auto tab_from = [](QWidget* from) -> QWidget* {
        from->setFocus();
        // The key goes to the widget that really has the focus, which need not be the one asked if
        // that one passes the focus on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    const auto is = [](QWidget* focused, QWidget* control) {
        return focused == control || control->isAncestorOf(focused);
    };

    EXPECT_TRUE(ui.per_grid_choice->isEnabled());
    EXPECT_FALSE(columns->isEnabled());
    EXPECT_FALSE(rows->isEnabled());
    // Columns and rows are disabled here, and Tab passes over disabled widgets.
    EXPECT_TRUE(is(tab_from(layout_check), ui.shape_controls[3]));  // the margin beside them

    layout_check->setFocus();
    // Space toggles a focused check box, so the layout is switched on by keyboard alone.
    QTest::keyClick(layout_check, Qt::Key_Space);
    ASSERT_EQ(ui.value(Option::layout).get(), "true");
    EXPECT_FALSE(ui.per_grid_choice->isEnabled());
    EXPECT_TRUE(columns->isEnabled());
    EXPECT_TRUE(rows->isEnabled());
    // The disabled images-per-grid list is passed over now, so the check box follows the count
    // directly.
    EXPECT_TRUE(is(tab_from(ui.requested_spin), layout_check));
    EXPECT_TRUE(is(tab_from(layout_check), columns));

    // A job locks all three, and its end gives back the ones in use.
    write_images(home / "shoot", 4);
    ui.value(Option::input).set(qtext(home / "shoot"));
    ui.value(Option::output).set(qtext(home / "grids"));
    ui.value(Option::size).set("60x120");
    ui.run_button->click();
    // Read before events are processed again, so the lock has to be in place when the click
    // returns.
    EXPECT_FALSE(columns->isEnabled());
    ASSERT_TRUE(process_until([&] { return ui.run_button->isEnabled(); }));
    // Enabling every control again at the end of a job would fail here: the list must stay off
    // while the custom layout is on.
    EXPECT_FALSE(ui.per_grid_choice->isEnabled());
    EXPECT_TRUE(columns->isEnabled());

    // Set through the option and not by a click, as restored settings might be; the controls must
    // follow this way too.
    ui.value(Option::layout).set("false");
    EXPECT_TRUE(ui.per_grid_choice->isEnabled());
    EXPECT_FALSE(rows->isEnabled());
}

// Measures every page at two window sizes. Layouts settle only when events are processed, so each
// change of size or page is followed by a round of them before anything is read.
TEST_F(OptionPages, EveryPageFitsAndThePreviewHasRoomAtTheDefaultAndTheMinimumSize)
{
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    QWidget* frame = ui.option_pages;
    for (const QSize size : {QSize(980, 700), app->minimumSize()}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        app->resize(size);
        QCoreApplication::processEvents();
        // Taken once for each size, with whichever page is open, and then compared with the height
        // under every page.
        const int frame_height = frame->height();
        for (int index = 0; index < ui.option_pages->count(); ++index) {
            SCOPED_TRACE(ui.option_pages->tabText(index).toStdString());
            // A stacked page gets its geometry when it is the current one, so each has to be
            // opened before its controls are measured.
            ui.option_pages->setCurrentIndex(index);
            QCoreApplication::processEvents();
            QWidget* page = ui.option_pages->widget(index);
            EXPECT_EQ(frame->height(), frame_height) << "the frame changes height with the page";
            // Page coordinates let controls from different group boxes be compared with each other
            // and with the page's own rectangle.
            const auto box = [&](QWidget* widget) { return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()); };
            const std::vector<QWidget*> controls = controls_on(page);
            for (QWidget* control : controls) {
                const std::string name = control->metaObject()->className();
                EXPECT_TRUE(page->rect().contains(box(control))) << name << " cut off";
                // A control can lie inside the page and still be too narrow for its text, which
                // the check above would not notice.
                EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name << " squeezed";
                for (QWidget* other : controls) {
                    // A control naturally intersects what it contains, so pairs of ancestor and
                    // descendant are left out.
                    if (other != control && !control->isAncestorOf(other) && !other->isAncestorOf(control)) {
                        EXPECT_FALSE(box(control).intersects(box(other))) << name << " overlaps";
                    }
                }
            }
        }
        EXPECT_GE(ui.preview_panel->height(), 300);
        // The picture has the panel's height, less its two rows of tools and its line.
        EXPECT_GE(ui.preview_view->height(), ui.preview_panel->height() - 130);
        // If the contents needed more height than the central widget has, the layout would have to
        // squeeze or clip them.
        EXPECT_LE(app->centralWidget()->minimumSizeHint().height(), app->centralWidget()->height());
    }
}

TEST_F(OptionPages, CtrlTabAndCtrlPageDownTurnThePages)
{
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    // The focus starts inside a page, so the keys must work from a control there and not just from
    // the tab bar.
    ui.requested_spin->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ui.option_pages->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(ui.option_pages->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(ui.option_pages->currentIndex(), 1);
    // Qt reports Shift+Tab as its own key, Backtab, so the way back is sent as that key with Shift
    // still held.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui.option_pages->currentIndex(), 0);
}

TEST_F(OptionPages, TheOpenPageAndTheShuffleAreSavedAfterTheOptionsWhenARunStarts)
{
    write_images(home / "shoot", 2);
    ui.value(Option::input).set(qtext(home / "shoot"));
    ui.value(Option::output).set(qtext(home / "grids"));
    ui.value(Option::size).set("60x120");
    // Opening the page does not come with a save of its own in this test; the file is read after
    // the run, and index 2 must appear there by name.
    ui.option_pages->setCurrentIndex(2);
    ui.run_button->click();
    ASSERT_TRUE(process_until([&] { return ui.status_label->text().startsWith("Done."); }));
    // Reads the settings back from the home folder, so the check covers what was written and not
    // what the window holds.
    const SettingsRecord saved = load_config({home / ".quillmere_config.json", home / ".tessvane_config.json"});
    // Stepping back two entries from the end is valid only if there are two.
    ASSERT_GE(saved.size(), 2u);
    // The open page after the options, then the run's shuffle.
    const auto page = std::prev(saved.end(), 2);
    EXPECT_EQ(page.key(), "options_page");
    EXPECT_EQ(*page, "output");
    // The position matters as much as the key: the record keeps its order, and the seed has to
    // come last.
    EXPECT_EQ(std::prev(saved.end()).key(), "last_seed");
}

TEST_F(RestoredWindowTest, TheRememberedPageOpensAndAnyOtherFileOpensGrid)
{
    struct Case {
        const char* file;
        int page;
    };
    // Only the first file names an existing page, at index 1. A missing entry, an unknown name and
    // a number in place of a name all fall back to the first page.
    const Case cases[] = {
        {R"({"fit": "fit", "options_page": "photos"})", 1},
        {R"({"fit": "fit"})", 0},
        {R"({"options_page": "mark"})", 0},
        {R"({"options_page": 2})", 0},
    };
    for (const Case& c : cases) {
        // Puts the file's text into a failure message, since the cases share one assertion.
        SCOPED_TRACE(c.file);
        EXPECT_EQ(open_with(c.file)->parts().option_pages->currentIndex(), c.page);
    }
}

}  // namespace
