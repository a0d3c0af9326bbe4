// quillmere: the desktop window.

#include <QApplication>

#include "engine/library/imaging.h"
#include "ui/app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The installed launcher's id, so that Wayland desktops match the window to its entry and icon.
    QGuiApplication::setDesktopFileName("example.ostravel.Quillmere");
    quillmere::init_imaging(argv[0]);
    quillmere::App app;
    app.show();
    const int status = application.exec();
    app.finish_running_job();
    return status;
}
