// Draws every picture and icon the editor ships. The artwork lives here as
// code so it can be redrawn at will; everything random comes from fixed seeds,
// so two runs on the same machine write the same bytes.
//
// What the windows show is drawn twice: at its own size and at twice that
// ("@2x" files) for high-density screens. Both come from the same code and
// seeds: drawing works in the 1x picture's coordinates on a painter scaled by
// k, and the passes over pixels look at them in those coordinates too.
//
// Usage: vallorn_picture_generator <resources folder>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Randomness and noise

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

std::uint32_t hash32(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

double lattice(int x, int y, std::uint32_t seed)
{
    const std::uint32_t h = hash32(std::uint32_t(x) * 0x9E3779B1U ^ hash32(std::uint32_t(y) + seed * 0x85EBCA77U));
    return double(h) / 4294967295.0;
}

double smoothStep(double t) { return t * t * (3.0 - 2.0 * t); }

double noise2(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = smoothStep(x - fx), ty = smoothStep(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1.0 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal noise in 0..1.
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

double fbm1(double x, std::uint32_t seed, int octaves) { return fbm2(x, 0.5, seed, octaves); }

// ---------------------------------------------------------------------------
// Small helpers

int clampByte(double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); }

double luma(int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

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

QImage canvas(int w, int h, const QColor &fill, int k = 1)
{
    QImage img(w * k, h * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Separable box blur, repeated to approach a Gaussian. Works on premultiplied
// pixels, where averaging the channels independently is correct.
QImage boxBlur(const QImage &src, int radius, int passes)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    std::vector<QRgb> line(std::size_t(std::max(w, h))), out(line.size());
    const int window = 2 * radius + 1;

    auto blurLine = [&](int n) {
        int sum[4] = {0, 0, 0, 0};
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

// Faint per-pixel grain so the "photographs" do not look like flat vector art.
// One grain per 1x pixel, so that the 2x picture shrinks back to the 1x one.
void addGrain(QImage &img, double strength, std::uint32_t seed, int k = 1)
{
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double n = (lattice(x / k, y / k, seed) - 0.5) * 2.0 * strength;
            const QRgb c = row[x];
            row[x] = qRgba(clampByte(qRed(c) + n), clampByte(qGreen(c) + n), clampByte(qBlue(c) + n), qAlpha(c));
        }
    }
}

// Darkens towards the corners, like a cheap lens.
void addVignette(QImage &img, double strength)
{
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

QPointF cubicPoint(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t)
{
    const double u = 1.0 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// ---------------------------------------------------------------------------
// Cartoon pieces used by several pictures

struct WormStyle
{
    QColor skin{240, 150, 160};
    QColor belly{250, 190, 190};
    QColor line{70, 20, 30};
    double outline = 2.0;
    bool bandana = true;
};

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
    auto at = [&](double x, double y) { return base + QPointF(x, y) * scale; };

    // Tail curled along the ground to the right, then the body rising.
    const int steps = 36;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        discs.push_back({cubicPoint(at(28, -6), at(18, 0), at(6, -2), at(0, -11), t), (4.5 + 7.5 * t) * scale});
    }
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        discs.push_back({cubicPoint(at(0, -11), at(-9, -45), at(7, -82), at(0, -118), t), (12.0 + 6.0 * t) * scale});
    }
    const Disc head{at(0, -121), 21.0 * scale};
    discs.push_back(head);

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(style.line);
    for (const Disc &d : discs)
        p.drawEllipse(d.c, d.r + style.outline, d.r + style.outline);
    p.setBrush(style.skin);
    for (const Disc &d : discs)
        p.drawEllipse(d.c, d.r, d.r);

    // A paler belly stripe down the front of the body.
    p.setBrush(style.belly);
    for (int i = steps + 4; i < int(discs.size()) - 6; ++i) {
        const Disc &d = discs[std::size_t(i)];
        p.drawEllipse(d.c + QPointF(d.r * 0.25, 0), d.r * 0.55, d.r * 0.55);
    }

    // Segment creases across the body.
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(mix(style.skin, style.line, 0.45), std::max(0.6, style.outline * 0.6)));
    for (int k = 1; k <= 4; ++k) {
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
    for (const QPointF &c : {QPointF(-h + n, -h + n), QPointF(h - n, -h + n), QPointF(-h + n, h - n), QPointF(h - n, h - n)})
        p.drawEllipse(c, size * 0.025 + 0.4, size * 0.025 + 0.4);
    p.restore();
}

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

void drawExplosion(QPainter &p, const QPointF &c, double r, Rng &rng)
{
    p.save();
    // Smoke puffs first, so the blast sits in front of them.
    p.setPen(outlinePen(QColor(60, 50, 50), 1.5));
    for (int i = 0; i < 7; ++i) {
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
    Rng rng(77);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 80));
    p.drawPath(starPath(c + QPointF(r * 1.45, -r * 1.45), r * 0.5, r * 0.2, 6, rng, 0.0));
    p.restore();
}

// ---------------------------------------------------------------------------
// Main window background

constexpr int kBackgroundW = 593;
constexpr int kBackgroundH = 456;

// Where the main window draws white commands and captions: these must stay dim
// and flat, whatever the artwork around them does.
const QRectF kMenuColumn(16, 150, 170, 211);
const QRectF kPanelArea(256, 125, 305, 291);

// Click areas of the credits and of the home page link, in window pixels.
struct Credit
{
    const char *role;
    const char *name;
    QRectF box;
};
const std::array<Credit, 3> kCredits{{
    {"Code:", "Rowan Pike", QRectF(512, 6, 75, 15)},
    {"Tests:", "Ellis Marr", QRectF(487, 21, 98, 15)},
    {"Art:", "Juno Castell", QRectF(486, 35, 106, 15)},
}};
const QRectF kHomePageBox(136, 424, 313, 25);
const char *const kHomePage = "http://vallorn.example.org/";
const QRectF kTitleArea(8, 8, 242, 122);

double groundTop(double x)
{
    return 398.0 + 14.0 * (fbm1(x / 70.0, 11, 3) - 0.5) + 6.0 * std::sin(x / 53.0);
}

double farHillTop(double x)
{
    return 330.0 - 45.0 * fbm1(x / 110.0, 23, 4) + 10.0 * std::sin(x / 80.0 + 1.0);
}

void drawBackgroundScene(QPainter &p)
{
    const int w = kBackgroundW, h = kBackgroundH;
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0.0, QColor(120, 160, 205));
    sky.setColorAt(0.7, QColor(215, 200, 190));
    sky.setColorAt(1.0, QColor(240, 215, 185));
    p.fillRect(QRectF(0, 0, w, h), sky);

    Rng rng(1001);
    // Clouds: clusters of soft discs.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        const QPointF c(rng.range(0, w), rng.range(20, 260));
        const double size = rng.range(18, 34);
        for (int k = 0; k < 6; ++k) {
            const QPointF pc = c + QPointF(rng.range(-2.2, 2.2) * size, rng.range(-0.5, 0.4) * size);
            const double r = size * rng.range(0.6, 1.0);
            p.setBrush(QColor(250, 245, 240, 150));
            p.drawEllipse(pc, r * 1.4, r);
        }
    }

    // Distant hills.
    QPainterPath far;
    far.moveTo(0, h);
    for (int x = 0; x <= w; x += 3)
        far.lineTo(x, farHillTop(x));
    far.lineTo(w, h);
    far.closeSubpath();
    p.setBrush(QColor(150, 160, 140));
    p.drawPath(far);

    // Foreground ground: grass lip over soil.
    QPainterPath ground;
    ground.moveTo(0, h);
    for (int x = 0; x <= w; x += 2)
        ground.lineTo(x, groundTop(x));
    ground.lineTo(w, h);
    ground.closeSubpath();
    QLinearGradient soil(0, 395, 0, h);
    soil.setColorAt(0.0, QColor(110, 80, 55));
    soil.setColorAt(1.0, QColor(60, 40, 30));
    p.setBrush(soil);
    p.setPen(outlinePen(QColor(50, 30, 20), 2.0));
    p.drawPath(ground);
    QPainterPath grass;
    for (int x = 0; x <= w; x += 2) {
        const QPointF pt(x, groundTop(x) + 3);
        if (x == 0)
            grass.moveTo(pt);
        else
            grass.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(outlinePen(QColor(110, 160, 70), 6.0));
    p.drawPath(grass);
    // Little stones in the soil.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const double x = rng.range(0, w);
        const double y = rng.range(groundTop(x) + 12, h);
        p.setBrush(QColor(90 + rng.below(40), 70, 55));
        p.drawEllipse(QPointF(x, y), rng.range(1.5, 4), rng.range(1, 2.5));
    }

    // The action along the top: a blast flinging a crate to the right.
    Rng blast(2024);
    drawExplosion(p, QPointF(322, 80), 38, blast);
    drawCrate(p, QPointF(418, 88), 34, 16, 2.0);
    p.setPen(outlinePen(QColor(255, 250, 240, 200), 2.0));
    for (int i = 0; i < 3; ++i) {
        const double y = 78 + i * 9;
        p.drawLine(QPointF(368, y + 4), QPointF(392, y));
    }

    // Our hero, standing between the menu and the panel.
    drawWorm(p, QPointF(218, groundTop(218) + 2), 1.0, WormStyle{});

    // Supplies in the bottom left corner.
    drawCrate(p, QPointF(58, groundTop(58) - 17), 36, -4, 2.0);
    drawBomb(p, QPointF(98, groundTop(98) - 9), 10);
}

