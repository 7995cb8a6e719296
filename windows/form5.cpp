/*
 * Builds a fixed-size brown-red dialog that reports a successful save with a bulb picture, a
 * message and an "OK" label. Clicking OK, pressing Esc and closing the window all end in accept().
 * The dialog centres itself each time it is shown.
 */
#include "form5.h"

#include "clicklabel.h"
#include "look.h"

#include <QLabel>
#include <QPixmap>
#include <QShowEvent>

Form5::Form5(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(tr("File Save"));
    setFixedSize(207, 69);
    look::setBackground(this, look::kBrownRed);

    // Made first so that it stays beneath the labels.
    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(8, 8, 34, 49);
    image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image1->setPixmap(QPixmap(QStringLiteral(":/pictures/form5_bulb.jpg")));

    auto *label1 = new QLabel(tr("File Save Successful!"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(48, 8, 185, 17);
    look::makeMessage(label1, look::sansSerif(look::kPx9_75, true));

    auto *label2 = new ClickLabel(tr("OK"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(88, 40, 105, 17);
    look::makeCommand(label2, look::sansSerif(look::kPx9_75, true));
    // Only a left-button release inside the label's rectangle emits clicked, which closes the
    // dialog as accepted.
    connect(label2, &ClickLabel::clicked, this, &Form5::Label2_Click);
}

void Form5::Label2_Click()
{
    accept();
}

void Form5::reject()
{
    // There is only one answer: Esc or closing the window is "OK" as well.
    accept();
}

void Form5::showEvent(QShowEvent *event)
{
    // Moved before the base showEvent runs, on the parent's screen when there is a parent.
    look::centreOnScreen(this);
    QDialog::showEvent(event);
}
