#include "startuplook.h"

#include <QLabel>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace startuplook {

namespace {

// A text area's figure: the largest difference, in any colour channel, of
// the mean over a square of kSquare x kSquare pixels, in levels of 255. The
// square evens out the edges that another rasteriser draws a little lighter
// or darker, not a stroke that is moved or gone. Measured with the commands'
// Liberation Sans Bold 12 px: Debian 13 against Debian 12, at most 2.3; a
// command's text moved by one pixel, 36 to 51; one letter changed, 19 to 71,
// and 8.0 for the smallest change that shows ("i" to "l"). An "l" turned into
// a capital "I", alike in this font, measures 3.4 and passes.
constexpr int kSquare = 5;
constexpr double kTextLimit = 4.5;

double blurredDifference(const QImage &shown, const QImage &reference, const QRect &area)
{
    const int w = area.width(), h = area.height();
    // Per channel, the sums of the differences over every rectangle from the
    // area's top left, so that each square's sum takes four look-ups.
    std::vector<long> sums(size_t(w + 1) * size_t(h + 1) * 3, 0);
    auto at = [&](int x, int y, int c) -> long & {
        return sums[(size_t(y) * size_t(w + 1) + size_t(x)) * 3 + size_t(c)];
    };
    for (int y = 0; y < h; ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(shown.constScanLine(area.top() + y)) + area.left();
        const QRgb *b = reinterpret_cast<const QRgb *>(reference.constScanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x) {
            const int d[3] = {qRed(a[x]) - qRed(b[x]), qGreen(a[x]) - qGreen(b[x]), qBlue(a[x]) - qBlue(b[x])};
            for (int c = 0; c < 3; ++c)
                at(x + 1, y + 1, c) = d[c] + at(x, y + 1, c) + at(x + 1, y, c) - at(x, y, c);
        }
    }
    const int side = std::min({kSquare, w, h});
    long largest = 0;
    for (int y = 0; y + side <= h; ++y) {
        for (int x = 0; x + side <= w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const long sum = at(x + side, y + side, c) - at(x, y + side, c) - at(x + side, y, c) + at(x, y, c);
                largest = std::max(largest, std::labs(sum));
            }
        }
    }
    return side > 0 ? double(largest) / (side * side) : 0.0;
}

QString boxText(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

std::vector<TextArea> textAreas(const QWidget &window)
{
    std::vector<TextArea> areas;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(&window))
            continue;
        areas.push_back({label->objectName(), label->contentsRect().translated(label->mapTo(&window, QPoint()))});
    }
    return areas;
}

std::optional<QRect> widgetBox(const QWidget &window, const QString &name)
{
    const QWidget *widget = window.findChild<QWidget *>(name);
    if (!widget)
        return std::nullopt;
    return QRect(widget->mapTo(&window, QPoint()), widget->size());
}

bool Verdict::passed() const
{
    return std::all_of(measures.begin(), measures.end(), [](const Measure &m) { return m.passed; });
}

QString Verdict::report(bool all) const
{
    QStringList lines;
    for (const Measure &m : measures) {
        if (all || !m.passed)
            lines << QStringLiteral("%1 %2: %3 %4, limit %5%6")
                         .arg(m.passed ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), m.region, m.what,
                              QString::number(m.figure, 'g', 4), QString::number(m.limit, 'g', 4),
                              m.where.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m.where));
    }
    return lines.join(QLatin1Char('\n'));
}

Verdict compare(const QImage &shownImage, const QImage &referenceImage, const std::vector<TextArea> &text,
                const std::optional<QRect> &marked)
{
    Verdict verdict;
    if (shownImage.size() != referenceImage.size()) {
        verdict.measures.push_back({QStringLiteral("the window"), QStringLiteral("differing sizes"), 1, 0, false,
                                    QStringLiteral("%1x%2, the reference %3x%4")
                                        .arg(shownImage.width())
                                        .arg(shownImage.height())
                                        .arg(referenceImage.width())
                                        .arg(referenceImage.height())});
        return verdict;
    }
    const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
    const QImage reference = referenceImage.convertToFormat(QImage::Format_RGB32);
    const QRect whole = shown.rect();

    QRegion loose;
    for (const TextArea &area : text) {
        const QRect rect = area.rect & whole;
        loose += rect;
        const double figure = blurredDifference(shown, reference, rect);
        verdict.measures.push_back({QStringLiteral("text of %1 (%2)").arg(area.name, boxText(rect)),
                                    QStringLiteral("largest difference of the %1x%1-pixel mean").arg(kSquare),
                                    figure, kTextLimit, figure <= kTextLimit, {}});
    }

    // The focus mark is the command's frame redrawn in another colour, so
    // every pixel of that frame must differ.
    QRegion ring;
    if (marked) {
        const QRect box = *marked & whole;
        ring = QRegion(box) - QRegion(box.adjusted(1, 1, -1, -1));
        int unchanged = 0;
        for (const QRect &r : ring) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    unchanged += shown.pixel(x, y) == reference.pixel(x, y);
        }
        verdict.measures.push_back({QStringLiteral("focus mark round %1").arg(boxText(box)),
                                    QStringLiteral("frame pixels as in the reference"), double(unchanged), 0,
                                    unchanged == 0, {}});
    }

    // Everything else: the pictures and the frames.
    const QRegion exact = QRegion(whole) - loose - ring;
    int differing = 0;
    QRect spread;
    for (const QRect &r : exact) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                if (a[x] != b[x]) {
                    ++differing;
                    spread |= QRect(x, y, 1, 1);
                }
            }
        }
    }
    verdict.measures.push_back({QStringLiteral("pictures and frames"), QStringLiteral("differing pixels"),
                                double(differing), 0, differing == 0,
                                differing ? QStringLiteral("within %1").arg(boxText(spread)) : QString()});
    return verdict;
}

} // namespace startuplook
