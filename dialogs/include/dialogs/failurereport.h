#pragma once

#include <dialogs/report.h>

// Tells the user why a scheme file could not be loaded or saved. Laid out like
// the save report, with a warning sign for the bulb, and grows downwards to fit
// a path and a reason.
class FailureReport : public Report {
    Q_OBJECT
public:
    FailureReport(const QString &caption, const QString &message, QWidget *parent = nullptr);
};
