/*
 * Filters drag events before the window's widgets see them and turns a dropped folder into a write
 * to an observable value. Enter, move and drop events go through the same checks, so the pointer's
 * answer on the way matches what the drop does. The receiving value is looked up only at the drop.
 */
#include "ui/folder_drops.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "ui/observable_value.h"

namespace quillmere {

namespace {

bool is_drag_event(const QEvent* event)
{
    // DragLeave stays out because its event class is not a QDropEvent, which the cast in
    // eventFilter() relies on.
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
}

// Copy or link, never move: a file manager that is told a folder was moved
// may delete its original.
std::optional<Qt::DropAction> harmless_action(const QDropEvent* event)
{
    // Copy wins when both are offered. A source that offers only a move yields nothing, and
    // eventFilter() then refuses the drag.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action)
            return action;
    }
    return std::nullopt;
}

}  // namespace

QString dropped_folder(const QMimeData* mime)
{
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = QDir::cleanPath(urls.front().toLocalFile());
    return QFileInfo(path).isDir() ? path : QString();
}

FolderDrops::FolderDrops(QWidget* window, ObservableValue& fallback)
    : QObject(window), window_(window), fallback_(fallback)
{
}

void FolderDrops::add_entry(QLineEdit* entry, ObservableValue& value)
{
    entries_.emplace_back(entry, &value);
}

void FolderDrops::watch_window()
{
    // Widgets that take no drops pass a drag on to the window.
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
    // This takes in nested children too, but a widget created later gets no filter.
    for (QWidget* widget : window_->findChildren<QWidget*>())
        widget->installEventFilter(this);
}

bool FolderDrops::eventFilter(QObject* watched, QEvent* event)
{
    if (!is_drag_event(event))
        return false;
    auto* drag = static_cast<QDropEvent*>(event);
    if (!drag->mimeData()->hasUrls())
        return false;  // plain text: the widget's own business
    const QString folder = dropped_folder(drag->mimeData());
    const std::optional<Qt::DropAction> action = harmless_action(drag);
    if (folder.isEmpty() || !action) {
        drag->ignore();
        // Returning true keeps the event from the widget, so a line edit cannot insert the address
        // as text.
        return true;
    }
    // accept() keeps the action set here, while acceptProposedAction() would bring back the
    // source's proposal, which may be a move.
    drag->setDropAction(*action);
    drag->accept();
    if (event->type() == QEvent::Drop)
        target_of(watched).set(folder);
    return true;
}

ObservableValue& FolderDrops::target_of(const QObject* watched) const
{
    for (const auto& [entry, value] : entries_) {
        // A drop may land on a widget inside the entry, such as a button in the line edit, so
        // descendants count as the entry.
        if (watched == entry || entry->isAncestorOf(qobject_cast<const QWidget*>(watched)))
            return *value;
    }
    return fallback_;
}

}  // namespace quillmere
