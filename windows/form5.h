#pragma once

#include "report.h"

// Tells the user that the scheme file was saved. Made anew for every save.
class Form5 : public Report {
    Q_OBJECT
public:
    explicit Form5(QWidget *parent = nullptr);
};
