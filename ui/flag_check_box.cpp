/*
 * Binds a check box to a text value both ways; a click writes the value, whose notification then
 * sets the box again.
 */
#include "ui/flag_check_box.h"

#include "ui/observable_value.h"

namespace quillmere {

FlagCheckBox::FlagCheckBox(ObservableValue& value, const QString& text, FlagStates states, QWidget* parent)
    : QCheckBox(text, parent)
{
    // Only the compared copy is trimmed: with "true" as the on state, " true " shows as checked
    // and keeps its spaces.
    const auto show = [this, &value, on = states.on] { setChecked(value.get().trimmed() == on); };
    show();
    connect(&value, &ObservableValue::written, this, show);
    // clicked comes from the user only, never from setChecked().
    connect(this, &QCheckBox::clicked, &value,
            [&value, states](bool checked) { value.set(checked ? states.on : states.off); });
}

}  // namespace quillmere
