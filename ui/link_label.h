#pragma once

#include <QLabel>

namespace quillmere {

// A footer link: blue underlined text with a pointing hand that calls back on a left click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace quillmere
