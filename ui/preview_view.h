#pragma once

#include <QImage>
#include <QScrollArea>

class QLabel;

namespace quillmere {

// The picture inside the preview panel, drawn from its top left corner and
// fitted anew whenever the panel changes size: whole inside the panel, as it
// starts, or to the panel's width (the scroll bars and the wheel reach the
// rest of a tall grid, and the vertical bar never hides its right edge). A double-click
// asks for it at full size. With the focus, Left, Right, Home and End ask
// for another grid of the batch.
class PreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    // Shows `grid`, fitted as the view fits pictures now.
    void show_grid(const QImage& grid);
    // Shows nothing.
    void clear();
    // Fits the picture whole inside the panel, or else to its width.
    void set_whole(bool whole);
    bool whole() const { return whole_; }

    QLabel* picture_label() const { return picture_; }

Q_SIGNALS:
    void double_clicked();
    // Qt::Key_Left, Qt::Key_Right, Qt::Key_Home or Qt::Key_End, pressed alone.
    void paging_key(int key);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fit();

    QLabel* picture_;
    QImage grid_;
    bool whole_ = true;
};

}  // namespace quillmere
