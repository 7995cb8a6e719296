/*
 * Draws the application icon at s pixels, and at k times that when k is above 1, as a dark red
 * rounded square with a gold "V" on it. The style picks the colours: Vga16 uses flat palette
 * colours with no antialiasing, Cube256 uses flat colours on the 6x6x6 cube, and Full uses
 * gradients. The shapes are painted in order: outlined square, then a lighter band at the top when
 * s is at least 22, then the outlined "V". The painter is scaled by k, so all geometry is in
 * s-pixel units and the 2x icon has the same shape as the 1x one.
 */
#include "icon.h"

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

QImage drawIcon(int s, IconStyle style, int k)
{
    QImage img(s * k, s * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(k, k);
    const bool vga = style == IconStyle::Vga16;
    // With antialiasing off, edge pixels are never blended, so every drawn pixel keeps one of the
    // four flat colours.
    p.setRenderHint(QPainter::Antialiasing, !vga);

    // The margin is zero below 32 pixels, so small icons use the whole image. At s=32 it is 2, at
    // s=48 it is 3.
    const double margin = s >= 32 ? s / 16.0 : 0.0;
    // The pen is centred on the outline, so insetting by half its width keeps the stroke inside
    // the margin. For s=64 the edge is 2.
    const double edge = vga ? 1.0 : std::max(1.0, s / 32.0);
    const QRectF square = QRectF(margin, margin, s - 2 * margin, s - 2 * margin)
                              .adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    const double radius = s * 0.2;

    QColor border, lid;
    QBrush body, gold;
    switch (style) {
    case IconStyle::Vga16:
        border = QColor(0, 0, 0);
        body = QColor(128, 0, 0);
        lid = QColor(255, 0, 0);
        gold = QColor(255, 255, 0);
        break;
    case IconStyle::Cube256:
        border = QColor(51, 0, 0);
        body = QColor(153, 0, 0);
        lid = QColor(204, 51, 51);
        gold = QColor(255, 204, 51);
        break;
    case IconStyle::Full: {
        border = QColor(55, 0, 0);
        // The gradient runs from the square's top to its bottom, so the body darkens downwards.
        QLinearGradient red(0, square.top(), 0, square.bottom());
        red.setColorAt(0.0, QColor(215, 50, 40));
        red.setColorAt(1.0, QColor(110, 10, 12));
        body = red;
        lid = QColor(255, 140, 120, 70);
        // This span matches the V's top and bottom rows (0.2 and 0.83 in unitV), so the gold runs
        // across the letter's full height.
        QLinearGradient metal(0, 0.2 * s, 0, 0.83 * s);
        metal.setColorAt(0.0, QColor(255, 240, 150));
        metal.setColorAt(1.0, QColor(240, 165, 35));
        gold = metal;
        break;
    }
    }

    p.setPen(vga ? QPen(border, 1.0) : outlinePen(border, edge));
    p.setBrush(body);
    p.drawRoundedRect(square, radius, radius);

    // A lighter band across the top, like light catching a lid.
    if (s >= 22) {
        // The band is inset by 1.5 edges on the top, left and right. Its bottom is pulled up by
        // 60% of the square's height, so it covers about the top 40%.
        const QRectF band = square.adjusted(edge * 1.5, edge * 1.5, -edge * 1.5, -square.height() * 0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(lid);
        p.drawRoundedRect(band, radius * 0.7, radius * 0.7);
    }

    // The "V", scaled to the square.
    const std::array<QPointF, 7> unitV{{{0.16, 0.2}, {0.39, 0.2}, {0.5, 0.55}, {0.61, 0.2}, {0.84, 0.2}, {0.585, 0.83}, {0.415, 0.83}}};
    QPolygonF v;
    for (const QPointF &u : unitV)
        v << QPointF(u.x() * s, u.y() * s);
    // These points are unitV times 16 rounded to whole pixels. For example, (0.39, 0.2) becomes
    // (6, 3) instead of (6.24, 3.2).
    if (s <= 16) {
        // Pixel-aligned so both arms come out the same width.
        v = QPolygonF({QPointF(2, 3), QPointF(6, 3), QPointF(8, 9), QPointF(10, 3), QPointF(14, 3), QPointF(10, 13), QPointF(6, 13)});
    }
    // Icons of 16 pixels and less get no outline. Larger ones get an outline width of max(1,
    // s/28), which is 2 at s=56.
    if (s <= 16)
        p.setPen(Qt::NoPen);
    else
        p.setPen(vga ? QPen(border, 1.0) : outlinePen(border, std::max(1.0, s / 28.0)));
    p.setBrush(gold);
    p.drawPolygon(v);
    p.end();
    // After this conversion, callers that read the pixels see straight colour values rather than
    // values premultiplied by alpha.
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace picturegen