// Recolours the natural-coloured scene into the faded reddish look: a
// brightness ramp from maroon to pale rose, with a little of the original hue
// left so shapes stay readable.
void gradeReddish(QImage &img, int k)
{
    struct Stop
    {
        double at;
        double r, g, b;
    };
    const std::array<Stop, 4> ramp{{{0, 36, 8, 10}, {90, 100, 32, 30}, {180, 150, 62, 52}, {255, 206, 122, 100}}};
    auto rampAt = [&](double y, double out[3]) {
        for (std::size_t i = 1; i < ramp.size(); ++i) {
            if (y <= ramp[i].at || i + 1 == ramp.size()) {
                const Stop &a = ramp[i - 1], &b = ramp[i];
                const double t = std::clamp((y - a.at) / (b.at - a.at), 0.0, 1.0);
                out[0] = a.r + (b.r - a.r) * t;
                out[1] = a.g + (b.g - a.g) * t;
                out[2] = a.b + (b.b - a.b) * t;
                return;
            }
        }
    };
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = row[x];
            double tone[3];
            rampAt(luma(qRed(c), qGreen(c), qBlue(c)), tone);
            const double keep = 0.18, fade = 0.12;
            // A faint paper grain, so the large flat areas do not look empty.
            const double paper = 1.0 + 0.06 * (fbm2(x / (9.0 * k), y / (9.0 * k), 515, 3) - 0.5);
            const double r = ((tone[0] * (1 - keep) + qRed(c) * keep) * (1 - fade) + 120 * fade) * paper;
            const double g = ((tone[1] * (1 - keep) + qGreen(c) * keep) * (1 - fade) + 45 * fade) * paper;
            const double b = ((tone[2] * (1 - keep) + qBlue(c) * keep) * (1 - fade) + 40 * fade) * paper;
            row[x] = qRgb(clampByte(r), clampByte(g), clampByte(b));
        }
    }
}

