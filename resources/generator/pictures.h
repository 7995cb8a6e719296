#pragma once

#include <QImage>

// Every picture the windows show, each drawn at scale k (1, or 2 for
// high-density screens) in the 1x picture's coordinates.
namespace picturegen {

QImage drawBackground(int k);
QImage drawFigureAtComputer(int k);
QImage drawBulb(int k);
QImage drawWarningSign(int k);
QImage drawLandscape(int k);
// Already over four times the size of its box, so drawn once.
QImage drawGnatPhoto();

} // namespace picturegen
