/*
 * Paints the main window's background at k times its logical 593 x 456 size, in three passes.
 * First a landscape scene is drawn with fixed random seeds, so every run gives the same picture.
 * Then the whole image is regraded into a reddish palette, and the areas under the menu column and
 * the panel are flattened. Last, the title, the credits and the home page link are painted on top.
 * All painters are scaled by k, so every coordinate here is in logical pixels, and the rectangles
 * come from windowfacts. Any text that does not fit its area stops the program with qFatal.
 */
#include "pictures.h"

#include "cartoon.h"
#include "paint.h"

#include <windowfacts/windowfacts.h>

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

// Logical size that all drawing coordinates use; the image itself is k times it in each direction.
constexpr int kBackgroundW = 593;
constexpr int kBackgroundH = 456;

QRectF rectOf(const windowfacts::Box &b)
{
    return QRectF(b.left, b.top, b.width, b.height);
}

// These must stay dim and flat, whatever the artwork around them does.
const QRectF kMenuColumn = rectOf(windowfacts::kMenuColumn);
// Compared against logical coordinates in calmQuietAreas, so these rectangles need no scaling by
// k.
const QRectF kPanelArea = rectOf(windowfacts::kPanelArea);

// The click areas of the credits and of the home page link.
const QRectF kHomePageBox = rectOf(windowfacts::kHomePageBox);
// The wordmark and subtitle must fit inside this box, and drawTitle stops the program if they do
// not.
const QRectF kTitleArea(8, 8, 242, 122);

double groundTop(double x)
{
    // A baseline of 398 logical pixels moved by fbm1 noise and a slow sine. The same x always
    // gives the same height, so the grass, stones and figures placed with it sit on the drawn
    // ground.
    return 398.0 + 14.0 * (fbm1(x / 70.0, 11, 3) - 0.5) + 6.0 * std::sin(x / 53.0);
}

double farHillTop(double x)
{
    // Subtracting the noise raises the hills where fbm1 is large; the sine adds a gentle long
    // wave.
    return 330.0 - 45.0 * fbm1(x / 110.0, 23, 4) + 10.0 * std::sin(x / 80.0 + 1.0);
}

