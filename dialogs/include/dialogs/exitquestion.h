#pragma once

#include <QDialog>

#include <functional>

class ClickLabel;
class QKeyEvent;
class QShowEvent;

// The exit question. The main window keeps one and asks it again each time.
class ExitQuestion : public QDialog {
    Q_OBJECT
public:
    explicit ExitQuestion(std::function<void()> endProgram, QWidget *parent = nullptr);

    static QString caption();

public slots:
    void Label2_Click();
    void Label3_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_endProgram;
    ClickLabel *m_no = nullptr;
};
