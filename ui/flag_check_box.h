#pragma once

#include <QCheckBox>

namespace quillmere {

class ObservableValue;

// A check box bound to a flag's value: checked while the value reads "true",
// and writing "true" or "false" when the user checks or clears it. A restored
// value that is neither shows as cleared and stays as it is until then.
class FlagCheckBox : public QCheckBox {
    Q_OBJECT
public:
    FlagCheckBox(ObservableValue& value, const QString& text, QWidget* parent = nullptr);
};

}  // namespace quillmere
