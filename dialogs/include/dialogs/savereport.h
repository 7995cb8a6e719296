#pragma once

#include <dialogs/report.h>

// Tells the user that the scheme file was saved. Made anew for every save.
class SaveReport : public Report {
    Q_OBJECT
public:
    explicit SaveReport(QWidget *parent = nullptr);

    static QString caption();
    static QString message();
};
