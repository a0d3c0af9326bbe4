#pragma once

#include <QCheckBox>
#include <QString>

#include "engine/job/option_table.h"
#include "ui/qt_text.h"

namespace quillmere {

class ObservableValue;

// The values of a two-state option: a flag's, or those of a choice of two.
struct FlagStates {
    QString on = qt_text(kFlagOn);
    QString off = qt_text(kFlagOff);
};

// A check box bound to a two-state value: checked while the value reads
// `on`, and writing `on` or `off` when the user checks or clears it. A flag's
// states are "true" and "false"; a choice of two may use its own values. A
// restored value that is neither shows as cleared and stays as it is until then.
class FlagCheckBox : public QCheckBox {
    Q_OBJECT
public:
    FlagCheckBox(ObservableValue& value, const QString& text, FlagStates states = {}, QWidget* parent = nullptr);
};

}  // namespace quillmere
