/*
 * Paints a 445x617 landscape back to front on a painter scaled by k. The layers are sky, sun glow,
 * streaky clouds, two noise ridges, haze, a lake with the sun's reflection, a near hill with
 * bushes and firs, and a meadow with grass and flowers. Birds come last, then pixel passes for the
 * vignette and grain. A single Rng seeded with 6006 is used for every random choice, in call
 * order. Adding, removing or reordering draws that use it therefore shifts everything drawn after
 * them. The ridge and hill outlines come from fbm1 with their own fixed seeds, so they do not
 * depend on the Rng.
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

// The returned y lies between base and base - 0.825*height. Folding gives 1 at n=0.5 and 0 at n=0
// or n=1. So at n=0.5 the result is base - (0.175 + 0.65)*height, which is the highest peak. At
// n=1 it is base - 0.35*height.
double ridge(double x, std::uint32_t seed, double base, double height, double scale)
{
    // Folding the noise gives sharper peaks than plain fractal noise.
    const double n = fbm1(x / scale, seed, 5);
    const double folded = 1.0 - std::fabs(2.0 * n - 1.0);
    return base - height * (0.35 * n + 0.65 * folded);
}

// The outline is sampled at every pixel column and filled down to the canvas bottom. Each later
// layer covers the parts of earlier ones below its own outline.
void fillBelow(QPainter &p, int w, int h, const std::function<double(double)> &top, const QBrush &brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(areaBelow(w, h, 1, top));
}

} // namespace

QImage drawLandscape(int k)
{
    // This is the 1x size. All coordinates below are in these units, whatever k is.
    const int w = 445, h = 617;
    // The black fill is covered straight away by the sky.
    QImage img = canvas(w, h, Qt::black, k);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient ends at y=380. Below that the last colour is padded down to the bottom.
    QLinearGradient sky(0, 0, 0, 380);
    sky.setColorAt(0.0, QColor(38, 66, 130));
    sky.setColorAt(0.55, QColor(115, 145, 195));
    sky.setColorAt(0.85, QColor(235, 185, 150));
    sky.setColorAt(1.0, QColor(252, 205, 140));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // The sun's x is also used to centre the reflection strokes on the lake.
    const QPointF sun(298, 318);
    QRadialGradient glow(sun, 170);
    glow.setColorAt(0.0, QColor(255, 235, 180, 220));
    glow.setColorAt(0.25, QColor(255, 210, 150, 90));
    glow.setColorAt(1.0, QColor(255, 200, 150, 0));
    p.fillRect(QRectF(0, 0, w, h), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 248, 225));
    p.drawEllipse(sun, 24, 24);

    // Long thin clouds lit from below.
    Rng rng(6006);
    for (int i = 0; i < 14; ++i) {
        const double y = rng.range(60, 290);
        const double x = rng.range(-60, w);
        const double len = rng.range(80, 220);
        // The warmth runs from 0 at y=60 to 1 at y=290, so lower clouds are tinted warmer. A cloud
        // at y=175 is halfway.
        const double warm = std::clamp((y - 60) / 230.0, 0.0, 1.0);
        QLinearGradient streak(x, 0, x + len, 0);
        const QColor tint = mix(QColor(200, 205, 230), QColor(255, 200, 170), warm);
        // Along its length, a cloud's alpha goes 0, then 130, then 0, which leaves soft ends.
        streak.setColorAt(0.0, QColor(tint.red(), tint.green(), tint.blue(), 0));
        streak.setColorAt(0.5, QColor(tint.red(), tint.green(), tint.blue(), 130));
        streak.setColorAt(1.0, QColor(tint.red(), tint.green(), tint.blue(), 0));
        p.setBrush(streak);
        p.drawEllipse(QRectF(x, y, len, rng.range(5, 11)));
    }

    // Mountain layers, hazier with distance.
    fillBelow(p, w, h, [](double x) { return ridge(x, 31, 372, 120, 140); }, QColor(150, 145, 175));
    fillBelow(p, w, h, [](double x) { return ridge(x, 47, 410, 80, 110); }, QColor(108, 112, 145));
    {
        // The haze's alpha rises to 110 at the shoreline, so the bases of the ridges fade into it.
        QLinearGradient haze(0, 330, 0, 430);
        haze.setColorAt(0.0, QColor(250, 210, 170, 0));
        haze.setColorAt(1.0, QColor(250, 210, 170, 110));
        p.fillRect(QRectF(0, 330, w, 100), haze);
    }

    // A lake catching the sky.
    const double shore = 430;
    QLinearGradient water(0, shore, 0, 495);
    water.setColorAt(0.0, QColor(235, 190, 150));
    water.setColorAt(1.0, QColor(90, 110, 150));
    p.fillRect(QRectF(0, shore, w, 70), water);
    p.setBrush(QColor(255, 240, 210, 150));
    // There are 18 one-pixel strokes spaced 2.6 apart. Their half-widths shrink from 30 to 6.2,
    // plus or minus 4 of jitter, so the reflection narrows away from the shore.
    for (int i = 0; i < 18; ++i) {
        const double y = shore + 3 + i * 2.6;
        const double half = 30 - i * 1.4 + rng.range(-4, 4);
        p.drawRect(QRectF(sun.x() - half + rng.range(-6, 6), y, 2 * half, 1.0));
    }

    // The hill wanders about 12 pixels around y=478 and rises by 0.05 per pixel to the right,
    // which is about 22 pixels higher at the right edge.
    auto nearHill = [](double x) { return 478.0 + 24.0 * (fbm1(x / 90.0, 59, 4) - 0.5) - 0.05 * x; };
    QLinearGradient hillShade(0, 430, 0, 560);
    hillShade.setColorAt(0.0, QColor(60, 95, 55));
    hillShade.setColorAt(1.0, QColor(35, 60, 35));
    fillBelow(p, w, h, nearHill, hillShade);

    // Bushes dotted over the hill, darker further down.
    for (int i = 0; i < 140; ++i) {
        const double x = rng.range(-10, w + 10);
        // Bushes start at least 14 pixels below the hill line. Their size scale grows with y, for
        // example 1.1 at y=540.
        const double y = rng.range(nearHill(x) + 14, 560);
        const double r = rng.range(3, 7) * (0.6 + (y - 460) / 160.0);
        // The colour shades darker from y=460 to y=570 and stays darkest below that.
        const QColor c = mix(QColor(75, 115, 60), QColor(30, 55, 30), std::clamp((y - 460) / 110.0, 0.0, 1.0));
        p.setBrush(mix(c, QColor(20, 40, 20), rng.range(0.0, 0.4)));
        p.drawEllipse(QPointF(x, y), r * 1.5, r);
    }

    // Firs along the near hill.
    for (double x = -4; x < w + 8; x += rng.range(6, 16)) {
        // Each base is sunk 2 to 10 pixels below the hill line so that no tree floats. Each tree
        // is 28% to 36% as wide as it is tall.
        const double base = nearHill(x) + rng.range(2, 10);
        const double th = rng.range(18, 46), tw = th * rng.range(0.28, 0.36);
        const QColor c = mix(QColor(25, 50, 30), QColor(50, 80, 45), rng.unit());
        p.setBrush(c);
        QPolygonF tree;
        tree << QPointF(x, base - th) << QPointF(x + tw / 2, base) << QPointF(x - tw / 2, base);
        p.drawPolygon(tree);
    }

    // Foreground meadow.
    auto meadow = [](double x) { return 545.0 + 18.0 * (fbm1(x / 120.0, 71, 3) - 0.5) + 0.05 * x; };
    QLinearGradient grassShade(0, 530, 0, h);
    grassShade.setColorAt(0.0, QColor(110, 150, 60));
    grassShade.setColorAt(1.0, QColor(45, 80, 25));
    fillBelow(p, w, h, meadow, grassShade);
    for (int i = 0; i < 900; ++i) {
        const double x = rng.range(-5, w + 5);
        const double y0 = rng.range(meadow(x) + 2, h + 4);
        // Blades lower down are longer and wider. A blade at y0=600 is about 17 pixels long and 2
        // pixels wide.
        const double len = 6 + (y0 - 540) * 0.18 * rng.range(0.6, 1.3);
        const QColor c = mix(QColor(60, 100, 30), QColor(170, 200, 90), rng.unit());
        p.setPen(QPen(c, 1.0 + (y0 - 540) / 60.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y0), QPointF(x + rng.range(-4, 4), y0 - len));
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const double x = rng.range(0, w);
        const double y = rng.range(meadow(x) + 6, h - 2);
        p.setBrush(rng.unit() < 0.5 ? QColor(255, 235, 90) : QColor(250, 250, 245));
        // Flower radius grows with depth, from 1 at y=540 to about 2.7 at the bottom.
        const double r = 1.0 + (y - 540) / 45.0;
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // A few birds.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 60), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Each bird is two quadratic arcs meeting at b, 12 pixels wide.
    for (const QPointF &b : {QPointF(120, 170), QPointF(142, 182), QPointF(101, 190), QPointF(210, 140)}) {
        QPainterPath bird;
        bird.moveTo(b + QPointF(-6, 0));
        bird.quadTo(b + QPointF(-3, -4), b);
        bird.quadTo(b + QPointF(3, -4), b + QPointF(6, 0));
        p.drawPath(bird);
    }
    // The painter must be ended before the pixel passes below write the scan lines directly.
    p.end();

    addVignette(img, 0.35);
    // Passing k lets the grain give each k-by-k block one value, so the 2x picture's grain matches
    // the 1x picture's.
    addGrain(img, 5.0, 8080, k);
    return img;
}

} // namespace picturegen
