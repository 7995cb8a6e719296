/*
 * Draws shared cartoon pieces onto a caller's QPainter: a worm, a wooden crate, an explosion and a
 * bomb. Each of the four wraps its drawing in save and restore, so the pens, brushes and
 * transforms it sets don't leak back to the caller. Shapes are built from circles, rectangles and
 * two local helpers: cubicPoint samples a Bézier curve, and starPath builds jittered star
 * outlines. drawExplosion draws from the caller's Rng, so the same seed and call order give the
 * same picture, while drawBomb seeds its own.
 */
#include "cartoon.h"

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

// Bernstein form of a cubic Bézier: t=0 gives p0, t=1 gives p3, and t=0.5 gives (p0 + 3p1 + 3p2 +
// p3) / 8.
QPointF cubicPoint(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t)
{
    const double u = 1.0 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Makes 2*points vertices kPi/points radians apart starting at phase, even ones at 0.78 to 1.08 of
// outer and odd ones at 0.9 to 1.1 of inner, calling rng.range once per vertex; 13 points gives 26
// vertices about 13.8 degrees apart.
QPainterPath starPath(const QPointF &c, double outer, double inner, int points, Rng &rng, double phase)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double a = phase + kPi * i / points;
        const double r = (i % 2 == 0) ? outer * rng.range(0.78, 1.08) : inner * rng.range(0.9, 1.1);
        const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

} // namespace

// A standing worm, drawn around its resting point on the ground, 145 units
// tall at scale 1. Built from overlapping discs so the outline follows the
// body without any path maths.
void drawWorm(QPainter &p, const QPointF &base, double scale, const WormStyle &style)
{
    struct Disc
    {
        QPointF c;
        double r;
    };
    std::vector<Disc> discs;
    // Maps worm-local coordinates, where negative y is up from the base, to painter coordinates.
    auto at = [&](double x, double y) { return base + QPointF(x, y) * scale; };

    // Tail curled along the ground to the right, then the body rising.
    const int steps = 36;
    // Tail: 37 discs from (28,-6) to (0,-11), radius growing from 4.5 to 12 so it meets the body's
    // first disc at the same size.
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        discs.push_back({cubicPoint(at(28, -6), at(18, 0), at(6, -2), at(0, -11), t), (4.5 + 7.5 * t) * scale});
    }
    // Body: 37 more discs up to (0,-118) with radius 12 to 18, at indices 37 to 73; the head
    // follows at index 74.
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        discs.push_back({cubicPoint(at(0, -11), at(-9, -45), at(7, -82), at(0, -118), t), (12.0 + 6.0 * t) * scale});
    }
    const Disc head{at(0, -121), 21.0 * scale};
    discs.push_back(head);

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(style.line);
    // Every disc is drawn enlarged by style.outline in the line colour before any skin disc, so
    // the skin pass hides the rings where discs overlap and only the silhouette keeps an outline.
    for (const Disc &d : discs)
        p.drawEllipse(d.c, d.r + style.outline, d.r + style.outline);
    p.setBrush(style.skin);
    for (const Disc &d : discs)
        p.drawEllipse(d.c, d.r, d.r);

    // A paler belly stripe down the front of the body.
    p.setBrush(style.belly);
    // With 75 discs this covers indices 40 to 68: body discs from the fourth on, leaving out the
    // last five body discs and the head.
    for (int i = steps + 4; i < int(discs.size()) - 6; ++i) {
        const Disc &d = discs[std::size_t(i)];
        p.drawEllipse(d.c + QPointF(d.r * 0.25, 0), d.r * 0.55, d.r * 0.55);
    }

    // Segment creases across the body.
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(mix(style.skin, style.line, 0.45), std::max(0.6, style.outline * 0.6)));
    for (int k = 1; k <= 4; ++k) {
        // Picks discs 43, 49, 55 and 61, which are body discs 6, 12, 18 and 24 counted from zero.
        const Disc &d = discs[std::size_t(steps + 1 + k * 6)];
        QPainterPath crease;
        crease.moveTo(d.c + QPointF(-d.r * 0.8, -d.r * 0.05));
        crease.quadTo(d.c + QPointF(0, d.r * 0.3), d.c + QPointF(d.r * 0.8, -d.r * 0.05));
        p.drawPath(crease);
    }

    // Eyes look up and to the right, at whatever is exploding.
    p.setPen(outlinePen(style.line, std::max(0.7, style.outline * 0.75)));
    p.setBrush(Qt::white);
    const QPointF eyeL = at(-7, -128), eyeR = at(8, -128);
    p.drawEllipse(eyeL, 7.0 * scale, 9.5 * scale);
    p.drawEllipse(eyeR, 7.0 * scale, 9.5 * scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 10, 10));
    p.drawEllipse(eyeL + QPointF(2.6, -2.2) * scale, 3.3 * scale, 3.6 * scale);
    p.drawEllipse(eyeR + QPointF(2.6, -2.2) * scale, 3.3 * scale, 3.6 * scale);
    p.setBrush(Qt::white);
    p.drawEllipse(eyeL + QPointF(3.6, -3.4) * scale, 1.1 * scale, 1.1 * scale);
    p.drawEllipse(eyeR + QPointF(3.6, -3.4) * scale, 1.1 * scale, 1.1 * scale);

    // Grin.
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(style.line, std::max(0.7, style.outline * 0.8)));
    QPainterPath mouth;
    mouth.moveTo(at(-6, -111));
    mouth.quadTo(at(2, -104), at(10, -112));
    p.drawPath(mouth);

    if (style.bandana) {
        const QColor band(205, 35, 35);
        QPainterPath tie;
        tie.moveTo(at(-19, -133));
        tie.quadTo(at(0, -146), at(19, -134));
        // Each band is stroked twice, first with a line-colour pen wider by style.outline, then in
        // the band colour, leaving an outline half that width on each side.
        p.setPen(outlinePen(style.line, 7.5 * scale + style.outline));
        p.drawPath(tie);
        p.setPen(outlinePen(band, 7.5 * scale));
        p.drawPath(tie);
        // Knot ends flapping out behind the head.
        QPainterPath ends;
        ends.moveTo(at(-18, -134));
        ends.quadTo(at(-30, -140), at(-36, -132));
        ends.moveTo(at(-18, -133));
        ends.quadTo(at(-28, -128), at(-33, -122));
        p.setPen(outlinePen(style.line, 4.0 * scale + style.outline));
        p.drawPath(ends);
        p.setPen(outlinePen(band, 4.0 * scale));
        p.drawPath(ends);
    }
    p.restore();
}

