/*
 * Writes a Windows .ico by hand. Each size is drawn twice: in Vga16 style with the 16-colour
 * palette at 4 bits per pixel, and in Cube256 style with a 256-entry palette at 8 bits per pixel.
 * encodeIcoImage maps each pixel to its nearest palette index, or to the transparency mask when
 * alpha is below half. It then packs the colour rows and mask rows bottom-up behind a bitmap
 * header and the palette. buildIco writes the directory, with each image's size and offset, and
 * then appends the images in the same order. onPalette applies the same alpha threshold and
 * nearestIndex mapping to give a preview of a palette image.
 */
#include "icowriter.h"

#include "icon.h"

#include <windowfacts/windowfacts.h>

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace picturegen {
namespace {

// The usual 16 colours of a 4-bit icon.
std::vector<QRgb> palette16()
{
    // A pixel's value is its position in this list. All four Vga16 colours in the icon appear here
    // exactly, so nearestIndex maps them to an exact match.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A 6x6x6 colour cube plus 40 greys in between its grey steps.
std::vector<QRgb> palette256()
{
    std::vector<QRgb> pal;
    // This gives 216 entries, with red changing slowest, in steps of 51. Cube256 colours such as
    // (153, 0, 0) fall exactly on the cube.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                pal.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 1; i <= 40; ++i) {
        // The +20 rounds the division by 41, so for example i=1 gives 275/41 = 6. Together with
        // the 216 cube entries this makes exactly 256 entries.
        const int v = (255 * i + 20) / 41;
        pal.push_back(qRgb(v, v, v));
    }
    return pal;
}

// This is a linear scan over the palette using a weighted squared distance. Because the comparison
// is strict, a tie keeps the earlier index. An empty palette returns 0.
int nearestIndex(QRgb c, const std::vector<QRgb> &pal)
{
    int best = 0;
    // A value of -1 means no entry has been compared yet. Real distances are never negative.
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
    // The conversion makes every scan line hold 32-bit QRgb values with straight alpha, which the
    // cast below relies on.
    QImage out = argb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qAlpha(row[x]) < 128 ? qRgba(0, 0, 0, 0) : (pal[std::size_t(nearestIndex(row[x], pal))] | 0xff000000U);
    }
    return out;
}

// Values are written little-endian, low byte first, as the ICO and bitmap headers expect.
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

// size is both the width and the height. bpp is 4 or 8.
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
    // Each row is padded to a multiple of 4 bytes. For s=16 at 4 bpp, 64 bits make 8 bytes. The 16
    // mask bits per row are padded to 4 bytes.
    const int xorStride = ((s * bpp + 31) / 32) * 4;
    const int andStride = ((s + 31) / 32) * 4;
    QByteArray xorBits(xorStride * s, '\0'), andBits(andStride * s, '\0');

    for (int y = 0; y < s; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // Rows are stored bottom-up, so image row 0 goes last in the file.
        const int fileRow = s - 1 - y;
        for (int x = 0; x < s; ++x) {
            const QRgb c = row[x];
            int index = 0;
            // The first pixel of a byte uses the high bit, so x=3 sets 0x10. A transparent pixel
            // keeps colour index 0.
            if (qAlpha(c) < 128)
                andBits[fileRow * andStride + x / 8] = char(andBits[fileRow * andStride + x / 8] | (0x80 >> (x % 8)));
            else
                index = nearestIndex(c, pal);
            if (bpp == 8) {
                xorBits[fileRow * xorStride + x] = char(index);
            } else {
                char &byte = xorBits[fileRow * xorStride + x / 2];
                // An even x goes into the high nibble and an odd x into the low nibble. The
                // buffers start zeroed, so OR-ing is enough.
                byte = char(byte | (x % 2 == 0 ? index << 4 : index));
            }
        }
    }

    IcoImage img{s, bpp, {}};
    QByteArray &d = img.data;
    // The header is 40 bytes, with 1 plane and the given bit count.
    putU32(d, 40);
    putU32(d, std::uint32_t(s));
    putU32(d, std::uint32_t(2 * s));
    putU16(d, 1);
    putU16(d, std::uint16_t(bpp));
    putU32(d, 0); // no compression
    // The image size field counts the colour bytes plus the mask bytes.
    putU32(d, std::uint32_t(xorBits.size() + andBits.size()));
    putU32(d, 0);
    putU32(d, 0);
    // The number of colours used is the palette length: 16 or 256.
    putU32(d, std::uint32_t(pal.size()));
    putU32(d, 0);
    // Each palette entry is stored as blue, green, red, then a zero byte.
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
    // The first image starts after the 6-byte header and one 16-byte directory entry per image.
    // With 10 images that is 166.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const IcoImage &img : images) {
        // In the directory, a width or height byte of 0 stands for 256.
        out.append(char(img.size >= 256 ? 0 : img.size));
        out.append(char(img.size >= 256 ? 0 : img.size));
        // The colour count is 16 for 4 bpp. It is 0 for 8 bpp, since 256 does not fit in a byte.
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

} // namespace

QByteArray iconFile()
{
    // The images are stored with all 16-colour images first, then all 256-colour images, each
    // group in kIconFileSizes order.
    const std::vector<QRgb> pal16 = palette16(), pal256 = palette256();
    std::vector<IcoImage> images;
    for (int size : windowfacts::kIconFileSizes)
        images.push_back(encodeIcoImage(drawIcon(size, IconStyle::Vga16), 4, pal16));
    for (int size : windowfacts::kIconFileSizes)
        images.push_back(encodeIcoImage(drawIcon(size, IconStyle::Cube256), 8, pal256));
    return buildIco(images);
}

QImage windowIconAt2x(int size)
{
    // The icon is drawn at twice the size, then reduced to the same 256-colour palette and alpha
    // threshold that the file's 256-colour images use.
    return onPalette(drawIcon(size, IconStyle::Cube256, 2), palette256());
}

} // namespace picturegen
