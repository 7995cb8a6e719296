#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

// The editor's start-up look against a reference picture, region by region.
// Pictures and frames are the program's own pixels and must match exactly.
// Text is drawn by the system's font rasteriser, whose anti-aliasing differs
// between releases: there a moved or changed text must show, its edges may not.
namespace startuplook {

// Where a widget of the window draws text: the inside of its frame.
struct TextArea {
    QString name; // the widget's object name
    QRect rect;   // in the window's coordinates
};

// The text areas of every label of `window` that shows text, read from the
// widgets themselves, so that a control that moves takes its area along.
std::vector<TextArea> textAreas(const QWidget &window);

// The frame of the widget named `name`, in the window's coordinates, or none.
std::optional<QRect> widgetBox(const QWidget &window, const QString &name);

// One region's figure against its limit.
struct Measure {
    QString region;
    QString what; // what the figure counts
    double figure;
    double limit;
    bool passed;
    QString where; // where the differences are, when that helps
};

struct Verdict {
    std::vector<Measure> measures;
    bool passed() const;
    // One line per region: the failed ones, or every one with `all`.
    QString report(bool all = false) const;
};

// Compares `shown` with `reference` (the same size): the text areas by the
// text rule, everything else pixel for pixel. With `marked`, the box of the
// command that has the keyboard's focus mark: its frame must differ from the
// reference at every pixel (the mark), its text still match.
Verdict compare(const QImage &shown, const QImage &reference, const std::vector<TextArea> &text,
                const std::optional<QRect> &marked = std::nullopt);

} // namespace startuplook