void drawCrate(QPainter &p, const QPointF &centre, double size, double angleDeg, double outline)
{
    const QColor wood(200, 145, 80), board(160, 105, 55), line(70, 40, 20);
    p.save();
    // After translate and rotate the crate is a square centred on the origin; for size 40, h is 20
    // and the inset 5.6, so the panel spans -14.4 to 14.4.
    p.translate(centre);
    p.rotate(angleDeg);
    const double h = size / 2.0, inset = size * 0.14;
    const QRectF outer(-h, -h, size, size), inner = outer.adjusted(inset, inset, -inset, -inset);

    p.setPen(outlinePen(line, outline));
    p.setBrush(board);
    p.drawRect(outer);
    p.setBrush(wood);
    p.drawRect(inner);

    // Planks of the panel.
    p.setPen(outlinePen(mix(wood, line, 0.4), std::max(0.6, outline * 0.5)));
    for (int i = 1; i < 3; ++i) {
        const double y = inner.top() + inner.height() * i / 3.0;
        p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
    }

    // Diagonal brace.
    QPolygonF brace;
    const double bw = inset * 0.8;
    // Six points make a strip of width bw running from the panel's bottom-left corner to its
    // top-right corner.
    brace << QPointF(inner.left(), inner.bottom() - bw) << QPointF(inner.right() - bw, inner.top())
          << QPointF(inner.right(), inner.top()) << QPointF(inner.right(), inner.top() + bw)
          << QPointF(inner.left() + bw, inner.bottom()) << QPointF(inner.left(), inner.bottom());
    p.setPen(outlinePen(line, std::max(0.6, outline * 0.7)));
    p.setBrush(board);
    p.drawPolygon(brace);

    // Nails in the corners of the frame.
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    const double n = inset / 2.0;
    // Nails sit at the centres of the four frame corners, half an inset in from each edge; size 40
    // gives radius 1.4.
    for (const QPointF &c : {QPointF(-h + n, -h + n), QPointF(h - n, -h + n), QPointF(-h + n, h - n), QPointF(h - n, h - n)})
        p.drawEllipse(c, size * 0.025 + 0.4, size * 0.025 + 0.4);
    p.restore();
}

