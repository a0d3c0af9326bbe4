#include "ui/full_size_window.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

namespace quillmere {

FullSizeWindow::FullSizeWindow(QWidget* owner) : QScrollArea(owner), picture_(new QLabel)
{
    setWindowFlag(Qt::Window);
    setWindowTitle("Preview (full size)");
    setAlignment(Qt::AlignCenter);
    setWidget(picture_);
}

void FullSizeWindow::show_image(const QImage& image)
{
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture_->setPixmap(picture);
    picture_->adjustSize();

    // The window's own title bar takes part of the screen's free area too.
    QRect free_area = screen()->availableGeometry();
    free_area.setTop(free_area.top() + style()->pixelMetric(QStyle::PM_TitleBarHeight));
    QSize wanted = picture_->size() + QSize(2 * frameWidth(), 2 * frameWidth());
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
