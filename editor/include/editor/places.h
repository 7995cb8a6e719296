#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// Where every control of the main window stands, by object name, in pixels of
// the client area.
struct ControlPlace {
    QString name;
    QRect rect;
};

const std::vector<ControlPlace> &controlPlaces();

// Puts every direct child of the container at its place. Throws
// std::logic_error for a child whose name has no place.
void placeControls(QWidget *container);

// The controls' tab order, by object name.
const QStringList &focusOrder();
