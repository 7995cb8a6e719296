#include <QApplication>
#include <QLabel>
#include <QWidget>

// The bare window with a single line of text: what drawing any text costs,
// before the editor adds anything of its own.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vallorn Text Window Version 1.00 - vallorn.example.org"));
    window.setFixedSize(591, 454);
    auto *label = new QLabel(QStringLiteral("Modify Game Options"), &window);
    label->setGeometry(16, 152, 169, 19);
    window.show();
    return QApplication::exec();
}
