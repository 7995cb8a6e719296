#pragma once

#include <QByteArray>
#include <QImage>

// The icon file, written by hand: Qt writes no palette icons.
namespace picturegen {

// The .ico: each size of the icon file in 16 and then in 256 colours.
QByteArray iconFile();
// A window icon at twice its size, as the icon file's 256-colour image looks.
QImage windowIconAt2x(int size);

} // namespace picturegen
