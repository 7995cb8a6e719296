#pragma once

#include <QDialog>

class QKeyEvent;
class QShowEvent;

// A modal report with one answer, "OK" (Label2), shown centred on the screen.
// Every way out of it (Return, Space, Esc, the window's close) is that answer too.
class Report : public QDialog {
    Q_OBJECT
public:
    explicit Report(QWidget *parent = nullptr);

public slots:
    void Label2_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
