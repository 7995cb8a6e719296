/*
 * Styling helpers shared by the windows. They make fonts in families that are mapped to Liberation
 * Sans, set text and background colours through the palette, and centre a window on its screen.
 * They also give labels one of two white-text styles: a framed command or a borderless message.
 */
#include "look.h"

#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace look {

void installFontSubstitutions()
{
    // Applies process-wide to QFont, so one call covers every font the helpers below make.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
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
    // Needed so a child widget actually paints the palette's Window colour.
    w->setAutoFillBackground(true);
}

void centreOnScreen(QWidget *window)
{
    QWidget *parent = window->parentWidget();
    // A window with a parent follows its parent's screen. With no screen known, the window is left
    // where it is.
    QScreen *s = parent ? parent->screen() : window->screen();
    if (!s)
        return;
    const QRect frame = window->frameGeometry();
    // Example: an available area of 1920x1040 at the origin has centre (959, 519), so a 207x69
    // frame goes to (959-103, 519-34) = (856, 485).
    window->move(s->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void makeCommand(QLabel *label, const QFont &font)
{
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // No WA_TranslucentBackground here: on a child label it stops the style
    // sheet from drawing the border at all.
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent;"
                                        " border: 1px solid %1; }")
                             .arg(kCommandFrame.name()));
}

void makeMessage(QLabel *label, const QFont &font)
{
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; border: none; }"));
}

} // namespace look
