// The dialogs' test class, its slots defined in tst_dialogs.cpp (the fixture
// and how the windows look) and tst_dialogs_answers.cpp (what they answer
// and how picture windows show), and the helpers both use.

#pragma once

#include <widgets/clicklabel.h>
#include <dialogs/exitquestion.h>
#include <dialogs/failurereport.h>
#include <dialogs/picturewindow.h>
#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <activewindow.h>
#include <testfonts.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace dialogtests {

inline const QString kShortReport = QStringLiteral("The file could not be read.");

inline QLabel *label(QWidget *window, const QString &name)
{
    return window->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
}

// A Wayland client can neither place its windows nor take the focus: both are
// the compositor's to decide.
inline bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

} // namespace dialogtests

class TstWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowFrame_data();
    void windowFrame();
    void controls_data();
    void controls();
    void pictures_data();
    void pictures();
    void dialogsCentreOnScreen_data();
    void dialogsCentreOnScreen();
    void dialogsMarkFocusForKeyboardUsers_data();
    void dialogsMarkFocusForKeyboardUsers();

    void answers_data();
    void answers();
    void exitQuestionCanBeAskedAgain();

    void failureReportFitsMessage_data();
    void failureReportFitsMessage();

    void pictureWindowIsNeverDoubled_data();
    void pictureWindowIsNeverDoubled();
    void pictureWindowComesToFront_data();
    void pictureWindowComesToFront();

private:
    std::unique_ptr<QWidget> makeWindow(const QString &which, QWidget *parent = nullptr);
    int execThrough(QDialog *dialog, const QStringList &steps, QList<bool> *openAfterStep);

    int m_endsAsked = 0;
};
