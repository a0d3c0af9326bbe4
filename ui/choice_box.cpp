#include "ui/choice_box.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "ui/observable_value.h"
#include "ui/qt_text.h"

namespace quillmere {

ChoiceBox::ChoiceBox(ObservableValue& value, const QStringList& choices, QWidget* parent)
    : ChoiceBox(value, std::span<const OptionChoice>(), Typing::refused, parent)
{
    for (const QString& choice : choices)
        addItem(choice, choice);
    show_value();
}

ChoiceBox::ChoiceBox(ObservableValue& value, std::span<const OptionChoice> choices, Typing typing, QWidget* parent)
    : QComboBox(parent), value_(value), typing_(typing)
{
    // An editable box shows any text, unlike a plain non-editable box, which
    // can only show one of its items; one that refuses typing keeps its text
    // read-only. Each item keeps the value it stands for as its data.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    for (const OptionChoice& choice : choices)
        addItem(qt_text(choice.words), qt_text(choice.value));
    if (typing_ == Typing::refused) {
        lineEdit()->setReadOnly(true);
        lineEdit()->installEventFilter(this);
    } else {
        // Completion would write a choice's words over what is being typed.
        setCompleter(nullptr);
        // The box shows values, never the words beside them, which only the
        // open list shows (whole, see showPopup()): it needs only the room
        // of the longest value.
        qsizetype longest = 0;
        for (const OptionChoice& choice : choices)
            longest = std::max(longest, qt_text(choice.value).size());
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(static_cast<int>(longest));
        connect(lineEdit(), &QLineEdit::textEdited, &value_, &ObservableValue::set);
    }
    show_value();
    connect(&value_, &ObservableValue::written, this, &ChoiceBox::show_value);
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString picked = itemData(index).toString();
        value_.set(picked);
        Q_EMIT chosen(picked);
    });
}

void ChoiceBox::show_value()
{
    const int index = typing_ == Typing::refused ? findData(value_.get()) : -1;
    const QString shown = index >= 0 ? itemText(index) : value_.get();
    // Unchanged text is left alone, so typing keeps its cursor.
    if (lineEdit()->text() != shown)
        lineEdit()->setText(shown);
}

void ChoiceBox::showPopup()
{
    // The open list takes the pointer, and while it is open the toolkit tells
    // the control nothing of where the pointer goes; to the control's
    // watchers, its hover hint among them, the pointer has left it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(this, &leave);
    // A choice's words may be wider than the box: the list shows them whole.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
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
