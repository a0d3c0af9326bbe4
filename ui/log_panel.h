#pragma once

#include <QPlainTextEdit>

namespace quillmere {

// The job log: read-only for the user, written only at its end by the
// program. It asks for 14 lines of height but makes do with less, so a small
// window shrinks the log instead of pushing the footer over it.
class LogPanel : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogPanel(QWidget* parent = nullptr);

    // Appends `text` unchanged (the caller supplies any line end) and scrolls
    // so that the end is in view.
    void append_at_end(const QString& text);

    QSize sizeHint() const override;

Q_SIGNALS:
    // Text was appended with a line that begins with "⚠" (a warning) or
    // "✖" (a grid left out).
    void warning_written();
};

}  // namespace quillmere