// 1 inside the rectangle, falling to 0 over `feather` pixels outside it.
double rectWeight(const QRectF &r, double x, double y, double feather)
{
    const double dx = std::max({r.left() - x, 0.0, x - r.right()});
    const double dy = std::max({r.top() - y, 0.0, y - r.bottom()});
    const double d = std::hypot(dx, dy);
    return d >= feather ? 0.0 : smoothStep(1.0 - d / feather);
}

// Flattens the areas under the window's white text: local contrast is mostly
// taken out and anything bright is pulled down, fading in over a wide margin
// so the areas do not show up as boxes.
void calmQuietAreas(QImage &img, int k)
{
    const QImage soft = boxBlur(img, 12 * k, 3);
    const double feather = 26.0, ceiling = 100.0, keepDetail = 0.3;
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        const auto *srow = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double lx = double(x) / k, ly = double(y) / k;
            const double m = std::max(rectWeight(kMenuColumn, lx, ly, feather), rectWeight(kPanelArea, lx, ly, feather));
            if (m <= 0.0)
                continue;
            const QRgb c = row[x], s = srow[x];
            const double k = (1.0 - keepDetail) * m;
            double r = qRed(c) + (qRed(s) - qRed(c)) * k;
            double g = qGreen(c) + (qGreen(s) - qGreen(c)) * k;
            double b = qBlue(c) + (qBlue(s) - qBlue(c)) * k;
            const double l = luma(clampByte(r), clampByte(g), clampByte(b));
            if (l > ceiling) {
                const double scale = 1.0 + (ceiling / l - 1.0) * m;
                r *= scale;
                g *= scale;
                b *= scale;
            }
            row[x] = qRgb(clampByte(r), clampByte(g), clampByte(b));
        }
    }
}

