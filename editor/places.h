#pragma once

#include <QRect>
#include <QString>

#include <vector>

// Where every control of the main window stands, by object name, in pixels of
// the client area.
struct ControlPlace {
    QString name;
    QRect rect;
};

const std::vector<ControlPlace> &controlPlaces();

// "gameOptionValue" and 3 give "gameOptionValue(3)".
QString arrayName(const char *array, int index);

constexpr int kClientWidth = 591;
constexpr int kClientHeight = 454;
