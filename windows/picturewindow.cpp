#include "picturewindow.h"

#include "look.h"

#include <QLabel>
#include <QPixmap>

PictureWindow::PictureWindow(const QString &caption, const QSize &clientSize,
                             const QColor &background, const QRect &pictureBox,
                             const QString &picture)
    // A plain top-level window, not a tool window: X11 marks every tool window
    // transient for the program, and window managers then keep it above the
    // editor and minimise it with it. These windows stand on their own.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(clientSize);
    look::setBackground(this, background);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(pictureBox);
    image1->setScaledContents(true);
    image1->setPixmap(look::picture(this, picture));
}

void PictureWindow::showOrRaise()
{
    // Closing only hides the window, so this never makes a second one.
    show();
    raise();
    activateWindow();
}
