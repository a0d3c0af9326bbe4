#pragma once

#include <QScrollArea>

class QLabel;
class QPixmap;

namespace quillmere {

// The picture inside the preview panel. It is shown at the size it is given,
// from its top left corner; when it is larger than the panel, the wheel and
// the scroll bars reach the rest. A double-click asks for it at full size.
class PreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void show_picture(const QPixmap& picture);
    QLabel* picture_label() const { return picture_; }

Q_SIGNALS:
    void double_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* picture_;
};

}  // namespace quillmere
