#pragma once

#include <QImage>

#include <cstdint>

// A picture decoded when the program was built. Its pixels live in the
// program's read-only data, so showing it needs neither a decoder nor a copy.
struct BakedPicture {
    int width;
    int height;
    QImage::Format format;
    const std::uint32_t *pixels;

    // A read-only image over the pixels; nothing is copied.
    QImage image() const
    {
        return QImage(reinterpret_cast<const uchar *>(pixels), width, height, width * 4, format);
    }
};

namespace bakedpictures {
// background.jpg as the main window shows it: stretched to its 592 x 456 box.
extern const BakedPicture background;
// The 16 and 32 pixel images of vallorn.ico.
extern const BakedPicture windowIcon16;
extern const BakedPicture windowIcon32;
} // namespace bakedpictures
