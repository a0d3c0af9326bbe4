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

    QWidget* const widget;
    const QString text;
    const int delay;
    QPointer<QLabel> tipwindow;  // the pop-up while it is shown

    void _enter();
    void _leave();
    void _schedule();
    void _unschedule();
    void _show();
    void _hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer _id;
};

}  // namespace quillmere
