#pragma once

#include <QDialog>

class QShowEvent;

// Tells the user that the scheme file was saved. Made anew for every save.
class Form5 : public QDialog {
    Q_OBJECT
public:
    explicit Form5(QWidget *parent = nullptr);

public slots:
    void Label2_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};
