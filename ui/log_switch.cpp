/*
 * Ties the log's visibility to the button's checked state, so clicks and warnings both arrive at
 * show_state() through toggled().
 */
#include "ui/log_switch.h"

#include "ui/log_panel.h"

namespace quillmere {

LogSwitch::LogSwitch(LogPanel* log, QWidget* parent) : QToolButton(parent), log_(log)
{
    setCheckable(true);
    setToolTip("Shows the job's log; it opens by itself on a warning or a failure.");
    connect(this, &QToolButton::toggled, this, &LogSwitch::show_state);
    connect(log_, &LogPanel::warning_written, this, &LogSwitch::open);
    // toggled() fires only on a change, so the initial closed state is applied directly.
    show_state(false);
}

void LogSwitch::show_state(bool open)
{
    setText(open ? "▾ Log" : "▸ Log");
    log_->setVisible(open);
}

}  // namespace quillmere
