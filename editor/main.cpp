#include "frmmain.h"

#include <look.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VallornEditor"));
    QApplication::setDesktopFileName(QStringLiteral("vallorn-scheme-editor"));
    look::installFontSubstitutions();

    frmMain window;
    window.show();
    return QApplication::exec();
}