void drawExplosion(QPainter &p, const QPointF &c, double r, Rng &rng)
{
    p.save();
    // Smoke puffs first, so the blast sits in front of them.
    p.setPen(outlinePen(QColor(60, 50, 50), 1.5));
    for (int i = 0; i < 7; ++i) {
        // Angles run from 0.55π to 1.45π, so with y pointing down the seven puffs arc around the
        // left side on an ellipse 0.85r wide and 0.75r tall.
        const double a = kPi * (0.55 + 0.9 * i / 6.0);
        const QPointF pc = c + QPointF(std::cos(a) * r * 0.85, std::sin(a) * r * 0.75);
        const double pr = r * rng.range(0.28, 0.4);
        p.setBrush(QColor(150 + rng.below(30), 140, 135));
        p.drawEllipse(pc, pr, pr);
    }

    QRadialGradient fire(c, r);
    fire.setColorAt(0.0, QColor(255, 250, 210));
    fire.setColorAt(0.35, QColor(255, 220, 70));
    fire.setColorAt(0.75, QColor(250, 130, 30));
    fire.setColorAt(1.0, QColor(210, 50, 20));
    p.setPen(outlinePen(QColor(110, 20, 10), 2.0));
    p.setBrush(fire);
    p.drawPath(starPath(c, r, r * 0.62, 13, rng, 0.1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 245, 190));
    p.drawPath(starPath(c, r * 0.52, r * 0.33, 9, rng, 0.35));

    // Flying debris and speed streaks.
    p.setPen(outlinePen(QColor(70, 40, 30), 1.5));
    for (int i = 0; i < 9; ++i) {
        const double a = rng.range(0, 2 * kPi);
        const double d = r * rng.range(1.05, 1.35);
        const QPointF pc = c + QPointF(std::cos(a) * d, std::sin(a) * d * 0.8);
        // Each chip saves and restores around its own rotation so the angles don't add up from one
        // chip to the next.
        p.save();
        p.translate(pc);
        p.rotate(rng.range(0, 360));
        p.setBrush(QColor(120 + rng.below(60), 80, 50));
        p.drawRect(QRectF(-2.5, -1.8, 5.0, 3.6));
        p.restore();
    }
    p.restore();
}

void drawBomb(QPainter &p, const QPointF &c, double r)
{
    p.save();
    const QColor line(20, 15, 15);
    p.setPen(outlinePen(line, 1.6));
    QRadialGradient body(c + QPointF(-r * 0.35, -r * 0.35), r * 1.3);
    body.setColorAt(0.0, QColor(120, 120, 130));
    body.setColorAt(1.0, QColor(25, 25, 30));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(90, 90, 95));
    p.save();
    // The cap sits at the top right of the body, turned 35 degrees; the fuse starts near it and
    // ends at (1.45r, -1.45r), where the spark is centred.
    p.translate(c + QPointF(r * 0.45, -r * 0.82));
    p.rotate(35);
    p.drawRect(QRectF(-r * 0.3, -r * 0.25, r * 0.6, r * 0.45));
    p.restore();
    QPainterPath fuse;
    fuse.moveTo(c + QPointF(r * 0.62, -r * 1.0));
    fuse.quadTo(c + QPointF(r * 1.0, -r * 1.7), c + QPointF(r * 1.45, -r * 1.45));
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(QColor(150, 120, 80), 1.6));
    p.drawPath(fuse);
    // A fixed seed gives the same spark shape on every call without taking an Rng from the caller.
    Rng rng(77);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 80));
    p.drawPath(starPath(c + QPointF(r * 1.45, -r * 1.45), r * 0.5, r * 0.2, 6, rng, 0.0));
    p.restore();
}

} // namespace picturegen
