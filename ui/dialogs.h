#pragma once

#include <QString>

class QWidget;

namespace quillmere {

// Modal boxes, the folder chooser and the desktop's file manager, behind one
// seam so that tests can see what would have been shown and answer for the user.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text);
    virtual void show_info(QWidget* parent, const QString& title, const QString& text);
    // The chosen folder, or empty text when the user cancels. The chooser
    // opens at `start` when that is a folder.
    virtual QString choose_folder(QWidget* parent, const QString& title, const QString& start);
    // The name of a file to write, or empty text when the user cancels. The
    // chooser opens at `start` (a file or a folder), lists the files of
    // `suffix`, such as "png", and adds it to a name typed without one.
    virtual QString choose_file_to_save(QWidget* parent, const QString& title, const QString& start,
                                        const QString& suffix);
    // Shows the local folder `path` in the desktop's file manager; false when
    // none answered.
    virtual bool open_folder(const QString& path);
};

// Opens `url` in the desktop's browser; any failure is ignored.
void open_url(const QString& url);

}  // namespace quillmere
