#include <QGroupBox>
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
    for (int y = height / 2; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(30, 40, 200));
    }
    return image;
}

// The window shown at its usual size with a 300-pixel preview panel, so that
// a 600 x 1200 grid is shown 300 x 600, taller than the panel.
class PreviewPanel : public WindowTest {
protected:
    PreviewPanel()
    {
        ui.preview_panel->setFixedWidth(300);
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }

    // Shows `grid` as the preview's pager hands over a grid it made.
    ::testing::AssertionResult show(const QImage& grid)
    {
        app->status("before");
        Q_EMIT ui.preview_pager->page_ready(PreviewPage{1, 1, "Grid 1 of 1 — 1.jpg", grid, grid});
        QCoreApplication::processEvents();
        if (ui.status_label->text() != "Preview ready")
            return ::testing::AssertionFailure() << "the preview was not shown";
        return ::testing::AssertionSuccess();
    }

    void double_click_preview() const
    {
        QTest::mouseDClick(ui.preview_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }
};

TEST_F(PreviewPanel, ATallGridFillsTheWidthBesideTheBarAndTheWheelReachesItsBottom)
{
    ASSERT_TRUE(show(two_tone_image(600, 1200)));
    QScrollBar* bar = ui.preview_view->verticalScrollBar();
    QWidget* viewport = ui.preview_view->viewport();
    ASSERT_TRUE(bar->isVisible());
    // Beside the vertical bar, never under a horizontal one.
    EXPECT_EQ(ui.preview_image->width(), viewport->width());
    EXPECT_EQ(ui.preview_view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(ui.preview_image->height(), ui.preview_image->width() * 2);
    EXPECT_EQ(bar->maximum(), ui.preview_image->height() - viewport->height());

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
    ASSERT_TRUE(show(two_tone_image(600, 1200)));
    const auto fitted_width = [&] { return ui.preview_image->width(); };
    const int narrow = fitted_width();
    ui.preview_panel->setFixedWidth(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(fitted_width(), narrow + 100) << "not fitted anew to a wider panel";

    QToolButton* whole = nullptr;
    QToolButton* width = nullptr;
    for (QToolButton* button : ui.preview_panel->findChildren<QToolButton*>()) {
        if (button->text() == "Whole grid")
            whole = button;
        if (button->text() == "Fit width")
            width = button;
    }
    ASSERT_TRUE(whole && width);
    EXPECT_TRUE(width->isChecked());
    whole->click();
    QCoreApplication::processEvents();
    QWidget* viewport = ui.preview_view->viewport();
    // A tall grid is seen whole by its height (the width a whole pixel, so
    // the height may be one short of the panel's).
    EXPECT_GE(ui.preview_image->height(), viewport->height() - 1);
    EXPECT_LE(ui.preview_image->height(), viewport->height());
    EXPECT_LE(ui.preview_image->width(), viewport->width());
    EXPECT_EQ(ui.preview_view->verticalScrollBar()->maximum(), 0);
    width->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fitted_width(), narrow + 100);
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
    ASSERT_EQ(full.larger_than_screen, full.grid.width() > screen.width() || full.grid.height() > screen.height());

    double_click_preview();

    FullSizeWindow* window = app->parts().full_size_window;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->image().size(), full.grid);
    EXPECT_EQ(window->widget()->size(), full.grid) << "not at full size";
    const QImage painted = window->widget()->grab().toImage();
    const int x = full.grid.width() / 2;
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
    double_click_preview();
    EXPECT_EQ(app->parts().full_size_window, nullptr);
}

}  // namespace
