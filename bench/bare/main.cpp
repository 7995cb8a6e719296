#include <QApplication>
#include <QWidget>

#include <windowfacts/windowfacts.h>

// The yardstick for the editor's start-up: what any Qt Widgets window of the
// same size costs before the editor adds a single control.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vallorn Bare Window Version 1.00 - vallorn.example.org"));
    window.setFixedSize(windowfacts::kMainSize.width, windowfacts::kMainSize.height);
    window.show();
    return QApplication::exec();
}
