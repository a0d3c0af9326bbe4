#pragma once

#include <QComboBox>
#include <QStringList>
#include <span>

#include "engine/job/option_table.h"

namespace quillmere {

class ObservableValue;

// A drop-down list bound to a value. It shows whatever the value holds, also
// a restored value that is not among its choices.
//
// A list of fixed choices lets the user only pick one of them: its text
// cannot be typed into, and a click on it opens the list. A list of presets
// also takes any text typed into it as the value, unchecked (the job start
// reads it); there a click on the text places the cursor, and the arrow
// opens the list.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    enum class Typing { refused, taken };

    // Choices shown as the value holds them.
    ChoiceBox(ObservableValue& value, const QStringList& choices, QWidget* parent = nullptr);
    // Choices shown in their words; the value holds the picked choice's value.
    // A box that takes typing shows the value itself, also one picked.
    ChoiceBox(ObservableValue& value, std::span<const OptionChoice> choices, Typing typing = Typing::refused,
              QWidget* parent = nullptr);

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
    Typing typing_;
};

}  // namespace quillmere
