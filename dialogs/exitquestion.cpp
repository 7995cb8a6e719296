/*
 * Asks whether to end the program, with Yes and No drawn as framed click labels on the brown-red
 * background. Yes runs the end action handed in at construction and then accepts. No, Esc and the
 * window's close all reject. Each show centres the window, carries over the opener's keyboard
 * state and puts the focus on No. The keys Y and N answer just as the labels do.
 */
#include <dialogs/exitquestion.h>

#include <widgets/clicklabel.h>
#include <desktop/desktop.h>
#include <desktop/look.h>
#include <windowfacts/windowfacts.h>

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

QString ExitQuestion::caption()
{
    return tr(windowfacts::kExitQuestionCaption);
}

ExitQuestion::ExitQuestion(std::function<void()> endProgram, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_endProgram(std::move(endProgram))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setFixedSize(look::size(windowfacts::kExitQuestionSize));
    look::setBackground(this, look::kBrownRed);
    // The frame is kept from here on because keepFrame acts on every Show event, the first one
    // included.
    desktop::keepFrame(this, desktop::Frame::Caption);

    look::makePicture(this, QRect(8, 8, 68, 68), QStringLiteral(":/pictures/form1_figure.jpg"));

    auto *label1 = new QLabel(tr("Do you really want to exit?"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(80, 16, 201, 17);
    look::makeMessage(label1, look::arial(look::kLargeTextPx, true));

    auto *label2 = new ClickLabel(tr("Yes"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    const windowfacts::Box &yes = windowfacts::kExitYesBox;
    label2->setGeometry(yes.left, yes.top, yes.width, yes.height);
    look::makeCommand(label2, look::arial(look::kSmallTextPx, true));
    connect(label2, &ClickLabel::clicked, this, &ExitQuestion::Label2_Click);

    auto *label3 = new ClickLabel(tr("No"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    const windowfacts::Box &no = windowfacts::kExitNoBox;
    label3->setGeometry(no.left, no.top, no.width, no.height);
    look::makeCommand(label3, look::arial(look::kSmallTextPx, true));
    connect(label3, &ClickLabel::clicked, this, &ExitQuestion::Label3_Click);
    // Kept so that showEvent can focus No without searching the children.
    m_no = label3;
}

void ExitQuestion::Label2_Click()
{
    if (m_endProgram)
        m_endProgram();
    // Only reached when the end action hands control back (as the tests do).
    done(QDialog::Accepted);
}

void ExitQuestion::Label3_Click()
{
    // Esc and the window system's close both come through reject() too,
    // so every other way out means "No".
    reject();
}

void ExitQuestion::showEvent(QShowEvent *event)
{
    look::centreOnScreen(this);
    look::carryKeyboardUse(this);
    // Every time it opens: a stray Return or Space keeps the editor.
    m_no->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void ExitQuestion::keyPressEvent(QKeyEvent *event)
{
    // Shift is let through so that upper-case Y and N also answer, while Ctrl, Alt or Meta pass
    // the key on. An auto-repeat from a key held down as the question opened is ignored.
    const bool plain = (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
    if (plain && !event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Y) {
            Label2_Click();
            return;
        }
        if (event->key() == Qt::Key_N) {
            Label3_Click();
            return;
        }
    }
    QDialog::keyPressEvent(event); // Esc comes through reject(), that is "No"
}
