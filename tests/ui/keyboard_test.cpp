/*
 * Sends key presses to the real window and checks which button, status text, job or dialog
 * answers. Each press goes to the widget that holds the focus at that moment, so shortcuts,
 * mnemonics and Tab must work from where a user would be. Jobs run beside the test, which keeps
 * the event loop turning until the status label or the run button tells their end. The Tab test
 * records the whole focus chain and then compares neighbours by their place in the window.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "engine/worker/grid_worker.h"
#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"
#include "ui/log_switch.h"
#include "ui/preview_view.h"
#include "ui/text_spin_box.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::testing;

namespace {

// The window shown and active, the keyboard in the input entry, and folders
// set for a job of two tiny grids.
class Keyboard : public WindowTest {
protected:
    Keyboard()
    {
        // Four images make the two grids, at two to a grid.
        write_images(work / "shoot", 4);
        ui.value(Option::input).set(qtext(work / "shoot"));
        ui.value(Option::output).set(qtext(work / "out"));
        ui.value(Option::size).set("60x120");
        app->show();
        app->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and press() hands it
        // straight to QTest::keyClick, so this wait comes before the focus is set and before a
        // test presses a key. An ASSERT cannot stand in a constructor, since it returns from the
        // function.
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
        ui.folder_entries[0]->setFocus();
    }

    void press(const QKeyCombination& keys) const
    {
        // The focus widget is looked up anew for each press, so a press follows the focus that an
        // earlier one moved.
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    }

    TempDir work;
};

struct KeyPress {
    const char* name;
    QKeyCombination keys;
    bool preview;  // else "Create Grids"
};

void PrintTo(const KeyPress& key, std::ostream* os)
{
    *os << key.name;
}

class KeysOfTheStartButtons : public Keyboard, public ::testing::WithParamInterface<KeyPress> {};

// Spies on both start buttons, so a key bound to the wrong one, or to both, fails as well as a key
// that does nothing.
TEST_P(KeysOfTheStartButtons, PressTheirButton)
{
    QPushButton* button = GetParam().preview ? ui.preview_button : ui.run_button;
    QPushButton* other = GetParam().preview ? ui.run_button : ui.preview_button;
    QSignalSpy pressed(button, &QPushButton::clicked);
    QSignalSpy other_pressed(other, &QPushButton::clicked);
    // Read as the click is handled: two tiny grids may be done before the
    // next look at the window.
    QString status_on_click;
    // Slots run in the order they were connected, so this one reads the label after the click
    // handlers that the window connected earlier.
    QObject::connect(button, &QPushButton::clicked, app.get(), [&] { status_on_click = ui.status_label->text(); });

    press(GetParam().keys);

    // A mnemonic shows the button going down and up before it clicks.
    EXPECT_TRUE(process_until([&] { return pressed.count() > 0; }, 1000));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(other_pressed.count(), 0);
    EXPECT_EQ(status_on_click, GetParam().preview ? "Generating preview…" : "Working…");
    // Either sign alone could be read too early: the wait needs the run button back and a status
    // that no longer ends in the ellipsis of work under way.
    EXPECT_TRUE(process_until([&] { return ui.run_button->isEnabled() && !ui.status_label->text().endsWith("…"); }));
    // Five characters are enough to tell the endings apart: "Preview ready" gives "Previ", and a
    // finished run begins with "Done.".
    EXPECT_EQ(ui.status_label->text().left(5), GetParam().preview ? "Previ" : "Done.");
}

// Qt gives Return and the keypad's Enter different key codes, so each needs its own case. The
// names become test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Window, KeysOfTheStartButtons,
                         ::testing::Values(KeyPress{"CtrlReturn", Qt::CTRL | Qt::Key_Return, false},
                                           KeyPress{"CtrlEnterOfTheKeypad", Qt::CTRL | Qt::Key_Enter, false},
                                           KeyPress{"CtrlP", Qt::CTRL | Qt::Key_P, true},
                                           KeyPress{"MnemonicOfCreateGrids", Qt::ALT | Qt::Key_C, false},
                                           KeyPress{"MnemonicOfPreviewOneGrid", Qt::ALT | Qt::Key_P, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, WhileAJobRunsTheStartKeysDoNothingAndEscapeCancels)
{
    // Twenty large grids take long enough to press keys in the middle.
    write_images(work / "shoot", 40);
    ui.value(Option::size).set("2000x4000");
    QSignalSpy cancel_pressed(ui.cancel_button, &QPushButton::clicked);
    press(Qt::Key_Escape);
    EXPECT_EQ(ui.status_label->text(), "Idle") << "Escape acted without a job";
    EXPECT_EQ(cancel_pressed.count(), 0);

    press(Qt::CTRL | Qt::Key_Return);
    // The worker's address stands for the job. It is read right after the press, so the job has to
    // start while the key is handled, and an unchanged address later shows that no second job
    // replaced it.
    const GridWorker* running = app->parts().worker;
    ASSERT_NE(running, nullptr);
    press(Qt::CTRL | Qt::Key_Return);
    press(Qt::CTRL | Qt::Key_P);
    EXPECT_EQ(app->parts().worker, running) << "a second job was started";
    // A preview started by Ctrl+P would have changed this to "Generating preview…".
    EXPECT_EQ(ui.status_label->text(), "Working…");

    press(Qt::Key_Escape);
    EXPECT_EQ(cancel_pressed.count(), 1);
    EXPECT_EQ(ui.status_label->text(), "Cancelling…");
    // The flag is set at once, but "Cancelled" appears only after the event loop has run, hence
    // the wait.
    EXPECT_TRUE(ui.cancel_requested->load());
    EXPECT_TRUE(process_until([&] { return ui.status_label->text() == "Cancelled"; }));
}

TEST_F(Keyboard, CtrlGGoesToTheGridEntryAndCtrlSSavesThePreviewOnceThereIsOne)
{
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_TRUE(dialogs->chooser_titles->isEmpty()) << "a save without a preview";
    press(Qt::CTRL | Qt::Key_P);
    ASSERT_TRUE(process_until([&] { return ui.status_label->text() == "Preview ready"; }));
    press(Qt::CTRL | Qt::Key_G);
    EXPECT_EQ(QApplication::focusWidget(), ui.go_to_entry);
    press(Qt::CTRL | Qt::Key_S);
    // Exactly one title also proves that the first Ctrl+S opened nothing.
    EXPECT_EQ(*dialogs->chooser_titles, QStringList{"Save Preview as PNG"});
}

TEST_F(Keyboard, EveryActionButtonHasAMnemonicOfItsOwn)
{
    QList<QKeySequence> mnemonics;
    for (QPushButton* button : {ui.preview_button, ui.run_button, ui.cancel_button, ui.open_output_button}) {
        // Qt derives the mnemonic from the ampersand in the text: "&Create" gives Alt+C, and a
        // text without one gives an empty sequence.
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        EXPECT_FALSE(mnemonic.isEmpty()) << button->text().toStdString();
        EXPECT_FALSE(mnemonics.contains(mnemonic)) << button->text().toStdString();
        mnemonics << mnemonic;
    }
}

// Whether `next` comes after `previous` reading the window as two columns,
// the options and then the preview (`second_column`), each top to bottom,
// then left to right: below it, or on the same row and to its right.
::testing::AssertionResult reads_after(const QWidget* window, const QWidget* second_column, const QWidget* previous,
                                       const QWidget* next)
{
    // The widgets may have different parents, so both are mapped to window coordinates before they
    // are compared.
    const QRect a(previous->mapTo(window, QPoint(0, 0)), previous->size());
    const QRect b(next->mapTo(window, QPoint(0, 0)), next->size());
    // Controls of different heights share a row if their centres are close: with heights 24 and 30
    // the limit is 12, so centres 5 apart are one row and centres 12 apart are two.
    const bool same_row = std::abs(a.center().y() - b.center().y()) < std::min(a.height(), b.height()) / 2;
    // Only the step from the options into the preview is excused from the position check; a step
    // back out is not.
    const bool next_column = second_column->isAncestorOf(next) && !second_column->isAncestorOf(previous);
    if (next_column || (same_row ? b.left() > a.left() : b.center().y() > a.center().y()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << next->metaObject()->className() << " at " << b.x() << "," << b.y()
                                         << " follows " << previous->metaObject()->className() << " at " << a.x()
                                         << "," << a.y();
}

TEST_F(Keyboard, TabFollowsTheLayoutTopToBottomLeftToRight)
{
    // Every action button enabled, so that each takes its turn.
    ui.cancel_button->setEnabled(true);
    ui.open_output_button->setEnabled(true);
    QList<QWidget*> visited = {QApplication::focusWidget()};
    // The limit ends the walk if the focus never comes back to where it started.
    for (int presses = 0; presses < 40; ++presses) {
        press(Qt::Key_Tab);
        if (QApplication::focusWidget() == visited.front())
            break;
        visited << QApplication::focusWidget();
    }

    // The step from the last widget back to the first is not compared, since it has to go up the
    // window.
    for (qsizetype i = 1; i < visited.size(); ++i)
        EXPECT_TRUE(reads_after(app.get(), ui.preview_panel, visited[i - 1], visited[i]));
    const std::vector<QWidget*> reached = {
        ui.folder_entries[0], ui.folder_entries[1], ui.folder_entries[2], ui.requested_spin,
        ui.per_grid_choice,   ui.canvas_size_choice, ui.upscale_choice,   ui.gap_spin,
        ui.background_entry,  ui.start_number_spin,  ui.preview_button,   ui.run_button,
        ui.cancel_button,     ui.open_output_button, ui.log_switch,       ui.preview_view};
    for (QWidget* control : reached) {
        // The focus may sit on an inner part of a compound control, so a visited descendant counts
        // as reaching it.
        const bool found = std::any_of(visited.begin(), visited.end(),
                                       [&](QWidget* w) { return w == control || control->isAncestorOf(w); });
        EXPECT_TRUE(found) << control->metaObject()->className() << " is never reached";
    }
}

}  // namespace
