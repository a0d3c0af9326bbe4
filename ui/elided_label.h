#pragma once

#include <QLabel>

namespace quillmere {

// A one-line label that never widens its row: text longer than the room it
// has is cut at the right with "…", and the whole text shows on hover.
// text() is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The text as drawn now.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillmere
