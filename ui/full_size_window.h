#pragma once

#include <QImage>
#include <QScrollArea>

namespace quillmere {

// A window of its own that shows a grid at full size, one image pixel to one
// screen pixel. It takes the picture's size but never more than the free area
// of its screen; scroll bars reach the rest of a larger picture. Escape
// closes it.
class FullSizeWindow : public QScrollArea {
    Q_OBJECT
public:
    // A top-level window that closes with `owner`.
    explicit FullSizeWindow(QWidget* owner);

    // Shows `image`, replacing the one shown before, and brings the window up.
    // The image is shared, not copied: a large upscaled grid is held once.
    void show_image(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage image_;
};

}  // namespace quillmere
