#pragma once

#include <QImage>

// The application icon: a gold "V" on a dark red rounded square.
namespace picturegen {

enum class IconStyle
{
    Vga16,   // pure 16-colour palette entries, no antialiasing: needs no dithering
    Cube256, // flat colours that sit on the 6x6x6 cube, antialiased edges
    Full,    // gradients and soft edges, for the PNGs
};

QImage drawIcon(int s, IconStyle style, int k = 1);

} // namespace picturegen