void drawTitle(QPainter &p)
{
    p.save();
    QPainterPath word;
    word.addText(0, 0, pixelFont(QStringLiteral("DejaVu Serif"), 62, true), QStringLiteral("Vallorn"));
    // A forward lean makes the wordmark read as lettering rather than type.
    word = QTransform().shear(-0.16, 0).map(word);
    const QRectF wb = word.boundingRect();
    const double k = std::min(1.0, 222.0 / wb.width());
    word = QTransform::fromTranslate(kTitleArea.left() + 6 - wb.left() * k, kTitleArea.top() + 8 - wb.top() * k)
               .scale(k, k)
               .map(word);
    const QRectF wordBox = word.boundingRect();

    QFont subFont = pixelFont(QStringLiteral("DejaVu Sans"), 19, true);
    subFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    QPainterPath sub;
    sub.addText(0, 0, subFont, QStringLiteral("Scheme Editor"));
    const QRectF sb = sub.boundingRect();
    sub.translate(wordBox.center().x() - sb.center().x() + 4, wordBox.bottom() + 14 - sb.top());

    QRectF all = wordBox.united(sub.boundingRect()).adjusted(-3, -3, 7, 8);
    if (!kTitleArea.contains(all))
        qFatal("title does not fit its area");

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 0, 0, 110));
    p.drawPath(word.translated(3, 4));
    p.drawPath(sub.translated(2, 3));

    QLinearGradient gold(0, wordBox.top(), 0, wordBox.bottom());
    gold.setColorAt(0.0, QColor(255, 240, 185));
    gold.setColorAt(0.55, QColor(245, 190, 90));
    gold.setColorAt(1.0, QColor(205, 110, 45));
    p.setPen(outlinePen(QColor(50, 12, 8), 5.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(word);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawPath(word);
    // A thin rule ties the two lines together.
    const double ruleY = wordBox.bottom() + 6;
    p.setPen(outlinePen(QColor(50, 12, 8), 4.0));
    p.drawLine(QPointF(wordBox.left() + 8, ruleY), QPointF(wordBox.right() - 6, ruleY));
    p.setPen(outlinePen(QColor(240, 180, 90), 2.0));
    p.drawLine(QPointF(wordBox.left() + 8, ruleY), QPointF(wordBox.right() - 6, ruleY));

    p.setPen(outlinePen(QColor(50, 12, 8), 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sub);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 215));
    p.drawPath(sub);
    p.restore();
}

// A soft dark patch that keeps small light text readable whatever lies beneath.
void drawShade(QPainter &p, const QRectF &r, int alpha)
{
    // Made at the resolution of the picture being drawn on.
    const int k = int(std::lround(p.worldTransform().m11()));
    const QSize logical(int(std::ceil(r.width())) + 24, int(std::ceil(r.height())) + 24);
    QImage patch(logical * k, QImage::Format_ARGB32_Premultiplied);
    patch.fill(Qt::transparent);
    {
        QPainter pp(&patch);
        pp.scale(k, k);
        pp.setRenderHint(QPainter::Antialiasing);
        pp.setPen(Qt::NoPen);
        pp.setBrush(QColor(30, 5, 5, alpha));
        pp.drawRoundedRect(QRectF(12, 12, r.width(), r.height()), 6, 6);
    }
    p.drawImage(QRectF(QPointF(r.left() - 12, r.top() - 12), QSizeF(logical)), boxBlur(patch, 3 * k, 2));
}

void drawLinkText(QPainter &p, const QRectF &box, const QFont &font, const QString &text, Qt::Alignment align,
                  const QColor &colour)
{
    QFont f = font;
    f.setUnderline(true);
    p.setFont(f);
    p.setPen(QColor(25, 5, 5, 160));
    p.drawText(box.translated(1, 1), int(align), text);
    p.setPen(colour);
    p.drawText(box, int(align), text);
}

void drawCredits(QPainter &p)
{
    const QFont font = pixelFont(QStringLiteral("Liberation Sans"), 11, false);
    const QFontMetricsF fm(font);
    const QColor roleColour(240, 215, 205), linkColour(255, 232, 160);
    const double gap = 4.0;

    QRectF shade;
    for (const Credit &c : kCredits) {
        const double roleW = fm.horizontalAdvance(QString::fromLatin1(c.role));
        shade = shade.united(QRectF(c.box.left() - gap - roleW - 3, c.box.top() + 1, roleW + gap + 3 + c.box.width(),
                                    c.box.height() - 2));
    }
    drawShade(p, shade.adjusted(-2, -1, 0, 1).intersected(QRectF(0, 0, kBackgroundW, kBackgroundH)), 120);

    for (const Credit &c : kCredits) {
        const QString name = QString::fromUtf8(c.name), role = QString::fromLatin1(c.role);
        // The name starts a pixel into its click area and must end inside it.
        const QRectF nameBox = c.box.adjusted(1, 0, 0, 0);
        if (fm.horizontalAdvance(name) + 1 > nameBox.width() || fm.height() > c.box.height())
            qFatal("credit name does not fit its click area: %s", c.name);
        drawLinkText(p, nameBox, font, name, Qt::AlignLeft | Qt::AlignVCenter, linkColour);

        p.setFont(font);
        const QRectF roleBox(0, c.box.top(), c.box.left() - gap, c.box.height());
        p.setPen(QColor(25, 5, 5, 160));
        p.drawText(roleBox.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, role);
        p.setPen(roleColour);
        p.drawText(roleBox, Qt::AlignRight | Qt::AlignVCenter, role);
    }
}

