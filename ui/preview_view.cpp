#include "ui/preview_view.h"

#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace quillmere {

PreviewView::PreviewView(QWidget* parent) : QScrollArea(parent), picture_(new QLabel)
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(picture_);
    // The panel's own background shows around a picture smaller than the panel.
    viewport()->setAutoFillBackground(false);
    picture_->setAutoFillBackground(false);
}

void PreviewView::show_grid(const QImage& grid)
{
    grid_ = grid;
    fit();
}

void PreviewView::clear()
{
    grid_ = QImage();
    picture_->setPixmap(QPixmap());
    picture_->adjustSize();
}

void PreviewView::set_whole(bool whole)
{
    whole_ = whole;
    fit();
}

void PreviewView::fit()
{
    if (grid_.isNull())
        return;
    // The room the picture has: the whole panel, less the vertical bar when
    // a picture fitted to the width is taller than the panel.
    const int room_width = width();
    const int room_height = height();
    const auto height_at = [&](int at_width) {
        return static_cast<int>(static_cast<long long>(grid_.height()) * at_width / grid_.width());
    };
    int shown_width = room_width;
    if (whole_) {
        if (height_at(shown_width) > room_height)
            shown_width = static_cast<int>(static_cast<long long>(grid_.width()) * room_height / grid_.height());
    } else if (height_at(shown_width) > room_height) {
        shown_width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    }
    shown_width = std::max(shown_width, 1);
    const int shown_height = std::max(height_at(shown_width), 1);
    // Drawn for the screen's own pixels, so a high-density screen shows it
    // sharp at the same size.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(grid_.scaled(static_cast<int>(shown_width * ratio),
                                                      static_cast<int>(shown_height * ratio), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
    picture.setDevicePixelRatio(ratio);
    picture_->setPixmap(picture);
    picture_->adjustSize();
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool paging = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
    if (paging && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT paging_key(key);
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !picture_->pixmap().isNull())
        Q_EMIT double_clicked();
    QScrollArea::mouseDoubleClickEvent(event);
}

}  // namespace quillmere
