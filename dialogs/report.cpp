#include <dialogs/report.h>

#include <widgets/clicklabel.h>
#include <desktop/desktop.h>
#include <desktop/look.h>

#include <QKeyEvent>
#include <QShowEvent>

Report::Report(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    look::setBackground(this, look::kBrownRed);
    desktop::keepFrame(this, desktop::Frame::Caption);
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
    look::carryKeyboardUse(this);
    // OK takes the focus, so that Tab has somewhere to start from.
    if (QWidget *ok = findChild<QWidget *>(QStringLiteral("Label2"), Qt::FindDirectChildrenOnly))
        ok->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

// Reached when OK does not have the focus (say the message has it, for copying
// a path): the keys still mean OK.
void Report::keyPressEvent(QKeyEvent *event)
{
    if (!ClickLabel::isPressKey(event)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A held key that opened this report must not close it at once.
    if (!event->isAutoRepeat())
        Label2_Click();
}