void drawBackgroundScene(QPainter &p)
{
    const int w = kBackgroundW, h = kBackgroundH;
    // The gradient ends at y 360; below that the fill keeps the last colour.
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0.0, QColor(120, 160, 205));
    sky.setColorAt(0.7, QColor(215, 200, 190));
    sky.setColorAt(1.0, QColor(240, 215, 185));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // Fixed seed 1001 drives both the clouds and the stones. Any extra rng call added before the
    // stones would move every stone.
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
    p.setBrush(QColor(150, 160, 140));
    p.drawPath(areaBelow(w, h, 3, farHillTop));

    // Foreground ground: grass lip over soil.
    const QPainterPath ground = areaBelow(w, h, 2, groundTop);
    QLinearGradient soil(0, 395, 0, h);
    soil.setColorAt(0.0, QColor(110, 80, 55));
    soil.setColorAt(1.0, QColor(60, 40, 30));
    p.setBrush(soil);
    p.setPen(outlinePen(QColor(50, 30, 20), 2.0));
    p.drawPath(ground);
    QPainterPath grass;
    // Sampled every 2 pixels and drawn 3 pixels below the ground line, so the thick green stroke
    // reads as a grass lip on the soil.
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
        // Each stone lies at least 12 pixels below the ground top at its x, so it stays inside the
        // soil.
        const double y = rng.range(groundTop(x) + 12, h);
        p.setBrush(QColor(90 + rng.below(40), 70, 55));
        p.drawEllipse(QPointF(x, y), rng.range(1.5, 4), rng.range(1, 2.5));
    }

    // The action along the top: a blast flinging a crate to the right.
    Rng blast(2024);
    drawExplosion(p, QPointF(322, 80), 38, blast);
    drawCrate(p, QPointF(418, 88), 34, 16, 2.0);
    p.setPen(outlinePen(QColor(255, 250, 240, 200), 2.0));
    // Three short slanted streaks between the blast and the crate suggest its flight.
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
    // Stops of the luma ramp from 0 to 255. For example, luma 45 lies halfway between 0 and 90,
    // giving (68, 20, 20).
    const std::array<Stop, 4> ramp{{{0, 36, 8, 10}, {90, 100, 32, 30}, {180, 150, 62, 52}, {255, 206, 122, 100}}};
    auto rampAt = [&](double y, double out[3]) {
        for (std::size_t i = 1; i < ramp.size(); ++i) {
            // The last segment also takes any luma past its upper stop; the clamp then holds t at
            // 1.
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
            // 18% of the original colour is kept, then 12% is faded toward (120, 45, 40).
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
    // Distance from the point to the rectangle along each axis; it is zero inside the rectangle.
    const double dx = std::max({r.left() - x, 0.0, x - r.right()});
    const double dy = std::max({r.top() - y, 0.0, y - r.bottom()});
    const double d = std::hypot(dx, dy);
    // For example, with a feather of 26, a point 13 pixels outside gets smoothStep(0.5), and
    // inside it gets smoothStep(1).
    return d >= feather ? 0.0 : smoothStep(1.0 - d / feather);
}

// Flattens the areas under the window's white text: local contrast is mostly
// taken out and anything bright is pulled down, fading in over a wide margin
// so the areas do not show up as boxes.
void calmQuietAreas(QImage &img, int k)
{
    // The blur radius grows with k, so the softening covers the same logical width at 2x.
    const QImage soft = boxBlur(img, 12 * k, 3);
    const double feather = 26.0, ceiling = 100.0, keepDetail = 0.3;
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        const auto *srow = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Logical coordinates, so the weights do not depend on k.
            const double lx = double(x) / k, ly = double(y) / k;
            // Taking the larger weight means that where the two feathered areas overlap they do
            // not add up.
            const double m = std::max(rectWeight(kMenuColumn, lx, ly, feather), rectWeight(kPanelArea, lx, ly, feather));
            if (m <= 0.0)
                continue;
            const QRgb c = row[x], s = srow[x];
            // Inside the loop this k is the blend amount, not the scale. At m = 1 the colour moves
            // 70% of the way to the blurred one.
            const double k = (1.0 - keepDetail) * m;
            double r = qRed(c) + (qRed(s) - qRed(c)) * k;
            double g = qGreen(c) + (qGreen(s) - qGreen(c)) * k;
            double b = qBlue(c) + (qBlue(s) - qBlue(c)) * k;
            const double l = luma(clampByte(r), clampByte(g), clampByte(b));
            if (l > ceiling) {
                // For example, at l = 200 and m = 1 the scale is 0.5, bringing luma to 100; at m =
                // 0.5 it is 0.75.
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
    // Built as a path so it can be sheared, measured and scaled as a shape.
    word.addText(0, 0, pixelFont(QStringLiteral("DejaVu Serif"), 62, true), QStringLiteral("Vallorn"));
    // A forward lean makes the wordmark read as lettering rather than type.
    word = QTransform().shear(-0.16, 0).map(word);
    const QRectF wb = word.boundingRect();
    // Fitted to 222 pixels of width, but only ever shrunk: k is at most 1.
    const double k = std::min(1.0, 222.0 / wb.width());
    // Puts the scaled word's top left corner 6 and 8 pixels inside the title area.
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

    // The padding covers the drop shadow offsets and the outline strokes, so the check below tests
    // everything that gets painted.
    QRectF all = wordBox.united(sub.boundingRect()).adjusted(-3, -3, 7, 8);
    // qFatal aborts the generator, so a title that overflows never reaches a picture.
    if (!kTitleArea.contains(all))
        qFatal("title does not fit its area");

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 0, 0, 110));
    // Shadow first, then the outline, then the fill on top. The fill hides the inner half of the
    // stroke, leaving the outline outside the letters.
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
    // A 12 pixel margin on each side leaves room for the blur to fade out.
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
    for (const windowfacts::Credit &c : windowfacts::kCredits) {
        const QRectF box = rectOf(c.box);
        const double roleW = fm.horizontalAdvance(QString::fromLatin1(c.role));
        // Each credit's shade spans its role text, the gap and the click box; the union covers all
        // credits as one patch.
        shade = shade.united(QRectF(box.left() - gap - roleW - 3, box.top() + 1, roleW + gap + 3 + box.width(),
                                    box.height() - 2));
    }
    // Clipped to the picture, so the patch cannot reach past its edges.
    drawShade(p, shade.adjusted(-2, -1, 0, 1).intersected(QRectF(0, 0, kBackgroundW, kBackgroundH)), 120);

    for (const windowfacts::Credit &c : windowfacts::kCredits) {
        const QRectF box = rectOf(c.box);
        const QString name = QString::fromUtf8(c.name), role = QString::fromLatin1(c.role);
        // The name starts a pixel into its click area and must end inside it.
        const QRectF nameBox = box.adjusted(1, 0, 0, 0);
        // One pixel of inset plus the text width must fit the click area, and the line height must
        // fit its height.
        if (fm.horizontalAdvance(name) + 1 > nameBox.width() || fm.height() > box.height())
            qFatal("credit name does not fit its click area: %s", c.name);
        drawLinkText(p, nameBox, font, name, Qt::AlignLeft | Qt::AlignVCenter, linkColour);

        p.setFont(font);
        // The role box runs from the left edge to a gap before the click area, right aligned, so
        // the role ends next to its name.
        const QRectF roleBox(0, box.top(), box.left() - gap, box.height());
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
    const QString text = QString::fromLatin1(windowfacts::kHomePage);
    const double textW = fm.horizontalAdvance(text);
    // Keeps at least 8 pixels of slack across the click area.
    if (textW + 8 > kHomePageBox.width() || fm.height() > kHomePageBox.height())
        qFatal("home page address does not fit its click area");
    // A pill centred on the text, 10 pixels wider on each side and inset 3 pixels top and bottom.
    const QRectF pill(kHomePageBox.center().x() - textW / 2 - 10, kHomePageBox.top() + 3, textW + 20,
                      kHomePageBox.height() - 6);
    drawShade(p, pill, 110);
    drawLinkText(p, kHomePageBox, font, text, Qt::AlignCenter, QColor(255, 232, 160));
}

} // namespace

QImage drawBackground(int k)
{
    // Drawn at k times the logical size; the painter below scales by k to match.
    QImage img = canvas(kBackgroundW, kBackgroundH, Qt::black, k);
    {
        QPainter p(&img);
        p.scale(k, k);
        p.setRenderHint(QPainter::Antialiasing);
        drawBackgroundScene(p);
    }
    // gradeReddish and calmQuietAreas read and write scanlines as opaque QRgb, which needs this
    // 32-bit format.
    img = img.convertToFormat(QImage::Format_RGB32);
    // Regrading comes before the calming and before the text, so the title and link colours stay
    // as painted.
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

} // namespace picturegen
