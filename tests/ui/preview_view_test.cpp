/*
 * Checks how a finished grid is laid out in the window: fitted to the panel's width or shown
 * whole, scrolled, cut short in its caption, and opened at full size by a double-click. Grids are
 * drawn here and sent through the pager's page_ready signal, so no photos, options or worker take
 * part. The window must be shown and its events processed before anything is measured, since sizes
 * are settled only by the layout. Parameterised cases repeat the checks for several window and
 * grid sizes.
 */
#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "tests/support/window_fixture.h"
#include "ui/full_size_window.h"
#include "ui/preview_pager.h"
#include "ui/preview_view.h"

using namespace quillmere;
using namespace quillmere::testing;

namespace {

// Red above, blue below, so that a picture drawn shifted or scaled shows it.
QImage two_tone_image(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 30));
    // The seam is at height / 2, where the full-size test looks for it; with an odd height the
    // extra row is blue.
    for (int y = height / 2; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(30, 40, 200));
    }
    return image;
}

// The window shown at its usual size with a 300 x 400 preview panel, so that
// a 600 x 1200 grid fitted to the width is taller than the panel.
class PreviewPanel : public WindowTest {
protected:
    PreviewPanel()
    {
        ui.preview_panel->setFixedSize(300, 400);
        app->show();
        // A check that does not stop, since the stopping kind returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }

    // Shows `grid` as the preview's pager hands over a grid it made.
    ::testing::AssertionResult show(const QImage& grid)
    {
        // Overwrites the status first, so that a "Preview ready" left by an earlier grid cannot
        // pass for this one.
        app->status("before");
        Q_EMIT ui.preview_pager->page_ready(PreviewPage{1, 1, "Grid 1 of 1 — 1.jpg", grid, grid});
        QCoreApplication::processEvents();
        if (ui.status_label->text() != "Preview ready")
            return ::testing::AssertionFailure() << "the preview was not shown";
        return ::testing::AssertionSuccess();
    }

    void double_click_preview() const
    {
        // Sent to the viewport because a scroll area gets its mouse events there, not on its
        // frame.
        QTest::mouseDClick(ui.preview_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }
};

// The preview panel's "Fit width" or "Whole grid" button.
QToolButton* fitting_button(const App::Parts& ui, const QString& text)
{
    // Searched by the text on the button, so a changed label gives null here.
    for (QToolButton* button : ui.preview_panel->findChildren<QToolButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST_F(PreviewPanel, FittedToItsWidthATallGridFillsItBesideTheBarAndTheWheelReachesItsBottom)
{
    // Chosen before the grid is shown, because the window starts with the whole grid fitted, where
    // there is nothing to scroll.
    fitting_button(ui, "Fit width")->click();
    ASSERT_TRUE(show(two_tone_image(600, 1200)));
    QScrollBar* bar = ui.preview_view->verticalScrollBar();
    QWidget* viewport = ui.preview_view->viewport();
    ASSERT_TRUE(bar->isVisible());
    // Beside the vertical bar, never under a horizontal one.
    EXPECT_EQ(ui.preview_image->width(), viewport->width());
    EXPECT_EQ(ui.preview_view->horizontalScrollBar()->maximum(), 0);
    // The grid is twice as high as it is wide and must stay so: in a viewport 280 wide it would be
    // 560 high, more than the 400 of the panel, and the rest is what the bar covers.
    EXPECT_EQ(ui.preview_image->height(), ui.preview_image->width() * 2);
    EXPECT_EQ(bar->maximum(), ui.preview_image->height() - viewport->height());

    // The limit of 100 turns makes a wheel that does not scroll fail the check below instead of
    // looping forever. Each turn is one notch towards the user, 120 units.
    for (int turns = 0; turns < 100 && bar->value() < bar->maximum(); ++turns) {
        const QPointF at(20, 20);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(PreviewPanel, ThePictureFollowsThePanelAndTheWholeGridToggle)
{
    QToolButton* whole = fitting_button(ui, "Whole grid");
    QToolButton* width = fitting_button(ui, "Fit width");
    ASSERT_TRUE(whole && width);
    EXPECT_TRUE(whole->isChecked()) << "the first picture is not seen whole";
    width->click();
    ASSERT_TRUE(show(two_tone_image(600, 1200)));
    const auto fitted_width = [&] { return ui.preview_image->width(); };
    // Kept as a measured width, because the margins and the scroll bar take an amount that depends
    // on the style. Both stay the same when the panel grows from 300 to 400, so the picture must
    // gain exactly 100.
    const int narrow = fitted_width();
    ui.preview_panel->setFixedWidth(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(fitted_width(), narrow + 100) << "not fitted anew to a wider panel";

    whole->click();
    QCoreApplication::processEvents();
    QWidget* viewport = ui.preview_view->viewport();
    // A tall grid is seen whole by its height (the width a whole pixel, so
    // the height may be one short of the panel's).
    EXPECT_GE(ui.preview_image->height(), viewport->height() - 1);
    // For instance, a viewport 301 high allows a width of 150, which makes the picture 300 high.
    EXPECT_LE(ui.preview_image->height(), viewport->height());
    EXPECT_LE(ui.preview_image->width(), viewport->width());
    EXPECT_EQ(ui.preview_view->verticalScrollBar()->maximum(), 0);
    width->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fitted_width(), narrow + 100);
}

// The window at a size a user has it, showing a 600 x 1200 grid as the
// window first fits it.
struct WindowSize {
    const char* name;
    QSize window;
    int least_height;  // of the picture, in the screen's pixels
};

// The test library finds this by its argument's namespace and prints the name in messages, instead
// of the raw bytes of the struct.
void PrintTo(const WindowSize& size, std::ostream* os)
{
    *os << size.name;
}

class PreviewAtWindowSize : public WindowTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    // The height of the picture as it is drawn on the screen.
    int picture_height() const
    {
        // Lets pending layout work finish, so that the height is that of the window as it now
        // stands.
        QCoreApplication::processEvents();
        // On a screen with a scale of 2 the pixmap holds twice the pixels in each direction, so
        // its own height would be double what is seen.
        return qRound(ui.preview_image->pixmap().deviceIndependentSize().height());
    }
};

TEST_P(PreviewAtWindowSize, ShowsATallGridWholeAndLarge)
{
    app->resize(GetParam().window);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    // A window whose contents need more room would come out larger than asked, and the expected
    // height would then be judged at the wrong size.
    ASSERT_EQ(app->size(), GetParam().window);
    EXPECT_FALSE(ui.log_panel->isVisible()) << "the empty log takes room";
    const QImage grid = two_tone_image(600, 1200);
    Q_EMIT ui.preview_pager->page_ready(PreviewPage{1, 1, "Grid 1 of 1 — 1.jpg", grid, grid});

    const int height = picture_height();
    EXPECT_GE(height, GetParam().least_height);
    // Whole: nothing of it out of view, at the grid's proportions.
    EXPECT_LE(height, ui.preview_view->viewport()->height());
    EXPECT_EQ(ui.preview_view->verticalScrollBar()->maximum(), 0);
    // The width is a whole number of pixels, and doubling it doubles the rounding, hence the
    // margin of 2.
    EXPECT_NEAR(ui.preview_image->pixmap().deviceIndependentSize().width() * 2, height, 2);
    ::testing::Test::RecordProperty("picture_height", height);

    // Every tool of the panel is whole, inside the panel and the window.
    const QRect window_box = app->rect();
    for (QWidget* tool : ui.preview_panel->findChildren<QWidget*>()) {
        // Buttons and entries are what a user must be able to reach; labels and plain containers
        // are passed over.
        if (!qobject_cast<QAbstractButton*>(tool) && !qobject_cast<QLineEdit*>(tool))
            continue;
        // Positions are given relative to a widget's own parent, so each is mapped to the panel
        // and to the window before the comparison.
        const QRect in_panel(tool->mapTo(ui.preview_panel, QPoint(0, 0)), tool->size());
        const QRect in_window(tool->mapTo(app.get(), QPoint(0, 0)), tool->size());
        // Read as a property because buttons and entries have no common class offering text(). It
        // only names the tool in a failure message.
        QString text = tool->property("text").toString();
        if (text.isEmpty())
            text = tool->property("placeholderText").toString();  // the go-to entry
        const std::string name = text.toStdString();
        EXPECT_TRUE(ui.preview_panel->contentsRect().contains(in_panel)) << name << " cut by the panel";
        EXPECT_TRUE(window_box.contains(in_window)) << name << " cut by the window";
        EXPECT_GE(tool->width(), tool->minimumSizeHint().width()) << name << " squeezed";
    }

    // A warning opens the log, which takes none of the picture's room.
    app->log_write("⚠ A warning.\n");
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.log_panel->isVisible());
    // The same height as before the warning: the room for the log must come from elsewhere in the
    // window.
    EXPECT_EQ(picture_height(), height);
}

INSTANTIATE_TEST_SUITE_P(Window, PreviewAtWindowSize,
                         ::testing::Values(WindowSize{"Smallest940x660", {940, 660}, 400},
                                           WindowSize{"Initial980x700", {980, 700}, 400},
                                           WindowSize{"Laptop1366x768", {1366, 768}, 560}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewPanel, ALineLongerThanThePanelEndsInAnEllipsis)
{
    // 22 characters repeated 12 times give 264, far more than a panel of 300 pixels can show.
    const QString line = "Grid 1 of 6 — " + QString("very-long-folder-name/").repeated(12) + "1.jpg";
    ui.preview_line->setText(line);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.preview_line->text(), line);
    const QString shown = ui.preview_line->shown_text();
    EXPECT_TRUE(shown.endsWith("…")) << shown.toStdString();
    // Without its last character, the ellipsis, the shown text must be an unbroken start of the
    // full line, which text() still returns uncut.
    EXPECT_TRUE(line.startsWith(shown.chopped(1)));
    EXPECT_LE(ui.preview_line->fontMetrics().horizontalAdvance(shown), ui.preview_line->contentsRect().width());
    EXPECT_LE(ui.preview_line->width(), ui.preview_panel->width()) << "the line widens the panel";

    ui.preview_line->setText("Grid 1 of 6 — 1.jpg");
    EXPECT_EQ(ui.preview_line->shown_text(), "Grid 1 of 6 — 1.jpg");
}

struct FullSize {
    const char* name;
    QSize grid;
    bool larger_than_screen;
};

void PrintTo(const FullSize& full, std::ostream* os)
{
    *os << full.name;
}

class FullSizePreview : public PreviewPanel, public ::testing::WithParamInterface<FullSize> {};

TEST_P(FullSizePreview, OpensOnADoubleClickFittedToTheScreen)
{
    const FullSize& full = GetParam();
    ASSERT_TRUE(show(two_tone_image(full.grid.width(), full.grid.height())));
    const QSize screen = app->screen()->availableGeometry().size();
    // Confirms the case against the screen the tests run on. On a screen high enough for 3000 rows
    // the large case would no longer be one, and its scroll bar check would mislead.
    ASSERT_EQ(full.larger_than_screen, full.grid.width() > screen.width() || full.grid.height() > screen.height());

    double_click_preview();

    // Asked for after the double-click, since the pointer is null as long as no such window has
    // been opened.
    FullSizeWindow* window = app->parts().full_size_window;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->image().size(), full.grid);
    EXPECT_EQ(window->widget()->size(), full.grid) << "not at full size";
    // Grabbing renders the whole widget, including the part scrolled out of view, so the seam can
    // be checked even when it lies off the screen.
    const QImage painted = window->widget()->grab().toImage();
    const int x = full.grid.width() / 2;
    // Two rows above the seam and one below its first blue row, so 58 and 61 for a height of 120.
    // A picture shifted by two rows either way gives one of them the wrong colour.
    EXPECT_EQ(painted.pixelColor(x, full.grid.height() / 2 - 2), QColor(200, 40, 30));
    EXPECT_EQ(painted.pixelColor(x, full.grid.height() / 2 + 1), QColor(30, 40, 200));
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
    EXPECT_EQ(window->verticalScrollBar()->maximum() > 0, full.larger_than_screen);
    if (!full.larger_than_screen) {
        EXPECT_EQ(window->viewport()->size(), full.grid) << "the window is not the picture's size";
    }

    // The next double-click shows the same window again, not a second one.
    window->close();
    // Closing must only hide the window: the pointer taken earlier is compared and used again
    // below.
    double_click_preview();
    EXPECT_EQ(app->parts().full_size_window, window);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Window, FullSizePreview,
                         ::testing::Values(FullSize{"SmallGrid", {60, 120}, false},
                                           FullSize{"GridTallerThanTheScreen", {600, 3000}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewPanel, DoubleClickWithoutAPreviewOpensNothing)
{
    // No grid was sent, so there is no picture to open, and the double-click must not leave an
    // empty window behind.
    double_click_preview();
    EXPECT_EQ(app->parts().full_size_window, nullptr);
}

}  // namespace
