/*
 * Drives hover hints with hand-sent Enter and Leave events instead of a real mouse, then runs the
 * event loop until the tip's pop-up exists or a time limit passes. The first test walks the main
 * window's controls and compares each tip's text and delay. The other tests build a tip on a bare
 * control with a delay of 10 to 30 and check when it shows, where it stands and what takes it
 * down. Positions are worked out from the control's text cursor box, since no pointer is moved.
 */
#include <QLabel>
#include <QLineEdit>

#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/flag_check_box.h"
#include "ui/observable_value.h"
#include "ui/text_spin_box.h"
#include "ui/tool_tip.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Delivers the event before returning, so a check right after this call sees what the handlers
// did, without a turn of the event loop. The event can live on the stack because sendEvent neither
// queues nor deletes it.
void pointer(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

// Lets the event loop run for `ms` milliseconds.
void run_events_for(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents returns early when nothing is pending, so the clock, not the number of rounds,
    // decides when the wait ends.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Lets the event loop run until the tip shows, for at most a few seconds.
bool shows(const ToolTip& tip)
{
    QElapsedTimer timer;
    timer.start();
    // Stops as soon as the pop-up exists, so a short delay costs little; the 5000 ms cap turns a
    // tip that never comes into a failed check rather than a hang.
    while (!tip.popup() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asks the tip again instead of the clock, so a pop-up that appears in the last round still
    // counts.
    return tip.popup() != nullptr;
}

// Needs the whole window, since it checks the hints the controls are really given. ASSERT_EQ ends
// the test at the first control without exactly one tip, and the message names the text that was
// expected.
TEST_F(WindowTest, OptionControlsExplainThemselves)
{
    // The prefix entry is found by content: a text no other entry is expected to hold is written
    // through its option value, and the line edit that then shows it is taken.
    ui.value(Option::prefix).set("prefix shown");
    QLineEdit* prefix = nullptr;
    for (QLineEdit* entry : app->findChildren<QLineEdit*>()) {
        if (entry->text() == "prefix shown")
            prefix = entry;
    }
    // A null here would be dereferenced in the loop below, so the test stops first.
    ASSERT_NE(prefix, nullptr);
    const std::pair<QWidget*, QString> expected[] = {
        {ui.digits_spin, "Pads the file number with zeros to this many digits (4 → 0001-slug.jpg); 0 for none."},
        {ui.record_check, "Writes a list of the grids, to grids.csv beside them or the file named beside: each "
                          "grid's file, number, photos and watermark, and the seed that repeats the run."},
        {ui.record_file_entry,
         "The file the list of grids is written to.\n"
         "Empty: grids.csv beside the grids, in <output folder>/<input folder name>.\n"
         "A bare name such as shop.csv: that file, beside the grids.\n"
         "A path: a relative one such as records/shop.csv starts beside the grids, a full one is taken as it is;\n"
         "missing folders are made.\n"
         "It is never written onto a photo or a watermark of the job, a folder or a device, nor named like an image:\n"
         "the run stops and says why."},
        {ui.skip_check, "Leaves out a grid whose photo cannot be read and goes on; the photos are listed at the end."},
        {ui.requested_spin, "Upper bound; app will cap to what’s possible without reusing images/watermarks."},
        {ui.per_grid_choice, "Choose the layout size (2=1×2, 4=2×2, 6=3×2, 8=4×2)."},
        {ui.gap_spin, "Space between cells in the grid."},
        {ui.background_entry, "Any color like #000000, #ffffff, or 'white'."},
        {ui.start_number_spin, "The first number in the filename (e.g., 1 → 1-slug.jpg)."},
        {ui.canvas_size_choice, "Width x height of each grid in pixels, before the upscale factor."},
        {ui.upscale_choice, "Enlarges each finished grid by this factor (2.0 doubles its width and height)."},
        {prefix, "Named into each file as a slug: Summer Sale → 1-summer-sale.jpg; empty for 1.jpg."},
    };
    for (const auto& [control, text] : expected) {
        // Direct children only: a tip hung on an inner part, such as the edit inside a spin box,
        // would not count as the control's own.
        const auto tips = control->findChildren<ToolTip*>(Qt::FindDirectChildrenOnly);
        // Also guards front(), which must not be called on an empty list.
        ASSERT_EQ(tips.size(), 1) << text.toStdString();
        EXPECT_EQ(tips.front()->text(), text);
        EXPECT_EQ(tips.front()->delay(), 700);
    }
}

// A lone line edit, without the main window. Each test declares its tip after the control, so the
// tip is destroyed first and never outlives what it watches.
class ToolTipTest : public ::testing::Test {
protected:
    ToolTipTest()
    {
        // A place away from the screen's origin lets the position checks notice a missing corner
        // offset.
        field.move(100, 80);
        field.resize(120, 24);
        field.show();
    }

    // The text leaves the cursor at its end, so the left edge of the cursor box is not zero and
    // has to be counted in.
    QLineEdit field{"some text"};
};

TEST_F(ToolTipTest, ShowsAfterTheDelayBelowTheCursorAndGoesOnLeave)
{
    ToolTip tip(&field, "Explains the field", 30);
    pointer(&field, QEvent::Enter);
    EXPECT_FALSE(tip.popup());  // not before the delay
    // ASSERT rather than EXPECT, because the lines below dereference popup().
    ASSERT_TRUE(shows(tip));
    EXPECT_EQ(tip.popup()->text(), "Explains the field");
    const QRect box = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint corner = field.mapToGlobal(QPoint(0, 0));
    // QRect::bottom() is top + height - 1, hence the + 1 to reach the first row below the box. A
    // box with top 4 and height 16 has bottom 19, so the pop-up starts 19 + 1 + 24 = 44 pixels
    // below the control's corner.
    EXPECT_EQ(tip.popup()->pos(), QPoint(corner.x() + box.left() + 24, corner.y() + box.bottom() + 1 + 24));
    // Qt::ToolTip is made of several bits and testFlag wants them all, so a window that is merely
    // a Qt::Popup would not pass.
    EXPECT_TRUE(tip.popup()->windowFlags().testFlag(Qt::ToolTip));

    pointer(&field, QEvent::Leave);
    EXPECT_FALSE(tip.popup());  // at once
}

TEST_F(ToolTipTest, InASpinBoxTheBoxIsMeasuredFromTheSpinBoxCorner)
{
    // The cursor box of a spin box lies in its inner edit, which sits inside
    // the frame: the box relative to the control is the edit's own box moved
    // by where the edit sits.
    ObservableValue value("100");
    TextSpinBox spin(value, {1, 10000});
    spin.move(100, 80);
    spin.resize(120, 30);
    spin.show();
    ToolTip tip(&spin, "Explains the spin box", 10);
    pointer(&spin, QEvent::Enter);
    ASSERT_TRUE(shows(tip));

    const QLineEdit* edit = spin.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const QPoint edit_offset = edit->geometry().topLeft();
    ASSERT_NE(edit_offset, QPoint(0, 0)) << "the edit must sit inside the frame for the case to tell";
    // The query answers in the edit's own coordinates. With the edit at (3, 3) and a box whose
    // left is 30, the box lies at 33 as seen from the spin box.
    const QRect box = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(edit_offset);
    const QPoint corner = spin.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(tip.popup()->pos(), QPoint(box.left() + corner.x() + 24, box.top() + box.height() + corner.y() + 24));
}

TEST_F(ToolTipTest, OpeningADropDownListTakesThePointerOffItsControl)
{
    // While the list is open the toolkit reports no pointer leaving the
    // control, so a hint shown then would outstay the pointer.
    ObservableValue value("2");
    ChoiceBox list(value, {"2", "4"});
    list.show();
    ToolTip tip(&list, "Explains the list", 10);
    pointer(&list, QEvent::Enter);
    ASSERT_TRUE(shows(tip));
    // No Leave event is sent in this test, so opening the list is the only thing that can take the
    // tip down.
    list.showPopup();
    EXPECT_FALSE(tip.popup());
    list.hidePopup();
}

TEST_F(ToolTipTest, CrossingFasterThanTheDelayShowsNothing)
{
    // No event is handled between entering and leaving, so the delay cannot run out in between.
    ToolTip tip(&field, "Explains the field", 20);
    pointer(&field, QEvent::Enter);
    pointer(&field, QEvent::Leave);
    // Five times the delay, so a timer that survived the Leave would have fired by now.
    run_events_for(100);
    EXPECT_FALSE(tip.popup());
}

TEST_F(ToolTipTest, EnteringAgainRestartsTheDelayAndNeverMakesASecondPopUp)
{
    ToolTip tip(&field, "Explains the field", 20);
    pointer(&field, QEvent::Enter);
    ASSERT_TRUE(shows(tip));
    QLabel* first = tip.popup();
    // A second Enter with no Leave between, while the tip is already up.
    pointer(&field, QEvent::Enter);
    run_events_for(100);
    EXPECT_EQ(tip.popup(), first);
    // The comparison above only covers the label popup() reports; counting the labels below the
    // field would also find a stray second one.
    EXPECT_EQ(field.findChildren<QLabel*>().size(), 1);
}

TEST_F(ToolTipTest, DisabledControlsStillShowAndStateChangesDoNotHide)
{
    ToolTip tip(&field, "Explains the field", 20);
    // Disabled before the pointer enters, so the tip has to start on a control that takes no
    // input.
    field.setEnabled(false);
    pointer(&field, QEvent::Enter);
    ASSERT_TRUE(shows(tip));
    // Enabling the field and changing its text both happen under a shown tip, and neither may hide
    // it.
    field.setEnabled(true);
    field.setText("typed");
    EXPECT_TRUE(tip.popup());
}

TEST_F(ToolTipTest, EmptyTextNeverShows)
{
    ToolTip tip(&field, "", 10);
    pointer(&field, QEvent::Enter);
    // Eight times the delay, so the absence of a pop-up is not just a tip that is still waiting.
    run_events_for(80);
    EXPECT_FALSE(tip.popup());
}

TEST_F(ToolTipTest, AnUnmappedControlHangsThePopUpOffItsCorner)
{
    field.hide();
    ToolTip tip(&field, "Explains the field", 10);
    pointer(&field, QEvent::Enter);
    ASSERT_TRUE(shows(tip));
    // The expected place has no cursor box in it: for a hidden control the offset of 24 is counted
    // from the corner alone.
    EXPECT_EQ(tip.popup()->pos(), field.mapToGlobal(QPoint(0, 0)) + QPoint(24, 24));
}

}  // namespace
