/*
 * Styles a label as a link and signals a left click as soon as the button goes down, not on its
 * release.
 */
#include "ui/link_label.h"

#include <QMouseEvent>

namespace quillmere {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont font("Segoe UI", 9);
    font.setUnderline(true);
    setFont(font);
    setStyleSheet("color: #1a73e8;");
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QLabel::mousePressEvent(event);
}

}  // namespace quillmere
