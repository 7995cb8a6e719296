#include <editor/frmmain.h>

#include <windows/look.h>

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char *argv[])
{
    // Reading the font configuration is most of the work before the first
    // frame, and the window is built without it: it runs on another core
    // meanwhile and is done before the event loop draws the first text.
    std::thread fontConfiguration([] { FcInit(); });

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QApplication::setDesktopFileName(QStringLiteral("org.example.vallorn.scheme_editor"));
    look::installFontSubstitutions();
    // The window's sans serif is the application's too. Focusable labels lay
    // out an empty document in the application font when they are polished:
    // in the desktop's default family that alone loads a second font file at
    // start (about 0.9 MB), in ours it is the one already open.
    QFont font = QApplication::font();
    font.setFamily(look::sansSerif(look::kPx8_25, false).family());
    QApplication::setFont(font);

    frmMain window;
    window.show();
    fontConfiguration.join();
    return QApplication::exec();
}
