/*
 * Builds the fixed-size dialog that reports a successful save: a picture, a bold message, and an
 * OK command that is wired to the base Report's click handler.
 */
#include <dialogs/savereport.h>

#include <widgets/clicklabel.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QLabel>

// This is static, so callers can show the same caption without constructing the dialog.
QString SaveReport::caption()
{
    return tr(windowfacts::kSaveReportCaption);
}

// This is static for the same reason as caption(): the text can be shown without building the
// dialog.
QString SaveReport::message()
{
    return tr("File Save Successful!");
}

SaveReport::SaveReport(QWidget *parent) : Report(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(caption());
    setFixedSize(look::size(windowfacts::kSaveReportSize));

    look::makePicture(this, QRect(8, 8, 34, 49), QStringLiteral(":/pictures/form5_bulb.jpg"));

    auto *label1 = new QLabel(message(), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(48, 8, 185, 17);
    look::makeMessage(label1, look::sansSerif(look::kLargeTextPx, true));

    auto *label2 = new ClickLabel(tr("OK"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    const windowfacts::Box &ok = windowfacts::kReportOkBox;
    label2->setGeometry(ok.left, ok.top, ok.width, ok.height);
    look::makeCommand(label2, look::sansSerif(look::kLargeTextPx, true));
    // Clicking OK runs Report::Label2_Click, the handler that the base class declares.
    connect(label2, &ClickLabel::clicked, this, &Report::Label2_Click);
}
