/*
 * Declares a PictureWindow subclass that takes no parent and no arguments.
 */
#pragma once

#include "picturewindow.h"

class Form6 : public PictureWindow {
    Q_OBJECT
public:
    Form6();
};
