#pragma once

#include "report.h"

// Tells the user why a scheme file could not be loaded or saved. Looks like
// the save report, but grows downwards to fit a path and a reason.
class FileReport : public Report {
    Q_OBJECT
public:
    FileReport(const QString &caption, const QString &message, QWidget *parent = nullptr);
};
