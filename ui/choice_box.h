#pragma once

#include <QComboBox>
#include <QStringList>

namespace quillmere {

class ObservableValue;

// A read-only drop-down list bound to a value. It shows whatever the value
// holds, also a restored value that is not among its choices, yet the user
// can only pick one of the choices: the text cannot be typed into.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    ChoiceBox(ObservableValue& value, const QStringList& choices, QWidget* parent = nullptr);

    void showPopup() override;

Q_SIGNALS:
    // The user picked a choice; the value has been written already.
    void chosen(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ObservableValue& value_;
};

}  // namespace quillmere
