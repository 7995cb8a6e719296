#pragma once

#include <scheme/model.h>

#include <QString>

#include <array>

// A control of an array is named by the array and its index: "gameOptionValue"
// and 3 give "gameOptionValue(3)".
QString arrayName(const char *array, int index);

// The three arrays of option controls in the window.
enum class ControlArray { GameOptionValue, GameOption2Value, GameOption2Check };

// Where each option stands in the window: its page, its control and its caption.
struct OptionControl {
    scheme::OptionId id;
    int page;
    ControlArray array;
    int controlIndex;
    int captionIndex; // gameOption(i) on page 1, gameOption2(i) on page 2

    QString controlName() const;
    QString captionName() const;
};

const std::array<OptionControl, scheme::kOptionCount> &optionControls();
const OptionControl &optionControl(scheme::OptionId id);
