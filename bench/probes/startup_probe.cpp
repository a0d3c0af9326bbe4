// Starts the window as the program does and prints the wall-clock time (ns
// since the epoch) at which it is first shown on screen, then quits. The
// caller takes the time before starting it, so the difference includes
// loading the program and its libraries.

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QWindow>

#include "engine/library/imaging.h"
#include "ui/app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    quillmere::init_imaging(argv[0]);
    quillmere::App app;
    app.show();
    while (!app.windowHandle() || !app.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto shown = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(shown).count()));
    return 0;
}
