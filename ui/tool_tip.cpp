#include "ui/tool_tip.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace quillmere {

ToolTip::ToolTip(QWidget* widget, QString text, int delay)
    : QObject(widget), widget_(widget), text_(std::move(text)), delay_(delay)
{
    delay_timer_.setSingleShot(true);
    connect(&delay_timer_, &QTimer::timeout, this, &ToolTip::show_popup);
    widget_->installEventFilter(this);
}

ToolTip::~ToolTip()
{
    hide_popup();
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_) {
        if (event->type() == QEvent::Enter)
            on_enter();
        else if (event->type() == QEvent::Leave)
            on_leave();
    }
    return QObject::eventFilter(watched, event);
}

void ToolTip::on_enter()
{
    schedule();
}

void ToolTip::on_leave()
{
    unschedule();
    hide_popup();
}

void ToolTip::schedule()
{
    unschedule();
    delay_timer_.start(delay_);
}

void ToolTip::unschedule()
{
    delay_timer_.stop();
}

void ToolTip::show_popup()
{
    if (popup_ || text_.isEmpty())
        return;
    // The box of the character at the insertion cursor, in the control's own
    // coordinates. A spin box or drop-down answers the cursor query for the
    // line edit inside it, in that edit's coordinates, so the box is moved by
    // where the edit sits. An unmapped control has no box, and the pop-up then
    // hangs off the control's own corner.
    QRect box(0, 0, 0, 0);
    if (widget_->isVisible()) {
        const QWidget* editor = widget_->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (!editor)
            editor = widget_;
        box = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        box.moveTopLeft(editor->mapTo(widget_, box.topLeft()));
    }
    const QPoint corner = widget_->mapToGlobal(QPoint(0, 0));
    auto* label = new QLabel(text_, widget_, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAlignment(Qt::AlignLeft);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QFont("Segoe UI", 9));
    label->setStyleSheet("QLabel { background: #ffffe0; color: black; border: 1px solid black; padding: 4px 6px; }");
    label->adjustSize();
    label->move(corner.x() + box.left() + 24, corner.y() + box.top() + box.height() + 24);
    label->show();
    popup_ = label;
}

void ToolTip::hide_popup()
{
    if (popup_)
        delete popup_.data();
}

}  // namespace quillmere
