#include "ui/tool_tip.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace quillmere {

ToolTip::ToolTip(QWidget* widget, QString text, int delay)
    : QObject(widget), widget(widget), text(std::move(text)), delay(delay)
{
    _id.setSingleShot(true);
    connect(&_id, &QTimer::timeout, this, &ToolTip::_show);
    widget->installEventFilter(this);
}

ToolTip::~ToolTip()
{
    _hide();
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget) {
        if (event->type() == QEvent::Enter)
            _enter();
        else if (event->type() == QEvent::Leave)
            _leave();
    }
    return QObject::eventFilter(watched, event);
}

void ToolTip::_enter()
{
    _schedule();
}

void ToolTip::_leave()
{
    _unschedule();
    _hide();
}

void ToolTip::_schedule()
{
    _unschedule();
    _id.start(delay);
}

void ToolTip::_unschedule()
{
    _id.stop();
}

void ToolTip::_show()
{
    if (tipwindow || text.isEmpty())
        return;
    // The box of the character at the insertion cursor, in the control's own
    // coordinates. A spin box or drop-down answers the cursor query for the
    // line edit inside it, in that edit's coordinates, so the box is moved by
    // where the edit sits. An unmapped control has no box, and the pop-up then
    // hangs off the control's own corner.
    QRect box(0, 0, 0, 0);
    if (widget->isVisible()) {
        const QWidget* editor = widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (!editor)
            editor = widget;
        box = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        box.moveTopLeft(editor->mapTo(widget, box.topLeft()));
    }
    const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
    auto* label = new QLabel(text, widget, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAlignment(Qt::AlignLeft);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QFont("Segoe UI", 9));
    label->setStyleSheet("QLabel { background: #ffffe0; color: black; border: 1px solid black; padding: 4px 6px; }");
    label->adjustSize();
    label->move(corner.x() + box.left() + 24, corner.y() + box.top() + box.height() + 24);
    label->show();
    tipwindow = label;
}

void ToolTip::_hide()
{
    if (tipwindow)
        delete tipwindow.data();
}

}  // namespace quillmere
