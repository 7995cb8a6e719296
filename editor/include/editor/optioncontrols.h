#pragma once

#include <scheme/model.h>
#include <windowfacts/windowfacts.h>

#include <QRect>
#include <QString>

#include <array>

// A control of an array is named by the array and its index: "gameOptionValue"
// and 3 give "gameOptionValue(3)".
QString arrayName(const char *array, int index);

// The three arrays of option controls in the window.
enum class ControlArray { GameOptionValue, GameOption2Value, GameOption2Check };

using windowfacts::Box;
inline QRect toRect(const Box &b)
{
    return QRect(b.left, b.top, b.width, b.height);
}

// Where the weapon panel stands among the options' tab positions: options
// numbered below it come before it, the others after it.
constexpr int kWeaponPanelTab = 27;

// Everything the window knows about one option's control: its page, its
// control and caption with their places, and its place in the tab order.
struct OptionControl {
    scheme::OptionId id;
    int page;
    ControlArray array;
    int controlIndex;
    int captionIndex; // gameOption(i) on page 1, gameOption2(i) on page 2
    Box control;
    Box caption;
    int tab; // ascending along the tab order; never kWeaponPanelTab

    QString controlName() const;
    QString captionName() const;
};

// One row per option, in the order of the option ids.
const std::array<OptionControl, scheme::kOptionCount> &optionControls();
const OptionControl &optionControl(scheme::OptionId id);
