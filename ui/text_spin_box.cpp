#include "ui/text_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>

#include "engine/options/number_reading.h"
#include "ui/observable_value.h"

namespace quillmere {

TextSpinBox::TextSpinBox(ObservableValue& value, NumberRange range, QWidget* parent)
    : QAbstractSpinBox(parent), value_(value), range_(range)
{
    value_.bind(lineEdit());
}

void TextSpinBox::stepBy(int steps)
{
    // Text that is no number steps from the bottom of the range.
    const std::optional<int> current = read_whole_number(value_.get().toStdString());
    const long long next = current ? static_cast<long long>(*current) + steps : range_.least;
    value_.set(QString::number(std::clamp<long long>(next, range_.least, range_.most)));
    Q_EMIT stepped();
}

QValidator::State TextSpinBox::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TextSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void TextSpinBox::keyPressEvent(QKeyEvent* event)
{
    // The toolkit makes a Page key ten steps.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        stepBy(event->key() == Qt::Key_PageUp ? 1 : -1);
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TextSpinBox::wheelEvent(QWheelEvent* event)
{
    // The toolkit makes each notch ten steps while Ctrl is held; here the
    // wheel steps the same with or without it.
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                      event->buttons(), event->modifiers() & ~Qt::ControlModifier, event->phase(), event->inverted(),
                      event->source(), event->pointingDevice());
    QAbstractSpinBox::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

}  // namespace quillmere
