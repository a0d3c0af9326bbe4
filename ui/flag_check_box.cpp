#include "ui/flag_check_box.h"

#include "engine/job/option_table.h"
#include "ui/observable_value.h"
#include "ui/qt_text.h"

namespace quillmere {

FlagCheckBox::FlagCheckBox(ObservableValue& value, const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    const auto show = [this, &value] { setChecked(value.get().trimmed() == qt_text(kFlagOn)); };
    show();
    connect(&value, &ObservableValue::written, this, show);
    // clicked comes from the user only, never from setChecked().
    connect(this, &QCheckBox::clicked, &value,
            [&value](bool checked) { value.set(qt_text(checked ? kFlagOn : kFlagOff)); });
}

}  // namespace quillmere
