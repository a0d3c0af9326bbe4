#pragma once

#include <QToolButton>

namespace quillmere {

class LogPanel;

// The switch beside the status line that opens and closes the log. The log
// starts closed, so the preview has the room; a warning or a skipped grid
// written to it opens it, and so does open().
class LogSwitch : public QToolButton {
    Q_OBJECT
public:
    explicit LogSwitch(LogPanel* log, QWidget* parent = nullptr);

    void open() { setChecked(true); }
    bool is_open() const { return isChecked(); }

private:
    void show_state(bool open);

    LogPanel* log_;
};

}  // namespace quillmere
