/*
 * Passes each request straight to Qt's standard boxes, choosers and desktop services, keeping no
 * state between calls; the boxes and choosers block until the user answers.
 */
#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace quillmere {

void Dialogs::show_error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text);
}

void Dialogs::show_info(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

QString Dialogs::choose_folder(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString Dialogs::choose_file_to_save(QWidget* parent, const QString& title, const QString& start,
                                     const QString& suffix)
{
    // The suffix "png" gives the filter "PNG files (*.png)".
    QFileDialog chooser(parent, title, start, QString("%1 files (*.%2)").arg(suffix.toUpper(), suffix));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(suffix);
    // value(0) gives empty text if the list is empty, where indexing would be out of range.
    return chooser.exec() == QDialog::Accepted ? chooser.selectedFiles().value(0) : QString();
}

bool Dialogs::open_folder(const QString& path)
{
    // fromLocalFile() takes the path literally, so a "#" in a folder name does not start a
    // fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void open_url(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}

}  // namespace quillmere
