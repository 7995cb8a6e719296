#include "form7.h"

#include "look.h"

#include <QLabel>
#include <QPixmap>

Form7::Form7()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Quen - Quite a wobbly gnat."));
    setFixedSize(173, 420);
    look::setBackground(this, look::kWhite);

    // One pixel wider and one shorter than the window: the photo's right
    // column is cut off and a white row shows beneath it, as it always has.
    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(0, 0, 174, 419);
    image1->setScaledContents(true);
    image1->setPixmap(QPixmap(QStringLiteral(":/pictures/form7_photo.jpg")));
}

void Form7::showOrRaise()
{
    // Closing only hides the window, so this never makes a second one.
    show();
    raise();
    activateWindow();
}
