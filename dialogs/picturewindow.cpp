#include <dialogs/picturewindow.h>

#include <desktop/desktop.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QLabel>
#include <QPixmap>

PictureWindow::PictureWindow(const QString &name, const QString &caption,
                             const QSize &clientSize, const QColor &background,
                             const QRect &pictureBox, const QString &picture)
    // A plain top-level window, not a tool window: X11 marks every tool window
    // transient for the program, and window managers then keep it above the
    // editor and minimise it with it. These windows stand on their own; the
    // desktop seam gives them the small frame and keeps them out of the taskbar.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(clientSize);
    look::setBackground(this, background);
    desktop::keepFrame(this, desktop::Frame::Picture);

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

PictureWindow *PictureWindow::secretArea()
{
    return new PictureWindow(QStringLiteral("Form6"),
                             tr(windowfacts::kSecretAreaCaption),
                             look::size(windowfacts::kSecretAreaSize), look::kBrownRed, QRect(8, 8, 389, 481),
                             QStringLiteral(":/pictures/form6_photo.jpg"));
}

// One pixel wider and one shorter than the window: the photo's right column is
// cut off and a white row shows beneath it, as it always has.
PictureWindow *PictureWindow::wobblyGnat()
{
    return new PictureWindow(QStringLiteral("Form7"), tr(windowfacts::kWobblyGnatCaption),
                             look::size(windowfacts::kWobblyGnatSize), look::kWhite, QRect(0, 0, 174, 419),
                             QStringLiteral(":/pictures/form7_photo.jpg"));
}
