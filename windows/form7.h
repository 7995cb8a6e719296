#pragma once

#include <QWidget>

// A hidden picture window. The main window keeps the one object and shows it
// again whenever the secret is found again.
class Form7 : public QWidget {
    Q_OBJECT
public:
    Form7();

public slots:
    void showOrRaise();
};
