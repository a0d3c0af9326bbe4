#pragma once

#include <QAbstractSpinBox>

#include "engine/job/option_table.h"

namespace quillmere {

class ObservableValue;

// A spin box that accepts any typed text, so that a bad value reaches the
// job start and is reported there instead of being silently corrected. Every
// way of stepping (arrows, arrow keys, the wheel, Page Up/Down, Ctrl+wheel)
// moves a number by 1 a step and stops at the range.
class TextSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    TextSpinBox(ObservableValue& value, NumberRange range, QWidget* parent = nullptr);

    // Where the steps stop.
    NumberRange range() const { return range_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

Q_SIGNALS:
    // An arrow step; typing does not emit it.
    void stepped();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ObservableValue& value_;
    NumberRange range_;
};

}  // namespace quillmere
