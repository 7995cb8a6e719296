#pragma once

#include "report.h"

// Tells the user why a scheme file could not be loaded or saved. Laid out like
// the save report, with a warning sign for the bulb, and grows downwards to fit
// a path and a reason.
class FileReport : public Report {
    Q_OBJECT
public:
    FileReport(const QString &caption, const QString &message, QWidget *parent = nullptr);
};
