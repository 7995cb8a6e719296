/*
 * A brown-red picture window with one photo, built wholly by the PictureWindow constructor.
 */
#include "form6.h"

#include "look.h"

Form6::Form6()
    : PictureWindow(tr("Wayhey! You've found Mr Dandles Sick Secret Area!"), QSize(406, 495),
                    look::kBrownRed, QRect(8, 8, 389, 481),
                    QStringLiteral(":/pictures/form6_photo.jpg"))
{
}
