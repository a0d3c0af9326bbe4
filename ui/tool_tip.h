#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;

namespace quillmere {

// A hover hint for one control: a small pop-up that shows once the pointer
// has rested on the control for `delay` ms, just below and right of the
// insertion cursor, and goes as soon as the pointer leaves. Nothing else
// removes it: clicks, typing and enabling or disabling the control leave it.
// It works on disabled controls too. A QObject only so that it can watch the
// control's enter and leave events.
class ToolTip : public QObject {
    Q_OBJECT
public:
    ToolTip(QWidget* widget, QString text = {}, int delay = 700);
    ~ToolTip() override;

    const QString& text() const { return text_; }
    int delay() const { return delay_; }
    // The pop-up while it is shown, else null.
    QLabel* popup() const { return popup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_enter();
    void on_leave();
    // Starts the delay afresh.
    void schedule();
    void unschedule();
    void show_popup();
    void hide_popup();

    QWidget* const widget_;
    const QString text_;
    const int delay_;
    QPointer<QLabel> popup_;
    QTimer delay_timer_;
};

}  // namespace quillmere
