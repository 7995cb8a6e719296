#include <editor/frmmain.h>

#include <widgets/clicklabel.h>
#include <windows/exitquestion.h>

#include <QCloseEvent>
#include <QUrl>

namespace {

constexpr const char *kHomePage = "http://vallorn.example.org/";

struct Link {
    const char *address; // the command is kShellPrefix and this
    int windowStyle;     // 2: minimised with focus, 0: hidden
};

// Label2 to Label5, in that order.
constexpr Link kLinks[] = {
    {kHomePage, 2},
    {"mailto:rowan.pike@vallorn.example.org", 0},
    {"mailto:ellis.marr@vallorn.example.org", 0},
    {"mailto:juno.castell@vallorn.example.org", 0},
};

} // namespace

QString frmMain::windowCaption()
{
    return QStringLiteral("Vallorn Scheme Editor Version 1.00 - ")
        + QUrl(QString::fromLatin1(kHomePage)).host();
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
    for (int i = 0; i < 4; ++i) {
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
