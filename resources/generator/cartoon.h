#pragma once

#include "paint.h"

#include <QPointF>

// Cartoon pieces that several pictures draw.
namespace picturegen {

struct WormStyle
{
    QColor skin{240, 150, 160};
    QColor belly{250, 190, 190};
    QColor line{70, 20, 30};
    double outline = 2.0;
    bool bandana = true;
};

// A standing worm, drawn around its resting point on the ground, 145 units
// tall at scale 1.
void drawWorm(QPainter &p, const QPointF &base, double scale, const WormStyle &style);
void drawCrate(QPainter &p, const QPointF &centre, double size, double angleDeg, double outline);
void drawExplosion(QPainter &p, const QPointF &c, double r, Rng &rng);
void drawBomb(QPainter &p, const QPointF &c, double r);

} // namespace picturegen
