#pragma once

#include <windowfacts/windowfacts.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <cstdint>
#include <functional>

// The painting helpers every picture shares: fixed-seed randomness and noise,
// colour arithmetic, and passes over pixels.
namespace picturegen {

constexpr double kPi = 3.14159265358979323846;

// SplitMix64: the standard distributions differ between library versions,
// this does not.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

double smoothStep(double t);
// Fractal noise in 0..1.
double fbm2(double x, double y, std::uint32_t seed, int octaves);
double fbm1(double x, std::uint32_t seed, int octaves);

int clampByte(double v);
double luma(int r, int g, int b);
QColor mix(const QColor &a, const QColor &b, double t);
QFont pixelFont(const QString &family, int px, bool bold);
QPen outlinePen(const QColor &c, double width);
// A picture of w by h at scale k, filled.
QImage canvas(int w, int h, const QColor &fill, int k = 1);

// Separable box blur, repeated to approach a Gaussian. Works on premultiplied
// pixels, where averaging the channels independently is correct.
QImage boxBlur(const QImage &src, int radius, int passes);
// Faint per-pixel grain so the "photographs" do not look like flat vector art.
// One grain per 1x pixel, so that the 2x picture shrinks back to the 1x one.
void addGrain(QImage &img, double strength, std::uint32_t seed, int k = 1);
// Darkens towards the corners, like a cheap lens.
void addVignette(QImage &img, double strength);

// The area under a curve, from the left edge to the right, sampled every
// `step` pixels, closed along the bottom.
QPainterPath areaBelow(int w, int h, int step, const std::function<double(double)> &top);

// The dialogs' windows are painted brown-red, so their pictures fade into
// that colour at their edges.
inline const QColor kDialogBrown(windowfacts::kDialogColour.red, windowfacts::kDialogColour.green,
                                 windowfacts::kDialogColour.blue);
// A dialog picture of w by h at scale k: brown-red, a glow behind the area
// given, and `draw` painting in the 1x picture's coordinates.
QImage drawDialogPicture(int w, int h, int k, const QRectF &glowArea, const QColor &glow,
                         const std::function<void(QPainter &)> &draw);

} // namespace picturegen
