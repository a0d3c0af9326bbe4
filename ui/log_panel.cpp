/*
 * Appends job text to a plain text view and signals at most once per call when a line of that text
 * starts with a warning mark.
 */
#include "ui/log_panel.h"

#include <QScrollBar>
#include <QTextCursor>

namespace quillmere {

namespace {

constexpr int kPreferredLines = 14;

}  // namespace

LogPanel::LogPanel(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFont(QFont("Consolas", 10));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogPanel::append_at_end(const QString& text)
{
    // Inserting at the widget's own cursor could replace the user's selection. Unlike
    // appendPlainText(), insertText() starts no new paragraph.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (line.startsWith(u"⚠") || line.startsWith(u"✖")) {
            Q_EMIT warning_written();
            return;
        }
    }
}

QSize LogPanel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The document margin counts twice, for above and below the text.
    const int text_height =
        fontMetrics().lineSpacing() * kPreferredLines + 2 * static_cast<int>(document()->documentMargin());
    return {QPlainTextEdit::sizeHint().width(), text_height + margins.top() + margins.bottom()};
}

}  // namespace quillmere
