#include "form7.h"

#include "look.h"

// One pixel wider and one shorter than the window: the photo's right column is
// cut off and a white row shows beneath it, as it always has.
Form7::Form7()
    : PictureWindow(tr("Quen - Quite a wobbly gnat."), QSize(173, 420), look::kWhite,
                    QRect(0, 0, 174, 419), QStringLiteral(":/pictures/form7_photo.jpg"))
{
}
