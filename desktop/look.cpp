/*
 * Gives the editor's windows their shared look through palettes, frames and fonts set on each
 * widget, not through style sheets. Fonts are asked for by family name and pixel size, so the
 * substitutions installed here decide which face each one resolves to. The dialogs call the label
 * and picture makers while building their children, and call centreOnScreen and carryKeyboardUse
 * from their show events each time a window opens.
 */
#include <desktop/look.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace look {

void installFontSubstitutions()
{
#ifdef Q_OS_WIN
    // Windows has both; where its bitmap "MS Sans Serif" is not offered, the
    // TrueType face drawn to the same metrics stands in.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"));
#else
    // Away from Windows both family names map to the same face, so arial and sansSerif differ only
    // in the name they ask for.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
#endif
}

static QFont font(const QString &family, int pixelSize, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont arial(int pixelSize, bool bold)
{
    return font(QStringLiteral("Arial"), pixelSize, bold);
}

QFont sansSerif(int pixelSize, bool bold)
{
    return font(QStringLiteral("MS Sans Serif"), pixelSize, bold);
}

void setTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void centreOnScreen(QWidget *window)
{
    QWidget *parent = window->parentWidget();
    // A window with a parent takes the parent's screen, so it opens on the screen of the window
    // that owns it.
    QScreen *s = parent ? parent->screen() : window->screen();
    if (!s)
        return;
    const QRect frame = window->frameGeometry();
    // For example, a 300 by 120 frame on an available area of 1920 by 1040 at the origin is moved
    // to (809, 459), because QRect::center rounds down to (959, 519).
    window->move(s->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void carryKeyboardUse(QWidget *window)
{
    const QWidget *opener = QApplication::activeWindow();
    // This is set to false as well, so a kept dialog that is reopened with the mouse loses the
    // keyboard marks from an earlier opening.
    window->setAttribute(Qt::WA_KeyboardFocusChange,
                         opener && opener != window && opener->testAttribute(Qt::WA_KeyboardFocusChange));
}

void makeCommand(QLabel *label, const QFont &font)
{
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // A palette and a frame rather than a style sheet, which costs every label
    // a style of its own. A one-pixel shaded panel with both shades black is
    // the black border; the text keeps WindowText.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kWhite);
    p.setColor(QPalette::Light, kCommandFrame);
    p.setColor(QPalette::Dark, kCommandFrame);
    label->setPalette(p);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
}

void makeMessage(QLabel *label, const QFont &font)
{
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(label, kWhite);
}

QPixmap picture(const QWidget *window, const QString &path)
{
    if (window->devicePixelRatioF() > 1) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        QPixmap twice(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2);
            return twice;
        }
    }
    return QPixmap(path);
}

QLabel *makePicture(QWidget *parent, const QRect &box, const QString &path)
{
    auto *image = new QLabel(parent);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(box);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(picture(parent, path));
    return image;
}

} // namespace look