void drawHomePage(QPainter &p)
{
    const QFont font = pixelFont(QStringLiteral("Liberation Sans"), 13, true);
    const QFontMetricsF fm(font);
    const QString text = QString::fromLatin1(kHomePage);
    const double textW = fm.horizontalAdvance(text);
    if (textW + 8 > kHomePageBox.width() || fm.height() > kHomePageBox.height())
        qFatal("home page address does not fit its click area");
    const QRectF pill(kHomePageBox.center().x() - textW / 2 - 10, kHomePageBox.top() + 3, textW + 20,
                      kHomePageBox.height() - 6);
    drawShade(p, pill, 110);
    drawLinkText(p, kHomePageBox, font, text, Qt::AlignCenter, QColor(255, 232, 160));
}

QImage drawBackground(int k)
{
    QImage img = canvas(kBackgroundW, kBackgroundH, Qt::black, k);
    {
        QPainter p(&img);
        p.scale(k, k);
        p.setRenderHint(QPainter::Antialiasing);
        drawBackgroundScene(p);
    }
    img = img.convertToFormat(QImage::Format_RGB32);
    gradeReddish(img, k);
    calmQuietAreas(img, k);
    {
        QPainter p(&img);
        p.scale(k, k);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawTitle(p);
        drawCredits(p);
        drawHomePage(p);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Small pictures for the dialogs. Their windows are painted brown-red, so the
// pictures fade into that colour at their edges.

const QColor kDialogBrown(128, 64, 64);

void fillDialogBackdrop(QPainter &p, const QRectF &r, const QColor &glow)
{
    p.fillRect(r, kDialogBrown);
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.6);
    g.setColorAt(0.0, glow);
    g.setColorAt(1.0, QColor(kDialogBrown.red(), kDialogBrown.green(), kDialogBrown.blue(), 0));
    p.fillRect(r, g);
}

QImage drawFigureAtComputer(int k)
{
    const int s = 68;
    QImage img = canvas(s, s, kDialogBrown, k);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);
    fillDialogBackdrop(p, QRectF(0, 0, s, s), QColor(170, 100, 90));

    // Desk.
    p.setPen(outlinePen(QColor(60, 30, 20), 1.0));
    p.setBrush(QColor(175, 120, 75));
    p.drawRect(QRectF(-1, 55.5, s + 2, 14));

    // Monitor.
    const QColor line(40, 30, 30);
    p.setPen(outlinePen(line, 1.0));
    p.setBrush(QColor(205, 200, 190));
    p.drawPolygon(QPolygonF({QPointF(43, 46), QPointF(51, 46), QPointF(53, 53), QPointF(41, 53)}));
    p.drawRoundedRect(QRectF(37.5, 52.5, 19, 3.5), 1, 1);
    p.drawRoundedRect(QRectF(28.5, 14.5, 37, 32), 3, 3);
    QLinearGradient screen(0, 18, 0, 43);
    screen.setColorAt(0.0, QColor(60, 120, 200));
    screen.setColorAt(1.0, QColor(25, 55, 125));
    p.setBrush(screen);
    p.drawRect(QRectF(31.5, 17.5, 31, 25));
    // Something scheme-like on the screen: a list of lines, one highlighted.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const double y = 20 + i * 4.4;
        p.setBrush(i == 2 ? QColor(255, 220, 90) : QColor(220, 235, 255));
        p.drawRect(QRectF(34, y, 8 + ((i * 7) % 12), 1.6));
    }
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPolygon(QPolygonF({QPointF(32, 18), QPointF(46, 18), QPointF(32, 30)}));

    // The worm, leaning in to read.
    WormStyle style;
    style.outline = 1.0;
    p.translate(15, 62);
    p.rotate(6);
    drawWorm(p, QPointF(0, 0), 0.34, style);
    return img;
}

QImage drawBulb(int k)
{
    const int w = 34, h = 49;
    QImage img = canvas(w, h, kDialogBrown, k);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);
    fillDialogBackdrop(p, QRectF(0, 0, w, 36), QColor(255, 220, 120, 150));

    const QPointF c(17, 16);
    const double r = 12.5;
    QPainterPath glass;
    glass.moveTo(11.5, 33.5);
    glass.cubicTo(11.5, 28, 4.5, 24, 4.5, 16);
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
    for (int i = 1; i <= 6; ++i)
        coil.lineTo(14 + i, (i % 2) ? 17.5 : 20);
    p.setPen(outlinePen(QColor(200, 90, 20), 1.0));
    p.drawPath(coil);

    // Shine.
    p.setPen(outlinePen(QColor(255, 255, 255, 210), 1.6));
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
    return img;
}

// The failure report's picture: a warning sign, the same size as the bulb so
// that the two reports share a layout, but red and yellow where the bulb glows.
QImage drawWarningSign(int k)
{
    const int w = 34, h = 49;
    QImage img = canvas(w, h, kDialogBrown, k);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);
    fillDialogBackdrop(p, QRectF(0, 4, w, 40), QColor(235, 120, 60, 140));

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
    return img;
}

