#pragma once

#include <QComboBox>
#include <QStringList>
#include <span>

#include "engine/job/option_table.h"

namespace quillmere {

class ObservableValue;

// A read-only drop-down list bound to a value. It shows whatever the value
// holds, also a restored value that is not among its choices, yet the user
// can only pick one of the choices: the text cannot be typed into.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    // Choices shown as the value holds them.
    ChoiceBox(ObservableValue& value, const QStringList& choices, QWidget* parent = nullptr);
    // Choices shown in their words; the value holds the picked choice's value.
    ChoiceBox(ObservableValue& value, std::span<const OptionChoice> choices, QWidget* parent = nullptr);

    void showPopup() override;

Q_SIGNALS:
    // The user picked a choice; the value has been written already.
    void chosen(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the value: the words of the choice it holds, else the value itself.
    void show_value();

    ObservableValue& value_;
};

}  // namespace quillmere
