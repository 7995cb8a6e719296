/*
 * Declares a parentless, argument-free PictureWindow subclass for the white photo window.
 */
#pragma once

#include "picturewindow.h"

class Form7 : public PictureWindow {
    Q_OBJECT
public:
    Form7();
};
