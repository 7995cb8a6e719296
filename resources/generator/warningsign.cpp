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

// The failure report's picture: a warning sign, the same size as the bulb so
// that the two reports share a layout, but red and yellow where the bulb glows.
QImage drawWarningSign(int k)
{
    const int w = 34, h = 49;
    return drawDialogPicture(w, h, k, QRectF(0, 4, w, 40), QColor(235, 120, 60, 140), [&](QPainter &p) {
        // Post, behind the sign.
        QLinearGradient metal(15, 0, 19, 0);
        metal.setColorAt(0.0, QColor(110, 110, 115));
        metal.setColorAt(0.5, QColor(215, 215, 220));
        metal.setColorAt(1.0, QColor(95, 95, 100));
        p.setPen(outlinePen(QColor(45, 45, 50), 0.8));
        p.setBrush(metal);
        p.drawRect(QRectF(15, 28, 4, 18));
        p.setBrush(QColor(70, 55, 45));
        p.drawRoundedRect(QRectF(11.5, 45, 11, 3), 1, 1);

        // Red-rimmed triangle with rounded corners, yellow inside.
        const QPolygonF outer({QPointF(17, 3), QPointF(32.5, 31), QPointF(1.5, 31)});
        QPainterPath rim;
        rim.addPolygon(outer);
        rim.closeSubpath();
        p.setPen(QPen(QColor(150, 20, 15), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(205, 35, 25));
        p.drawPath(rim);
        const QPolygonF inner({QPointF(17, 9.5), QPointF(27.5, 28), QPointF(6.5, 28)});
        QLinearGradient face(0, 9, 0, 28);
        face.setColorAt(0.0, QColor(255, 240, 120));
        face.setColorAt(1.0, QColor(250, 200, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawPolygon(inner);

        // The exclamation mark.
        p.setBrush(QColor(25, 20, 15));
        QPainterPath bar;
        bar.moveTo(15.6, 13.5);
        bar.lineTo(18.4, 13.5);
        bar.lineTo(17.6, 22);
        bar.lineTo(16.4, 22);
        bar.closeSubpath();
        p.drawPath(bar);
        p.drawEllipse(QPointF(17, 24.8), 1.5, 1.5);

        // Shine along the upper left edge.
        p.setPen(outlinePen(QColor(255, 255, 255, 150), 1.0));
        p.drawLine(QPointF(15.5, 6.5), QPointF(5, 25.5));
    });
}

} // namespace picturegen
