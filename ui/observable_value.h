#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace quillmere {

// A control's value as text. Every write notifies, also when the text is
// unchanged and also when the program writes, so watchers see each edit.
class ObservableValue : public QObject {
    Q_OBJECT
public:
    explicit ObservableValue(QString initial = {}, QObject* parent = nullptr);

    const QString& get() const { return text_; }
    void set(const QString& text);

    // Shows the value in `edit` and writes each user edit back to it.
    void bind(QLineEdit* edit);

Q_SIGNALS:
    void written();

private:
    QString text_;
};

}  // namespace quillmere