// ---------------------------------------------------------------------------
// The landscape photograph

double ridge(double x, std::uint32_t seed, double base, double height, double scale)
{
    // Folding the noise gives sharper peaks than plain fractal noise.
    const double n = fbm1(x / scale, seed, 5);
    const double folded = 1.0 - std::fabs(2.0 * n - 1.0);
    return base - height * (0.35 * n + 0.65 * folded);
}

void fillBelow(QPainter &p, int w, int h, const std::function<double(double)> &top, const QBrush &brush)
{
    QPainterPath path;
    path.moveTo(0, h);
    for (int x = 0; x <= w; ++x)
        path.lineTo(x, top(x));
    path.lineTo(w, h);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(path);
}

QImage drawLandscape(int k)
{
    const int w = 445, h = 617;
    QImage img = canvas(w, h, Qt::black, k);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 380);
    sky.setColorAt(0.0, QColor(38, 66, 130));
    sky.setColorAt(0.55, QColor(115, 145, 195));
    sky.setColorAt(0.85, QColor(235, 185, 150));
    sky.setColorAt(1.0, QColor(252, 205, 140));
    p.fillRect(QRectF(0, 0, w, h), sky);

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
        const double warm = std::clamp((y - 60) / 230.0, 0.0, 1.0);
        QLinearGradient streak(x, 0, x + len, 0);
        const QColor tint = mix(QColor(200, 205, 230), QColor(255, 200, 170), warm);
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
    for (int i = 0; i < 18; ++i) {
        const double y = shore + 3 + i * 2.6;
        const double half = 30 - i * 1.4 + rng.range(-4, 4);
        p.drawRect(QRectF(sun.x() - half + rng.range(-6, 6), y, 2 * half, 1.0));
    }

    auto nearHill = [](double x) { return 478.0 + 24.0 * (fbm1(x / 90.0, 59, 4) - 0.5) - 0.05 * x; };
    QLinearGradient hillShade(0, 430, 0, 560);
    hillShade.setColorAt(0.0, QColor(60, 95, 55));
    hillShade.setColorAt(1.0, QColor(35, 60, 35));
    fillBelow(p, w, h, nearHill, hillShade);

    // Bushes dotted over the hill, darker further down.
    for (int i = 0; i < 140; ++i) {
        const double x = rng.range(-10, w + 10);
        const double y = rng.range(nearHill(x) + 14, 560);
        const double r = rng.range(3, 7) * (0.6 + (y - 460) / 160.0);
        const QColor c = mix(QColor(75, 115, 60), QColor(30, 55, 30), std::clamp((y - 460) / 110.0, 0.0, 1.0));
        p.setBrush(mix(c, QColor(20, 40, 20), rng.range(0.0, 0.4)));
        p.drawEllipse(QPointF(x, y), r * 1.5, r);
    }

    // Firs along the near hill.
    for (double x = -4; x < w + 8; x += rng.range(6, 16)) {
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
        const double r = 1.0 + (y - 540) / 45.0;
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // A few birds.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 60), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF &b : {QPointF(120, 170), QPointF(142, 182), QPointF(101, 190), QPointF(210, 140)}) {
        QPainterPath bird;
        bird.moveTo(b + QPointF(-6, 0));
        bird.quadTo(b + QPointF(-3, -4), b);
        bird.quadTo(b + QPointF(3, -4), b + QPointF(6, 0));
        p.drawPath(bird);
    }
    p.end();

    addVignette(img, 0.35);
    addGrain(img, 5.0, 8080, k);
    return img;
}

// ---------------------------------------------------------------------------
// The tall greyscale photograph: a gnat clinging to a grass stalk.

constexpr int kGnatW = 710;
constexpr int kGnatH = 1563;

double stalkX(double y)
{
    return 320.0 + 58.0 * std::sin((kGnatH - y) / 1263.0 * kPi * 0.8);
}

double stalkWidth(double y)
{
    return 6.0 + 10.0 * std::clamp((y - 300.0) / 1263.0, 0.0, 1.0);
}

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
    p.setRenderHint(QPainter::Antialiasing);

    // The stalk, thick at the bottom and tapering, lit from the left.
    {
        QPolygonF stalk, shine;
        for (double y = 296; y <= h + 10; y += 4)
            stalk << QPointF(stalkX(y) + stalkWidth(y), y);
        for (double y = h + 10; y >= 296; y -= 4)
            stalk << QPointF(stalkX(y) - stalkWidth(y), y);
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
        ant.quadTo((base + tip) / 2 + QPointF(i == 0 ? -20 : 20, 0), tip);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(line, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(ant);
        p.setPen(QPen(QColor(40, 40, 40, 170), 1.0));
        for (int k = 2; k < 12; ++k) {
            const QPointF at = ant.pointAtPercent(k / 12.0);
            const double len = 10.0 * (1.0 - k / 14.0);
            p.drawLine(at, at + QPointF(-len, -len * 0.3));
            p.drawLine(at, at + QPointF(len, -len * 0.3));
        }
    }
    p.end();

    addGrain(img, 6.0, 9090);
    QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
    const int dotsPerMetre = int(std::lround(300.0 / 0.0254));
    grey.setDotsPerMeterX(dotsPerMetre);
    grey.setDotsPerMeterY(dotsPerMetre);
    return grey;
}

