#include <editor/frmmain.h>

#include <widgets/clicklabel.h>
#include <windows/exitquestion.h>
#include <windowfacts/windowfacts.h>

#include <QCloseEvent>
#include <QUrl>

#include <iterator>

namespace {

struct Link {
    const char *address; // the command is kShellPrefix and this
    int windowStyle;     // 2: minimised with focus, 0: hidden
};

// Label2 to Label5, in that order: the home page, then the credits.
constexpr Link kLinks[] = {
    {windowfacts::kHomePage, 2},
    {windowfacts::kCredits[0].address, 0},
    {windowfacts::kCredits[1].address, 0},
    {windowfacts::kCredits[2].address, 0},
};

} // namespace

QString frmMain::windowCaption()
{
    return QStringLiteral("Vallorn Scheme Editor Version 1.00 - ")
        + QUrl(QString::fromLatin1(windowfacts::kHomePage)).host();
}

// "Yes" ends the program inside exec(); any other answer comes back here.
void frmMain::askToExit()
{
    if (!m_exitQuestion)
        m_exitQuestion = new ExitQuestion(m_seams.endProgram);
    m_exitQuestion->exec();
}

void frmMain::Label1_Click()
{
    askToExit();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    askToExit();
    event->ignore(); // only "Yes" ends the program
}

// The link areas show nothing of their own: say where each one leads, for
// the mouse pointer and for screen readers.
void frmMain::describeLinks()
{
    ClickLabel *areas[] = {Label2, Label3, Label4, Label5};
    static_assert(std::size(kLinks) == 4, "one link for each area");
    for (size_t i = 0; i < std::size(kLinks); ++i) {
        const QString target = QString::fromLatin1(kLinks[i].address);
        areas[i]->setToolTip(target);
        areas[i]->setAccessibleName(target);
    }
}

void frmMain::startLink(int area)
{
    const Link &link = kLinks[area];
    m_seams.starter->start(QLatin1String(kShellPrefix) + QLatin1String(link.address), link.windowStyle);
}

void frmMain::Label2_Click() { startLink(0); }
void frmMain::Label3_Click() { startLink(1); }
void frmMain::Label4_Click() { startLink(2); }
void frmMain::Label5_Click() { startLink(3); }
