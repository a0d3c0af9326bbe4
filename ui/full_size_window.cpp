#include "ui/full_size_window.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace quillmere {

namespace {

// Paints only the part of the image in view, so that a grid of hundreds of
// megapixels is never converted as a whole for the screen.
class ImageCanvas : public QWidget {
public:
    explicit ImageCanvas(const QImage& image) : image_(image) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const qreal ratio = devicePixelRatioF();
        const QRect area = event->rect();
        const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
        QPainter(this).drawImage(QRectF(area), image_, source);
    }

private:
    const QImage& image_;
};

}  // namespace

FullSizeWindow::FullSizeWindow(QWidget* owner) : QScrollArea(owner)
{
    setWindowFlag(Qt::Window);
    setWindowTitle("Preview (full size)");
    setAlignment(Qt::AlignCenter);
    setWidget(new ImageCanvas(image_));
}

void FullSizeWindow::show_image(const QImage& image)
{
    image_ = image;
    const QSize shown = (QSizeF(image_.size()) / devicePixelRatioF()).toSize();
    widget()->setFixedSize(shown);
    widget()->update();

    // The window's own title bar takes part of the screen's free area too.
    QRect free_area = screen()->availableGeometry();
    free_area.setTop(free_area.top() + style()->pixelMetric(QStyle::PM_TitleBarHeight));
    QSize wanted = shown + QSize(2 * frameWidth(), 2 * frameWidth());
    if (wanted.width() > free_area.width() || wanted.height() > free_area.height()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        wanted += QSize(bar, bar);
    }
    resize(wanted.boundedTo(free_area.size()));
    move(free_area.center() - rect().center());
    show();
    raise();
    activateWindow();
}

void FullSizeWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QScrollArea::keyPressEvent(event);
}

}  // namespace quillmere
