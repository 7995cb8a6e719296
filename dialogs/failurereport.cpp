#include <dialogs/failurereport.h>

#include <widgets/clicklabel.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QLabel>

#include <algorithm>

namespace {
constexpr int kClientWidth = 380;
constexpr int kMargin = 8;
constexpr int kTextLeft = 48;
constexpr int kTextWidth = kClientWidth - kTextLeft - kMargin;
constexpr int kLineHeight = 17;
constexpr int kAnswerWidth = 105;
constexpr int kAnswerGap = 15;
constexpr int kBottomMargin = 12;
// Where the save report puts its answer: a one-line report looks just like it.
constexpr int kLowestAnswerTop = 40;
static_assert(kLowestAnswerTop + kLineHeight + kBottomMargin == windowfacts::kSaveReportSize.height,
              "a one-line report is as tall as the save report");
}

FailureReport::FailureReport(const QString &caption, const QString &message, QWidget *parent)
    : Report(parent)
{
    setWindowTitle(caption);
    setAccessibleDescription(message);

    // A picture of its own, so that a failure is never taken for a save at a glance.
    look::makePicture(this, QRect(kMargin, kMargin, 34, 49),
                      QStringLiteral(":/pictures/failure_warning.jpg"));

    auto *label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    look::makeMessage(label1, look::sansSerif(look::kLargeTextPx, true));
    // Paths may hold '<' or '&'; never let them turn into markup.
    label1->setTextFormat(Qt::PlainText);
    label1->setText(message);
    label1->setWordWrap(true);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // So that a path can be copied out of the report.
    label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label1->ensurePolished();
    const int textHeight = std::max(kLineHeight, label1->heightForWidth(kTextWidth));
    label1->setGeometry(kTextLeft, kMargin, kTextWidth, textHeight);

    const int answerTop = std::max(kLowestAnswerTop, kMargin + textHeight + kAnswerGap);
    auto *label2 = new ClickLabel(tr("OK"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(kTextLeft + (kTextWidth - kAnswerWidth) / 2, answerTop, kAnswerWidth,
                        kLineHeight);
    look::makeCommand(label2, look::sansSerif(look::kLargeTextPx, true));
    connect(label2, &ClickLabel::clicked, this, &Report::Label2_Click);

    setFixedSize(kClientWidth, answerTop + kLineHeight + kBottomMargin);
}
