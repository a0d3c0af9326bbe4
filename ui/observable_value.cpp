#include "ui/observable_value.h"

#include <QLineEdit>

namespace quillmere {

ObservableValue::ObservableValue(QString initial, QObject* parent) : QObject(parent), text_(std::move(initial)) {}

void ObservableValue::set(const QString& text)
{
    text_ = text;
    Q_EMIT written();
}

void ObservableValue::bind(QLineEdit* edit)
{
    edit->setText(text_);
    // textEdited fires for user edits only, once per piece inserted or deleted.
    connect(edit, &QLineEdit::textEdited, this, &ObservableValue::set);
    connect(this, &ObservableValue::written, edit, [this, edit] {
        if (edit->text() != text_)
            edit->setText(text_);
    });
}

}  // namespace quillmere
