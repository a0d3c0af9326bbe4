#include "ui/choice_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionComboBox>

#include "ui/observable_value.h"

namespace quillmere {

ChoiceBox::ChoiceBox(ObservableValue& value, const QStringList& choices, QWidget* parent)
    : QComboBox(parent), value_(value)
{
    // An editable box with a read-only text shows any text, unlike a plain
    // non-editable box, which can only show one of its items.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(choices);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
    value_.bind(lineEdit());
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString picked = itemText(index);
        value_.set(picked);
        Q_EMIT chosen(picked);
    });
}

void ChoiceBox::showPopup()
{
    // The open list takes the pointer, and while it is open the toolkit tells
    // the control nothing of where the pointer goes; to the control's
    // watchers, its hover hint among them, the pointer has left it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(this, &leave);
    QComboBox::showPopup();
}

bool ChoiceBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == lineEdit() && press && isEnabled()) {
        // A press on the text is handed on as a press on the arrow. Only that
        // path makes the toolkit ignore the release that follows; opening the
        // list any other way lets the release close it again at once.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QPoint arrow =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
        QMouseEvent on_arrow(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), mouse->button(), mouse->buttons(),
                             mouse->modifiers());
        mousePressEvent(&on_arrow);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace quillmere
