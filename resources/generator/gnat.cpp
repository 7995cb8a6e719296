/*
 * Paints a 710-by-1563 greyscale picture of a gnat clinging to a grass stalk, driven only by fixed
 * seeds. A background of gradient, soft blobs and grass blades is painted first and blurred with
 * boxBlur; the painter is ended before the blur and begun again on the new image, so only that
 * layer goes soft. Stalk, leaf, seed head and gnat are then drawn sharp on top, grain is added,
 * and the result is converted to 8-bit grey tagged at 300 dots per inch. stalkX and stalkWidth are
 * shared, so the stalk, leaf root and leg tips follow one curve.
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

namespace {

constexpr int kGnatW = 710;
constexpr int kGnatH = 1563;

// The centre line sways up to 58 px right of x=320: 320 at the bottom (y=1563), a peak of 378 near
// y=774, and about 354 at y=300.
double stalkX(double y)
{
    return 320.0 + 58.0 * std::sin((kGnatH - y) / 1263.0 * kPi * 0.8);
}

double stalkWidth(double y)
{
    // Half-width is 6 at y 300 and above, rising linearly to 16 at y 1563.
    return 6.0 + 10.0 * std::clamp((y - 300.0) / 1263.0, 0.0, 1.0);
}

} // namespace

QImage drawGnatPhoto()
{
    const int w = kGnatW, h = kGnatH;
    QImage img = canvas(w, h, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0.0, QColor(225, 225, 225));
    back.setColorAt(0.6, QColor(170, 170, 170));
    back.setColorAt(1.0, QColor(105, 105, 105));
    p.fillRect(QRectF(0, 0, w, h), back);

    // Out-of-focus blobs of light and leaves behind the subject.
    Rng rng(7007);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 30; ++i) {
        // Centres range 40 px past every edge so blobs are cut off at the borders; alpha falls to
        // 0 at each rim so they blend softly.
        const QPointF c(rng.range(-40, w + 40), rng.range(-40, h + 40));
        const double r = rng.range(35, 140);
        const int v = 60 + rng.below(190);
        QRadialGradient blob(c, r);
        blob.setColorAt(0.0, QColor(v, v, v, 110));
        blob.setColorAt(0.75, QColor(v, v, v, 80));
        blob.setColorAt(1.0, QColor(v, v, v, 0));
        p.setBrush(blob);
        p.drawEllipse(c, r, r);
    }
    // Soft blades of grass far behind.
    for (int i = 0; i < 9; ++i) {
        const double x0 = rng.range(0, w);
        QPainterPath blade;
        blade.moveTo(x0, h + 10);
        blade.quadTo(x0 + rng.range(-80, 80), h * 0.6, x0 + rng.range(-160, 160), rng.range(h * 0.3, h * 0.7));
        const int v = 90 + rng.below(60);
        p.setPen(QPen(QColor(v, v, v, 120), rng.range(14, 30), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(blade);
    }
    p.end();
    img = boxBlur(img, 10, 3);

    p.begin(&img);
    // begin resets the painter's render hints, so antialiasing has to be turned on again.
    p.setRenderHint(QPainter::Antialiasing);

    // The stalk, thick at the bottom and tapering, lit from the left.
    {
        QPolygonF stalk, shine;
        // The right edge is walked down from y 296 to 10 px below the image in 4 px steps, then
        // the left edge back up, making one closed outline.
        for (double y = 296; y <= h + 10; y += 4)
            stalk << QPointF(stalkX(y) + stalkWidth(y), y);
        for (double y = h + 10; y >= 296; y -= 4)
            stalk << QPointF(stalkX(y) - stalkWidth(y), y);
        // The shine band lies between 0.15 and 0.7 of the half-width left of the centre line, on
        // the lit side.
        for (double y = 300; y <= h + 10; y += 4)
            shine << QPointF(stalkX(y) - stalkWidth(y) * 0.15, y);
        for (double y = h + 10; y >= 300; y -= 4)
            shine << QPointF(stalkX(y) - stalkWidth(y) * 0.7, y);
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.setBrush(QColor(62, 62, 62));
        p.drawPolygon(stalk);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 160, 160, 170));
        p.drawPolygon(shine);
    }
    // A leaf curling away from the stalk.
    {
        const double y0 = 1250;
        const QPointF root(stalkX(y0), y0);
        QPainterPath leaf;
        leaf.moveTo(root);
        leaf.cubicTo(root + QPointF(-20, -150), root + QPointF(-140, -260), root + QPointF(-260, -250));
        leaf.cubicTo(root + QPointF(-190, -170), root + QPointF(-70, -40), root + QPointF(6, -40));
        leaf.closeSubpath();
        QLinearGradient shade(root, root + QPointF(-250, -250));
        shade.setColorAt(0.0, QColor(70, 70, 70));
        shade.setColorAt(1.0, QColor(130, 130, 130));
        p.setBrush(shade);
        p.setPen(QPen(QColor(40, 40, 40), 2.0));
        p.drawPath(leaf);
    }
    // Seed head at the tip.
    for (int i = 0; i < 26; ++i) {
        // 26 grains run from y 300 up to 100, alternating sides at ±7 px and ±25 degrees and
        // shrinking from 6 by 13 to 3 by 8 semi-axes.
        const double y = 300 - i * 8.0;
        const double x = stalkX(300) + std::sin(i * 0.9) * 3.0;
        const double side = (i % 2) ? 1.0 : -1.0;
        p.save();
        p.translate(x + side * 7, y);
        p.rotate(side * 25);
        p.setBrush(QColor(80 + (i * 5) % 40, 80 + (i * 5) % 40, 80 + (i * 5) % 40));
        p.setPen(QPen(QColor(35, 35, 35), 1.2));
        p.drawEllipse(QPointF(0, 0), 6.0 - i * 0.12, 13.0 - i * 0.2);
        p.restore();
    }

    // The gnat, head up, clinging to the right side of the stalk.
    const QPointF thorax(455, 800);
    const QColor dark(30, 30, 30), mid(75, 75, 75), line(15, 15, 15);

    // Wings behind the body: pale, see-through, with veins.
    for (int i = 0; i < 2; ++i) {
        p.save();
        p.translate(thorax + QPointF(8, 10));
        p.rotate(i == 0 ? -38 : -18);
        QPainterPath wing;
        wing.moveTo(0, 0);
        wing.cubicTo(40, -38, 200, -46, 250, -12);
        wing.cubicTo(230, 18, 90, 26, 0, 0);
        p.setBrush(QColor(240, 240, 240, 95));
        p.setPen(QPen(QColor(40, 40, 40, 200), 1.6));
        p.drawPath(wing);
        p.setPen(QPen(QColor(50, 50, 50, 150), 1.0));
        p.setBrush(Qt::NoBrush);
        for (int v = 0; v < 4; ++v) {
            QPainterPath vein;
            vein.moveTo(4, 0);
            vein.quadTo(90, -20 + v * 6, 200 + v * 10, -30 + v * 12);
            p.drawPath(vein);
        }
        p.restore();
    }

    // Legs: three joints each, reaching to the stalk.
    struct Leg
    {
        QPointF hip, knee, ankle, foot;
    };
    // Each foot is set 5 to 8 px right of stalkX at its own height, so the legs follow the stalk's
    // sway.
    const std::array<Leg, 6> legs{{
        {{440, 780}, {400, 720}, {390, 690}, {stalkX(680) + 6, 680}},
        {{445, 800}, {405, 780}, {390, 770}, {stalkX(775) + 8, 775}},
        {{448, 820}, {420, 880}, {400, 900}, {stalkX(905) + 8, 905}},
        {{462, 790}, {500, 700}, {470, 650}, {stalkX(640) + 5, 640}},
        {{465, 808}, {520, 860}, {480, 940}, {stalkX(960) + 7, 960}},
        {{466, 826}, {540, 930}, {470, 1030}, {stalkX(1030) + 7, 1030}},
    }};
    for (const Leg &leg : legs) {
        QPainterPath path;
        path.moveTo(leg.hip);
        path.lineTo(leg.knee);
        path.lineTo(leg.ankle);
        path.lineTo(leg.foot);
        p.setBrush(Qt::NoBrush);
        // A 4 px dark stroke and then a 1.2 px grey stroke on the same path give each leg a
        // lighter core.
        p.setPen(QPen(line, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(QColor(110, 110, 110), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        // Fine hairs on the lower leg.
        p.setPen(QPen(line, 0.8));
        for (int k = 1; k < 5; ++k) {
            const QPointF at = leg.ankle + (leg.foot - leg.ankle) * (k / 5.0);
            p.drawLine(at, at + QPointF(3, -5));
        }
    }

    // Abdomen hanging down and back, segmented.
    p.save();
    p.translate(thorax + QPointF(14, 40));
    p.rotate(-12);
    QLinearGradient belly(-20, 0, 20, 0);
    belly.setColorAt(0.0, QColor(120, 120, 120));
    belly.setColorAt(1.0, dark);
    p.setBrush(belly);
    p.setPen(QPen(line, 2.0));
    p.drawEllipse(QRectF(-21, 0, 42, 170));
    p.setPen(QPen(QColor(20, 20, 20, 180), 1.5));
    for (int s = 1; s < 7; ++s) {
        const double y = s * 24.0;
        // Half-chord of the 42-by-170 ellipse at depth y, so each segment line ends at the
        // outline; s=1 gives y=24 and a half of about 14.6. The max keeps sqrt off negative
        // values.
        const double half = 21.0 * std::sqrt(std::max(0.0, 1.0 - std::pow((y - 85.0) / 85.0, 2.0)));
        p.drawLine(QPointF(-half, y), QPointF(half, y + 3));
    }
    p.restore();

    // Thorax with a humped back.
    QRadialGradient chest(thorax + QPointF(-10, -12), 48);
    chest.setColorAt(0.0, QColor(140, 140, 140));
    chest.setColorAt(1.0, dark);
    p.setBrush(chest);
    p.setPen(QPen(line, 2.0));
    // The thorax is drawn after the abdomen so it covers the abdomen's top end.
    p.drawEllipse(thorax, 30, 40);

    // Head and its big compound eye.
    const QPointF head = thorax + QPointF(-8, -56);
    p.setBrush(mid);
    p.drawEllipse(head, 21, 19);
    QRadialGradient eye(head + QPointF(-8, -4), 16);
    eye.setColorAt(0.0, QColor(100, 100, 100));
    eye.setColorAt(1.0, QColor(15, 15, 15));
    p.setBrush(eye);
    p.drawEllipse(head + QPointF(-6, -1), 14, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(head + QPointF(-11, -7), 3.5, 3.0);

    // Feathery antennae.
    for (int i = 0; i < 2; ++i) {
        const QPointF base = head + QPointF(-10 + i * 10, -16);
        const QPointF tip = base + (i == 0 ? QPointF(-55, -130) : QPointF(40, -140));
        QPainterPath ant;
        ant.moveTo(base);
        // The control point pushed 20 px outward makes the two antennae bow away from each other.
        ant.quadTo((base + tip) / 2 + QPointF(i == 0 ? -20 : 20, 0), tip);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(line, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(ant);
        p.setPen(QPen(QColor(40, 40, 40, 170), 1.0));
        for (int k = 2; k < 12; ++k) {
            const QPointF at = ant.pointAtPercent(k / 12.0);
            // Barbs at 2/12 to 11/12 along each antenna shrink from about 8.6 to 2.1 px toward the
            // tip.
            const double len = 10.0 * (1.0 - k / 14.0);
            p.drawLine(at, at + QPointF(-len, -len * 0.3));
            p.drawLine(at, at + QPointF(len, -len * 0.3));
        }
    }
    p.end();

    // Grain goes on before the grey conversion, with its own seed of 9090.
    addGrain(img, 6.0, 9090);
    QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
    // 300 dots per inch over 0.0254 metres per inch gives 11811 dots per metre.
    const int dotsPerMetre = int(std::lround(300.0 / 0.0254));
    grey.setDotsPerMeterX(dotsPerMetre);
    grey.setDotsPerMeterY(dotsPerMetre);
    return grey;
}

} // namespace picturegen
