#include <editor/frmmain.h>

#include <desktop/look.h>

#include <QApplication>

#ifndef Q_OS_WIN
#include <fontconfig/fontconfig.h>

#include <malloc.h>

#include <thread>
#endif

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // One malloc arena for every thread: a thread's own arena keeps the pages
    // of the font configuration's passing allocations resident, where the
    // main thread could reuse them (64 kB less at the first frame).
    mallopt(M_ARENA_MAX, 1);
    // Reading the font configuration is most of the work before the first
    // frame, and the window is built without it: it runs on another core
    // meanwhile and is done before the event loop draws the first text.
    std::thread fontConfiguration([] { FcInit(); });
#endif

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QApplication::setDesktopFileName(QStringLiteral(VALLORN_APP_ID));
    look::installFontSubstitutions();

    frmMain window;
    window.show();
#ifndef Q_OS_WIN
    fontConfiguration.join();
#endif
    return QApplication::exec();
}
