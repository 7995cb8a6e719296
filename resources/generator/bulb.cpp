/*
 * Draws a light-bulb picture by passing drawDialogPicture a width of 34, a height of 49, k, a
 * 34-by-36 rectangle over the glass, a translucent warm yellow and a lambda that paints with the
 * given QPainter. The lambda paints back to front: glass, filament, shine, then the screw base and
 * its contact, so later parts cover earlier ones.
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

QImage drawBulb(int k)
{
    const int w = 34, h = 49;
    return drawDialogPicture(w, h, k, QRectF(0, 0, w, 36), QColor(255, 220, 120, 150), [&](QPainter &p) {
        const QPointF c(17, 16);
        const double r = 12.5;
        QPainterPath glass;
        glass.moveTo(11.5, 33.5);
        glass.cubicTo(11.5, 28, 4.5, 24, 4.5, 16);
        // Sweeping -180 degrees from 180 traces the top half of the circle from (4.5,16) over the
        // crown to (29.5,16), exactly where the two side curves end and start.
        glass.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -180);
        glass.cubicTo(29.5, 24, 22.5, 28, 22.5, 33.5);
        glass.closeSubpath();
        QRadialGradient lit(c + QPointF(-2, -2), r * 1.4);
        lit.setColorAt(0.0, QColor(255, 255, 235));
        lit.setColorAt(0.6, QColor(255, 235, 130));
        lit.setColorAt(1.0, QColor(240, 185, 60));
        p.setPen(outlinePen(QColor(110, 75, 20), 1.1));
        p.setBrush(lit);
        p.drawPath(glass);

        // Filament on its two wires.
        p.setBrush(Qt::NoBrush);
        p.setPen(outlinePen(QColor(140, 100, 60), 0.8));
        p.drawLine(QPointF(14.5, 32), QPointF(14, 20));
        p.drawLine(QPointF(19.5, 32), QPointF(20, 20));
        QPainterPath coil;
        coil.moveTo(14, 20);
        // Six steps move x from 15 to 20 while y alternates between 17.5 and 20, so the zigzag
        // ends at (20,20) on top of the right wire.
        for (int i = 1; i <= 6; ++i)
            coil.lineTo(14 + i, (i % 2) ? 17.5 : 20);
        p.setPen(outlinePen(QColor(200, 90, 20), 1.0));
        p.drawPath(coil);

        // Shine.
        p.setPen(outlinePen(QColor(255, 255, 255, 210), 1.6));
        // Angles are in sixteenths of a degree, so this is a 60-degree arc from 110 to 170
        // degrees, on the upper left of the glass.
        p.drawArc(QRectF(8, 7, 14, 14), 110 * 16, 60 * 16);

        // Screw base.
        QLinearGradient metal(11, 0, 23, 0);
        metal.setColorAt(0.0, QColor(120, 120, 125));
        metal.setColorAt(0.4, QColor(225, 225, 230));
        metal.setColorAt(1.0, QColor(100, 100, 105));
        p.setPen(outlinePen(QColor(50, 50, 55), 1.0));
        p.setBrush(metal);
        p.drawRoundedRect(QRectF(11.5, 33, 11, 10.5), 1.5, 1.5);
        p.setPen(outlinePen(QColor(70, 70, 75), 0.9));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(11.5, 35.5 + i * 2.7), QPointF(22.5, 34.5 + i * 2.7));
        p.setPen(outlinePen(QColor(30, 30, 30), 1.0));
        p.setBrush(QColor(60, 55, 55));
        p.drawRoundedRect(QRectF(14, 43.5, 6, 3.5), 1.5, 1.5);
    });
}

} // namespace picturegen
