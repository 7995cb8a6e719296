/*
 * Provides the drawing helpers used by the picture code. They cover hash-based value noise and its
 * fractal sum, colour arithmetic, pens, fonts and canvases, and pixel passes for box blur, grain
 * and vignette. They also build filled outlines and dialog pictures on a brown backdrop. The noise
 * is a pure function of integer coordinates and a seed, so every picture built on it is the same
 * on every run. lattice feeds both the smooth noise and the per-pixel grain.
 */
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

std::uint32_t hash32(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The x, y and seed values are mixed into one 32-bit hash. Dividing by 2^32-1 maps it into [0, 1],
// with both ends included.
double lattice(int x, int y, std::uint32_t seed)
{
    const std::uint32_t h = hash32(std::uint32_t(x) * 0x9E3779B1U ^ hash32(std::uint32_t(y) + seed * 0x85EBCA77U));
    return double(h) / 4294967295.0;
}

} // namespace

double smoothStep(double t) { return t * t * (3.0 - 2.0 * t); }

namespace {

// The four corner values of the cell are blended by the smoothed fractions, so the result stays
// within [0, 1]. Because floor is used, negative inputs also work: x=-0.3 gives ix=-1 and a
// fraction of 0.7.
double noise2(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = smoothStep(x - fx), ty = smoothStep(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1.0 - ty) + (c + (d - c) * tx) * ty;
}

} // namespace

// Each octave doubles the frequency, halves the weight and offsets the seed by 101. Dividing by
// the total weight keeps the result in [0, 1]. With 3 octaves the weights are 0.5, 0.25 and 0.125,
// out of 0.875. octaves must be positive.
double fbm2(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0.0, amp = 0.5, norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise2(x, y, seed + std::uint32_t(i) * 101U);
        norm += amp;
        amp *= 0.5;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / norm;
}

// The row y=0.5 lies mid-cell, so each 1-D value is the average of two lattice rows.
double fbm1(double x, std::uint32_t seed, int octaves) { return fbm2(x, 0.5, seed, octaves); }

// The value is clamped to 0..255 and then rounded to the nearest integer.
int clampByte(double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); }

double luma(int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// This interpolates linearly per channel, alpha included. For example, t=0.25 between 0 and 200
// gives 50. t is not clamped, but each channel is.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor(clampByte(a.red() + (b.red() - a.red()) * t), clampByte(a.green() + (b.green() - a.green()) * t),
                  clampByte(a.blue() + (b.blue() - a.blue()) * t), clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QFont pixelFont(const QString &family, int px, bool bold)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPen outlinePen(const QColor &c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage canvas(int w, int h, const QColor &fill, int k)
{
    // The canvas is created premultiplied, so painting into it and boxBlur's conversion cost
    // nothing.
    QImage img(w * k, h * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Each pass blurs every row and then every column with a running sum over 2*radius+1 pixels.
// Repeated passes approach a Gaussian. Working on premultiplied channels keeps transparent pixels
// from bleeding colour.
QImage boxBlur(const QImage &src, int radius, int passes)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    // A single scratch line, as long as the longer side, is reused for both rows and columns.
    std::vector<QRgb> line(std::size_t(std::max(w, h))), out(line.size());
    const int window = 2 * radius + 1;

    auto blurLine = [&](int n) {
        int sum[4] = {0, 0, 0, 0};
        // The starting window for position 0 clamps its indices, so the edge pixel is counted
        // radius+1 times.
        for (int i = -radius; i <= radius; ++i) {
            const QRgb c = line[std::size_t(std::clamp(i, 0, n - 1))];
            for (int k = 0; k < 4; ++k)
                sum[k] += int((c >> (8 * k)) & 0xffU);
        }
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= std::uint32_t((sum[k] + window / 2) / window) << (8 * k);
            out[std::size_t(i)] = v;
            // The window slides by adding the pixel that enters and removing the one that leaves,
            // both clamped at the line ends.
            const QRgb add = line[std::size_t(std::min(i + radius + 1, n - 1))];
            const QRgb rem = line[std::size_t(std::max(i - radius, 0))];
            for (int k = 0; k < 4; ++k)
                sum[k] += int((add >> (8 * k)) & 0xffU) - int((rem >> (8 * k)) & 0xffU);
        }
    };

    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            std::copy(row, row + w, line.begin());
            blurLine(w);
            std::copy(out.begin(), out.begin() + w, row);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[std::size_t(y)] = reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
            blurLine(h);
            for (int y = 0; y < h; ++y)
                reinterpret_cast<QRgb *>(img.scanLine(y))[x] = out[std::size_t(y)];
        }
    }
    return img;
}

void addGrain(QImage &img, double strength, std::uint32_t seed, int k)
{
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The same offset, within plus or minus strength, is added to red, green and blue, so
            // the grain has no hue. Each k-by-k block shares one lattice value.
            const double n = (lattice(x / k, y / k, seed) - 0.5) * 2.0 * strength;
            const QRgb c = row[x];
            row[x] = qRgba(clampByte(qRed(c) + n), clampByte(qGreen(c) + n), clampByte(qBlue(c) + n), qAlpha(c));
        }
    }
}

// Darkens towards the corners, like a cheap lens.
void addVignette(QImage &img, double strength)
{
    // Distance is normalised so that the corners are at 1. At strength 0.35, halfway out gives 1 -
    // 0.35*0.5^2.2, which is about 0.92.
    const double cx = img.width() / 2.0, cy = img.height() / 2.0;
    const double maxD = std::hypot(cx, cy);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double d = std::hypot(x - cx, y - cy) / maxD;
            const double k = 1.0 - strength * std::pow(d, 2.2);
            const QRgb c = row[x];
            row[x] = qRgba(clampByte(qRed(c) * k), clampByte(qGreen(c) * k), clampByte(qBlue(c) * k), qAlpha(c));
        }
    }
}

// The path starts at the bottom-left, follows top(x) at whole x values from 0 to w, and closes
// along the bottom edge. If w is not a multiple of step, the last point drops straight from the
// last sample to (w, h).
QPainterPath areaBelow(int w, int h, int step, const std::function<double(double)> &top)
{
    QPainterPath path;
    path.moveTo(0, h);
    for (int x = 0; x <= w; x += step)
        path.lineTo(x, top(x));
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

namespace {

// Only r is painted. The glow fades to fully transparent brown at 0.6 of the longer side, so it
// blends into the canvas fill.
void fillDialogBackdrop(QPainter &p, const QRectF &r, const QColor &glow)
{
    p.fillRect(r, kDialogBrown);
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.6);
    g.setColorAt(0.0, glow);
    g.setColorAt(1.0, QColor(kDialogBrown.red(), kDialogBrown.green(), kDialogBrown.blue(), 0));
    p.fillRect(r, g);
}

} // namespace

// The canvas is filled brown at k times the size, and the painter is scaled by k. The glow area is
// painted before draw, so the caller's shapes lie on top of it in 1x coordinates.
QImage drawDialogPicture(int w, int h, int k, const QRectF &glowArea, const QColor &glow,
                         const std::function<void(QPainter &)> &draw)
{
    QImage img = canvas(w, h, kDialogBrown, k);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);
    fillDialogBackdrop(p, glowArea, glow);
    draw(p);
    return img;
}

} // namespace picturegen
