#include "ui/choice_box.h"

#include <QEvent>
#include <QLineEdit>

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

bool ChoiceBox::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the text opens the list, as on any read-only drop-down.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && isEnabled()) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace quillmere
