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

#include "icon.h"
#include "icowriter.h"
#include "pictures.h"

#include <windowfacts/windowfacts.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>
#include <vector>

using namespace picturegen;

namespace {

struct Picture {
    const char *file;          // under pictures/, without ".jpg"
    QImage (*draw)(int scale);
    std::vector<int> scales;   // 2 is written as "@2x"
};

const Picture kPictures[] = {
    {"background", drawBackground, {1, 2}},
    {"form1_figure", drawFigureAtComputer, {1, 2}},
    {"form5_bulb", drawBulb, {1, 2}},
    {"failure_warning", drawWarningSign, {1, 2}},
    {"form6_photo", drawLandscape, {1, 2}},
    {"form7_photo", [](int) { return drawGnatPhoto(); }, {1}},
};

bool ensureDir(const QString &path)
{
    if (QDir().mkpath(path))
        return true;
    std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
    return false;
}

bool saveImage(const QImage &img, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(90);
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

bool writeIcons(const QString &icons)
{
    bool ok = saveBytes(iconFile(), icons + QStringLiteral("/vallorn.ico"));
    for (int size : windowfacts::kIconFileSizes) {
        ok = ok && saveImage(windowIconAt2x(size), icons + QStringLiteral("/window%1@2x.png").arg(size), "png");
    }
    for (int size : windowfacts::kThemeIconSizes) {
        // Each size also at 2x, in the theme's folder for screens scaled by two.
        for (int k : {1, 2}) {
            const QString dir = icons + QStringLiteral("/hicolor/%1x%1%2/apps").arg(size).arg(k == 1 ? QString() : QStringLiteral("@2"));
            ok = ok && ensureDir(dir)
                && saveImage(drawIcon(size, IconStyle::Full, k), dir + QStringLiteral("/" VALLORN_PROGRAM ".png"), "png");
        }
    }
    return ok;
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
    const QString pictures = args.at(1) + QStringLiteral("/pictures");
    const QString icons = args.at(1) + QStringLiteral("/icons");

    bool ok = ensureDir(pictures) && ensureDir(icons);
    for (const Picture &picture : kPictures) {
        for (int k : picture.scales) {
            const QString name = QString::fromLatin1(picture.file) + (k == 1 ? QString() : QStringLiteral("@%1x").arg(k));
            ok = ok && saveImage(picture.draw(k), pictures + '/' + name + QStringLiteral(".jpg"), "jpeg");
        }
    }
    ok = ok && writeIcons(icons);
    return ok ? 0 : 1;
}
