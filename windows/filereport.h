#pragma once

#include <QDialog>

class QShowEvent;

// Tells the user why a scheme file could not be loaded or saved. Looks like
// the save report, but grows downwards to fit a path and a reason.
class FileReport : public QDialog {
    Q_OBJECT
public:
    FileReport(const QString &caption, const QString &message, QWidget *parent = nullptr);

public slots:
    void Label2_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};
