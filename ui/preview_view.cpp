#include "ui/preview_view.h"

#include <QLabel>
#include <QMouseEvent>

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

void PreviewView::show_picture(const QPixmap& picture)
{
    picture_->setPixmap(picture);
    picture_->adjustSize();
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !picture_->pixmap().isNull())
        Q_EMIT double_clicked();
    QScrollArea::mouseDoubleClickEvent(event);
}

}  // namespace quillmere
