#pragma once

#include <windowfacts/windowfacts.h>

#include <QColor>
#include <QFont>
#include <QSize>

class QWidget;
class QLabel;
class QPixmap;
class QRect;
class QString;

// The shared look of the editor's windows: colours, fonts by pixel size, and
// the two kinds of label (framed commands and plain white captions).
namespace look {

inline const QColor kWhite(255, 255, 255);
inline const QColor kBrownRed(windowfacts::kDialogColour.red, windowfacts::kDialogColour.green,
                              windowfacts::kDialogColour.blue);
inline const QColor kCommandFrame(0, 0, 0);

inline QSize size(const windowfacts::Size &s)
{
    return {s.width, s.height};
}

// Text sizes in pixels: the layout's 8.25, 9 and 9.75 points at 96 dpi.
constexpr int kSmallTextPx = 11;
constexpr int kMediumTextPx = 12;
constexpr int kLargeTextPx = 13;

// "Arial" and "MS Sans Serif" both resolve to Liberation Sans; Windows has its own.
void installFontSubstitutions();

QFont arial(int pixelSize, bool bold);
QFont sansSerif(int pixelSize, bool bold);

void setTextColour(QWidget *w, const QColor &c);
void setBackground(QWidget *w, const QColor &c);

// Centre a window on its screen, not over the main window as QDialog would.
void centreOnScreen(QWidget *window);

// A window opened while the keyboard is in use in the window beneath it shows
// its focus marks at once; one opened by the mouse shows them after Tab.
void carryKeyboardUse(QWidget *window);

// White centred text in a flat one-pixel frame over a transparent background.
void makeCommand(QLabel *label, const QFont &font);
// White left-aligned text, no frame, transparent background.
void makeMessage(QLabel *label, const QFont &font);
// A picture from the resources for `window`'s screen: on a device pixel ratio
// above 1 the file's "@2x" twin (drawn at twice the size), when there is one.
QPixmap picture(const QWidget *window, const QString &path);
// The picture control Image1 of a small window: the picture at its own size at
// the top left of its box. Made before the labels, so that it stays beneath them.
QLabel *makePicture(QWidget *parent, const QRect &box, const QString &picture);

} // namespace look
