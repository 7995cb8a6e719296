#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <windowfacts/windowfacts.h>

// The bare window with a single line of text: what drawing any text costs,
// before the editor adds anything of its own.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vallorn Text Window Version 1.00 - vallorn.example.org"));
    window.setFixedSize(windowfacts::kMainSize.width, windowfacts::kMainSize.height);
    auto *label = new QLabel(QString::fromLatin1(windowfacts::kModifyGameText), &window);
    const windowfacts::Box &box = windowfacts::kModifyGameBox;
    label->setGeometry(box.left, box.top, box.width, box.height);
    window.show();
    return QApplication::exec();
}
