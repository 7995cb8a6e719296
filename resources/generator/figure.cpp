/*
 * Draws a 68-by-68 picture through drawDialogPicture: a desk, a monitor showing a list of lines
 * with one highlighted, and a worm from drawWorm leaning toward the screen. The worm comes last
 * because the lambda translates and rotates the painter for it.
 */
#include "pictures.h"

#include "cartoon.h"
#include "paint.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace picturegen {

QImage drawFigureAtComputer(int k)
{
    const int s = 68;
    return drawDialogPicture(s, s, k, QRectF(0, 0, s, s), QColor(170, 100, 90), [&](QPainter &p) {
        // Desk.
        p.setPen(outlinePen(QColor(60, 30, 20), 1.0));
        p.setBrush(QColor(175, 120, 75));
        // The desk reaches one unit past the left and right sides and below the bottom edge.
        p.drawRect(QRectF(-1, 55.5, s + 2, 14));

        // Monitor.
        const QColor line(40, 30, 30);
        p.setPen(outlinePen(line, 1.0));
        p.setBrush(QColor(205, 200, 190));
        p.drawPolygon(QPolygonF({QPointF(43, 46), QPointF(51, 46), QPointF(53, 53), QPointF(41, 53)}));
        p.drawRoundedRect(QRectF(37.5, 52.5, 19, 3.5), 1, 1);
        p.drawRoundedRect(QRectF(28.5, 14.5, 37, 32), 3, 3);
        QLinearGradient screen(0, 18, 0, 43);
        screen.setColorAt(0.0, QColor(60, 120, 200));
        screen.setColorAt(1.0, QColor(25, 55, 125));
        p.setBrush(screen);
        p.drawRect(QRectF(31.5, 17.5, 31, 25));
        // Something scheme-like on the screen: a list of lines, one highlighted.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            const double y = 20 + i * 4.4;
            p.setBrush(i == 2 ? QColor(255, 220, 90) : QColor(220, 235, 255));
            // Widths are 8 + (i*7 % 12), giving 8, 15, 10, 17 and 12 for the five lines.
            p.drawRect(QRectF(34, y, 8 + ((i * 7) % 12), 1.6));
        }
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawPolygon(QPolygonF({QPointF(32, 18), QPointF(46, 18), QPointF(32, 30)}));

        // The worm, leaning in to read.
        WormStyle style;
        // At scale 0.34 the 145-unit worm stands about 49 units tall from (15,62), tilted 6
        // degrees, so a thinner outline of 1 suits it.
        style.outline = 1.0;
        p.translate(15, 62);
        p.rotate(6);
        drawWorm(p, QPointF(0, 0), 0.34, style);
    });
}

} // namespace picturegen
