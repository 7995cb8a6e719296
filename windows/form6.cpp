#include "form6.h"

#include "look.h"

#include <QLabel>
#include <QPixmap>

Form6::Form6()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Wayhey! You've found Mr Dandles Sick Secret Area!"));
    setFixedSize(406, 495);
    look::setBackground(this, look::kBrownRed);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(8, 8, 389, 481);
    image1->setScaledContents(true);
    image1->setPixmap(QPixmap(QStringLiteral(":/pictures/form6_photo.jpg")));
}

void Form6::showOrRaise()
{
    // Closing only hides the window, so this never makes a second one.
    show();
    raise();
    activateWindow();
}
