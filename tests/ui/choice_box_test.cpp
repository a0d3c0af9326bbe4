/*
 * Clicks through the window's drop-down lists with a pointer press and release, as a user would.
 * Each ListCase names a box, the row to pick, and the option value and box text expected
 * afterwards. The fixture shows the window first, since the clicks go to native windows. The test
 * then opens the list, checks that it stays open, picks the row and compares both texts.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include "tests/support/window_fixture.h"
#include "ui/choice_box.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

struct ListCase {
    const char* name;
    // A pointer to member, so the table can be built before a window exists; each test applies it
    // to its own `ui`.
    ChoiceBox* App::Parts::*list;
    Option option;
    int picked_row;
    QString picked;
    QString shown = picked;  // the words in the box
    bool takes_typing = false;  // then a click on the text is for typing, and the arrow opens the list
};

void PrintTo(const ListCase& list, std::ostream* os)
{
    *os << list.name;
}

class DropDownClicks : public WindowTest, public ::testing::WithParamInterface<ListCase> {
protected:
    DropDownClicks()
    {
        // The window must be on screen before a click, because windowHandle() is null until a
        // native window has been created.
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }

    // A press and a release as the window system delivers them: to whatever
    // window holds the pointer then, an open list included.
    static void click_in_window(QWidget* widget, QPoint at)
    {
        // An open list is a top-level window of its own, so a click on its viewport goes to that
        // window, in that window's coordinates.
        QWindow* window = widget->window()->windowHandle();
        const QPoint in_window = widget->mapTo(widget->window(), at);
        QTest::mousePress(window, Qt::LeftButton, {}, in_window);
        QTest::mouseRelease(window, Qt::LeftButton, {}, in_window);
    }
};

TEST_P(DropDownClicks, AClickOpensTheListUntilAChoiceIsMade)
{
    const ListCase& c = GetParam();
    ChoiceBox* list = ui.*c.list;
    // A box on a hidden page cannot be clicked, so its page is brought to the front first.
    for (int page = 0; page < ui.option_pages->count(); ++page) {
        if (ui.option_pages->widget(page)->isAncestorOf(list))
            ui.option_pages->setCurrentIndex(page);
    }
    QLineEdit* text = list->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    QAbstractItemView* items = list->view();

    if (c.takes_typing) {
        click_in_window(text, text->rect().center());
        ASSERT_FALSE(items->isVisible()) << "a click on the text opened the list";
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The arrow's rectangle is worked out for an editable box, which has its text field beside
        // it.
        option.editable = true;
        const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
        click_in_window(list, arrow.center());
    } else {
        click_in_window(text, text->rect().center());
    }
    ASSERT_TRUE(items->isVisible()) << "the release closed the list";
    // Keeps the row's click from counting as the second half of a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // as long as a user takes at least
    ASSERT_TRUE(items->isVisible());

    const QRect row = items->visualRect(items->model()->index(c.picked_row, 0));
    click_in_window(items->viewport(), row.center());
    EXPECT_FALSE(items->isVisible());
    EXPECT_EQ(ui.value(c.option).get(), c.picked);
    EXPECT_EQ(list->currentText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Window, DropDownClicks,
    ::testing::Values(ListCase{"ImagesPerGrid", &App::Parts::per_grid_choice, Option::per, 2, "6"},
                      ListCase{"CanvasSize", &App::Parts::canvas_size_choice, Option::size, 4, "1080x1080",
                               "1080x1080", true},
                      ListCase{"UpscaleFactor", &App::Parts::upscale_choice, Option::upscale, 4, "5.0", "5.0", true},
                      ListCase{"CellFit", &App::Parts::fit_choice, Option::fit, 2, "fill-smart", "Fill (smart)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