// ---------------------------------------------------------------------------
// The application icon: a gold "V" on a dark red rounded square.

enum class IconStyle
{
    Vga16,   // pure 16-colour palette entries, no antialiasing: needs no dithering
    Cube256, // flat colours that sit on the 6x6x6 cube, antialiased edges
    Full,    // gradients and soft edges, for the PNGs
};

QImage drawIcon(int s, IconStyle style, int k = 1)
{
    QImage img(s * k, s * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(k, k);
    const bool vga = style == IconStyle::Vga16;
    p.setRenderHint(QPainter::Antialiasing, !vga);

    const double margin = s >= 32 ? s / 16.0 : 0.0;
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
        QLinearGradient red(0, square.top(), 0, square.bottom());
        red.setColorAt(0.0, QColor(215, 50, 40));
        red.setColorAt(1.0, QColor(110, 10, 12));
        body = red;
        lid = QColor(255, 140, 120, 70);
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
    if (s <= 16) {
        // Pixel-aligned so both arms come out the same width.
        v = QPolygonF({QPointF(2, 3), QPointF(6, 3), QPointF(8, 9), QPointF(10, 3), QPointF(14, 3), QPointF(10, 13), QPointF(6, 13)});
    }
    if (s <= 16)
        p.setPen(Qt::NoPen);
    else
        p.setPen(vga ? QPen(border, 1.0) : outlinePen(border, std::max(1.0, s / 28.0)));
    p.setBrush(gold);
    p.drawPolygon(v);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The usual 16 colours of a 4-bit icon.
std::vector<QRgb> palette16()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A 6x6x6 colour cube plus 40 greys in between its grey steps.
std::vector<QRgb> palette256()
{
    std::vector<QRgb> pal;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                pal.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 1; i <= 40; ++i) {
        const int v = (255 * i + 20) / 41;
        pal.push_back(qRgb(v, v, v));
    }
    return pal;
}

int nearestIndex(QRgb c, const std::vector<QRgb> &pal)
{
    int best = 0;
    long bestD = -1;
    for (std::size_t i = 0; i < pal.size(); ++i) {
        // Weighted so that hue errors in green count the most, as the eye does.
        const long dr = qRed(c) - qRed(pal[i]), dg = qGreen(c) - qGreen(pal[i]), db = qBlue(c) - qBlue(pal[i]);
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

// The icon as its palette image looks: see-through below half alpha, every
// other pixel the nearest palette colour.
QImage onPalette(const QImage &argb, const std::vector<QRgb> &pal)
{
    QImage out = argb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qAlpha(row[x]) < 128 ? qRgba(0, 0, 0, 0) : (pal[std::size_t(nearestIndex(row[x], pal))] | 0xff000000U);
    }
    return out;
}

void putU16(QByteArray &out, std::uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

struct IcoImage
{
    int size;
    int bpp;
    QByteArray data; // BITMAPINFOHEADER, palette, colour bits, mask bits
};

// One palette image as an icon stores it: the header claims twice the height
// because the 1-bit transparency mask follows the colour rows, both bottom-up.
IcoImage encodeIcoImage(const QImage &argb, int bpp, const std::vector<QRgb> &pal)
{
    const int s = argb.width();
    const int xorStride = ((s * bpp + 31) / 32) * 4;
    const int andStride = ((s + 31) / 32) * 4;
    QByteArray xorBits(xorStride * s, '\0'), andBits(andStride * s, '\0');

    for (int y = 0; y < s; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        const int fileRow = s - 1 - y;
        for (int x = 0; x < s; ++x) {
            const QRgb c = row[x];
            int index = 0;
            if (qAlpha(c) < 128)
                andBits[fileRow * andStride + x / 8] = char(andBits[fileRow * andStride + x / 8] | (0x80 >> (x % 8)));
            else
                index = nearestIndex(c, pal);
            if (bpp == 8) {
                xorBits[fileRow * xorStride + x] = char(index);
            } else {
                char &byte = xorBits[fileRow * xorStride + x / 2];
                byte = char(byte | (x % 2 == 0 ? index << 4 : index));
            }
        }
    }

    IcoImage img{s, bpp, {}};
    QByteArray &d = img.data;
    putU32(d, 40);
    putU32(d, std::uint32_t(s));
    putU32(d, std::uint32_t(2 * s));
    putU16(d, 1);
    putU16(d, std::uint16_t(bpp));
    putU32(d, 0); // no compression
    putU32(d, std::uint32_t(xorBits.size() + andBits.size()));
    putU32(d, 0);
    putU32(d, 0);
    putU32(d, std::uint32_t(pal.size()));
    putU32(d, 0);
    for (QRgb c : pal) {
        d.append(char(qBlue(c)));
        d.append(char(qGreen(c)));
        d.append(char(qRed(c)));
        d.append('\0');
    }
    d.append(xorBits);
    d.append(andBits);
    return img;
}

QByteArray buildIco(const std::vector<IcoImage> &images)
{
    QByteArray out;
    putU16(out, 0);
    putU16(out, 1); // icon, not cursor
    putU16(out, std::uint16_t(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const IcoImage &img : images) {
        out.append(char(img.size >= 256 ? 0 : img.size));
        out.append(char(img.size >= 256 ? 0 : img.size));
        out.append(char(img.bpp >= 8 ? 0 : 1 << img.bpp));
        out.append('\0');
        putU16(out, 1);
        putU16(out, std::uint16_t(img.bpp));
        putU32(out, std::uint32_t(img.data.size()));
        putU32(out, offset);
        offset += std::uint32_t(img.data.size());
    }
    for (const IcoImage &img : images)
        out.append(img.data);
    return out;
}

// ---------------------------------------------------------------------------
// Output

bool ensureDir(const QString &path)
{
    if (QDir().mkpath(path))
        return true;
    std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
    return false;
}

bool saveJpeg(const QImage &img, const QString &path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (writer.write(img)) {
        std::printf("wrote %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
        return true;
    }
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

bool savePng(const QImage &img, const QString &path)
{
    QImageWriter writer(path, "png");
    if (writer.write(img)) {
        std::printf("wrote %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
        return true;
    }
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

bool saveBytes(const QByteArray &bytes, const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) {
        std::printf("wrote %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", qPrintable(args.value(0)));
        return 2;
    }
    const QString root = args.at(1);
    const QString pictures = root + QStringLiteral("/pictures");
    const QString icons = root + QStringLiteral("/icons");

    bool ok = ensureDir(pictures) && ensureDir(icons);
    // The gnat photograph is over four times the size of its box already.
    for (int k : {1, 2}) {
        const QString suffix = k == 1 ? QStringLiteral(".jpg") : QStringLiteral("@2x.jpg");
        ok = ok && saveJpeg(drawBackground(k), pictures + QStringLiteral("/background") + suffix);
        ok = ok && saveJpeg(drawFigureAtComputer(k), pictures + QStringLiteral("/form1_figure") + suffix);
        ok = ok && saveJpeg(drawBulb(k), pictures + QStringLiteral("/form5_bulb") + suffix);
        ok = ok && saveJpeg(drawWarningSign(k), pictures + QStringLiteral("/failure_warning") + suffix);
        ok = ok && saveJpeg(drawLandscape(k), pictures + QStringLiteral("/form6_photo") + suffix);
    }
    ok = ok && saveJpeg(drawGnatPhoto(), pictures + QStringLiteral("/form7_photo.jpg"));

    if (ok) {
        const std::vector<QRgb> pal16 = palette16(), pal256 = palette256();
        const std::vector<IcoImage> images{
            encodeIcoImage(drawIcon(32, IconStyle::Vga16), 4, pal16),
            encodeIcoImage(drawIcon(16, IconStyle::Vga16), 4, pal16),
            encodeIcoImage(drawIcon(32, IconStyle::Cube256), 8, pal256),
            encodeIcoImage(drawIcon(16, IconStyle::Cube256), 8, pal256),
        };
        ok = saveBytes(buildIco(images), icons + QStringLiteral("/vallorn.ico"));
        // The window icon's two sizes at 2x, as the icon file's 256-colour images look.
        for (int size : {16, 32}) {
            ok = ok && savePng(onPalette(drawIcon(size, IconStyle::Cube256, 2), pal256),
                               icons + QStringLiteral("/window%1@2x.png").arg(size));
        }
    }

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (!ok)
            break;
        // Each size also at 2x, in the theme's folder for screens scaled by two.
        for (int k : {1, 2}) {
            const QString dir = icons + QStringLiteral("/hicolor/%1x%1%2/apps").arg(size).arg(k == 1 ? QString() : QStringLiteral("@2"));
            ok = ok && ensureDir(dir)
                && savePng(drawIcon(size, IconStyle::Full, k), dir + QStringLiteral("/vallorn-scheme-editor.png"));
        }
    }
    return ok ? 0 : 1;
}
