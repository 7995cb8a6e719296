/*
 * Base dialog for brown-red reports: the OK click, Esc and closing all end in accept(), and it
 * centres on every show.
 */
#include <windows/report.h>

#include <windows/look.h>

#include <QShowEvent>

Report::Report(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    look::setBackground(this, look::kBrownRed);
}

void Report::Label2_Click()
{
    accept();
}

void Report::reject()
{
    accept();
}

void Report::showEvent(QShowEvent *event)
{
    look::centreOnScreen(this);
    QDialog::showEvent(event);
}
