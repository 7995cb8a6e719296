#pragma once

#include <QImage>

// A picture decoded when the program was built. Its pixels live in the
// program's read-only data, so showing it needs neither a decoder nor a copy.
struct BakedPicture {
    int width;
    int height;
    int bytesPerLine;
    QImage::Format format;
    const uchar *data;

    // A read-only image over the pixels; nothing is copied.
    QImage image() const
    {
        return QImage(data, width, height, bytesPerLine, format);
    }
};

namespace bakedpictures {
// background.jpg as the main window shows it: stretched to its box (windowfacts::kBackgroundSize).
extern const BakedPicture background;
// The 16 and 32 pixel images of vallorn.ico.
extern const BakedPicture windowIcon16;
extern const BakedPicture windowIcon32;
// The same three at twice the size, for screens of a device pixel ratio above 1.
extern const BakedPicture background2x;
extern const BakedPicture windowIcon16x2;
extern const BakedPicture windowIcon32x2;
} // namespace bakedpictures
