// Turns the pictures that the main window shows at start into pixel arrays
// compiled into the program, so that start-up decodes nothing.
//
//   vallorn-bake-pictures OUT.cpp SYMBOL=FILE@WIDTHxHEIGHT...
//
// A file holding several images (an icon) gives its deepest image of exactly
// that size; a single picture is scaled smoothly to the size, as a stretching
// picture control would draw it.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

struct Request {
    QString symbol;
    QString file;
    QSize size;
};

std::optional<Request> parse(const QString &arg)
{
    static const QRegularExpression form(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.+)@(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = form.match(arg);
    if (!m.hasMatch())
        return std::nullopt;
    return Request{m.captured(1), m.captured(2), QSize(m.captured(3).toInt(), m.captured(4).toInt())};
}

// The bits per pixel of each image of an icon file, in file order. The reader
// hands every image over in 32 bits, so only the directory tells them apart.
QList<int> iconBitCounts(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    const auto word = [&data](int at) {
        return at + 1 < data.size() ? quint8(data[at]) | quint8(data[at + 1]) << 8 : 0;
    };
    QList<int> bits;
    for (int i = 0; i < word(4); ++i)
        bits.append(word(6 + 16 * i + 6)); // ICONDIRENTRY.wBitCount
    return bits;
}

QImage bake(const Request &request, QString *error)
{
    QImageReader reader(request.file);
    if (reader.imageCount() > 1) {
        const QList<int> bits = iconBitCounts(request.file);
        QImage best;
        int bestBits = -1;
        for (int i = 0; i < reader.imageCount() && i < bits.size(); ++i) {
            if (!reader.jumpToImage(i))
                break;
            const QImage image = reader.read();
            if (image.size() == request.size && bits[i] > bestBits) {
                best = image;
                bestBits = bits[i];
            }
        }
        if (best.isNull())
            *error = QStringLiteral("holds no %1x%2 image").arg(request.size.width()).arg(request.size.height());
        return best.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return image;
    }
    const QImage scaled = image.size() == request.size
        ? image
        : image.scaled(request.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The window's own pixel format, so that painting is a plain copy: a
    // picture in any other format is converted again at every repaint.
    return scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
}

const char *formatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32: return "QImage::Format_RGB32";
    case QImage::Format_ARGB32_Premultiplied: return "QImage::Format_ARGB32_Premultiplied";
    default: return "QImage::Format_Invalid"; // bake() makes only the two above
    }
}

// Lines padded to four bytes, as QImage needs. The bytes are one string
// literal, a line per row: the compiler reads that many times faster than a
// list of numbers, which matters for the 2x pictures.
// Each array starts on a 64 kB boundary. The kernel maps a file's pages in
// aligned 64 kB runs around each one read ("fault-around"): unaligned, showing
// the background also made part of the unused 2x background resident, and the
// program's small read-only tables pulled in the 2x icons beside them.
// Windows object files cannot align past 8 kB; there a page (4 kB) it is.
void write(QTextStream &out, const QString &symbol, const QImage &image)
{
    const int bytesPerLine = (image.width() * image.depth() / 8 + 3) / 4 * 4;
    static const char hex[] = "0123456789abcdef";
    out << "\nnamespace {\nVALLORN_BAKED_ALIGN const unsigned char " << symbol << "Data[] =\n";
    QByteArray line;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *pixels = image.constScanLine(y);
        line = "\"";
        for (int at = 0; at < bytesPerLine; ++at) {
            const uchar byte = at < image.bytesPerLine() ? pixels[at] : 0;
            line += "\\x";
            line += hex[byte >> 4];
            line += hex[byte & 15];
        }
        line += "\"\n";
        out << line;
    }
    out << ";\n}\nconst BakedPicture " << symbol << " = {" << image.width() << ", " << image.height()
        << ", " << bytesPerLine << ", " << formatName(image.format()) << ", " << symbol << "Data};\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vallorn-bake-pictures OUT.cpp SYMBOL=FILE@WIDTHxHEIGHT...\n");
        return 2;
    }

    QSaveFile file(args.first());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.first()), qPrintable(file.errorString()));
        return 1;
    }
    QTextStream out(&file);
    out << "// Made by vallorn-bake-pictures from the pictures in resources/. Do not edit.\n"
           "#include <bakedpictures/bakedpictures.h>\n\n"
           "#ifdef _WIN32\n#define VALLORN_BAKED_ALIGN alignas(4096)\n#else\n"
           "#define VALLORN_BAKED_ALIGN alignas(65536)\n#endif\n\nnamespace bakedpictures {\n";
    for (const QString &arg : args.mid(1)) {
        const std::optional<Request> request = parse(arg);
        if (!request) {
            std::fprintf(stderr, "not SYMBOL=FILE@WIDTHxHEIGHT: %s\n", qPrintable(arg));
            return 2;
        }
        QString error;
        const QImage image = bake(*request, &error);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(request->file), qPrintable(error));
            return 1;
        }
        write(out, request->symbol, image);
    }
    out << "\n} // namespace bakedpictures\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.first()), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
