#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QLineEdit;
class QMimeData;
class QWidget;

namespace quillmere {

class ObservableValue;

// The one local folder that `mime` carries, as a clean path without a
// trailing separator; empty for anything else (a file, several items, a web
// address, no addresses at all).
QString dropped_folder(const QMimeData* mime);

// Folder drops on a window. A local folder dropped on one of the entries
// added here fills that entry's value; dropped anywhere else in the window it
// fills the fallback value. The value is written as if the folder had been
// typed, so whatever watches it reacts as it does to typing. A drag carrying
// anything else with addresses is refused while it moves over the window, so
// the pointer shows that it cannot be dropped; drags of plain text keep each
// widget's own handling.
class FolderDrops : public QObject {
    Q_OBJECT
public:
    FolderDrops(QWidget* window, ObservableValue& fallback);

    void add_entry(QLineEdit* entry, ObservableValue& value);

    // Takes over folder drags on the window and on every widget in it now, so
    // call it once the window is built. The window accepts drops from then on.
    void watch_window();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ObservableValue& target_of(const QObject* watched) const;

    QWidget* window_;
    ObservableValue& fallback_;
    std::vector<std::pair<QLineEdit*, ObservableValue*>> entries_;
};

}  // namespace quillmere
