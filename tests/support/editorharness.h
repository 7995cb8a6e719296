#pragma once

#include "activewindow.h"
#include "filebytes.h"

#include <editor/frmmain.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

// Pre-answered seams, so that no test opens a real dialog, settings file or browser.
class FakeFileDialog : public FileDialog {
public:
    std::deque<QString> answers; // a null string, or none left, is a cancel
    std::vector<FileDialogSetup> asked;

    std::optional<QString> choosePath(const FileDialogSetup &setup) override
    {
        asked.push_back(setup);
        if (answers.empty())
            return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
};

class FakeSettings : public SettingsStore {
public:
    QMap<QString, QString> values; // "application/section/key"
    int writes = 0;

    static QString key(const QString &a, const QString &s, const QString &k) { return a + '/' + s + '/' + k; }
    QString read(const QString &a, const QString &s, const QString &k, const QString &def) override
    {
        return values.value(key(a, s, k), def);
    }
    void write(const QString &a, const QString &s, const QString &k, const QString &v) override
    {
        ++writes;
        values[key(a, s, k)] = v;
    }
    QString location() const
    {
        return values.value(key(windowfacts::kSettingsApplication, windowfacts::kSettingsSection, windowfacts::kSettingsKey),
                            "N?A");
    }
};

class FakeStarter : public ProgramStarter {
public:
    std::vector<std::pair<QString, int>> started;
    void start(const QString &commandLine, int windowStyle) override { started.emplace_back(commandLine, windowStyle); }
};

// Records each report the editor asks for and answers it at once.
class FakeReports : public ReportShower {
public:
    QStringList captions;
    QStringList messages;

    void show(const ReportContent &report) override
    {
        captions << report.caption;
        messages << report.message;
    }
};

struct Harness {
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeReports> reports = std::make_shared<FakeReports>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeStarter> starter = std::make_shared<FakeStarter>();
    int endCalls = 0;
    std::unique_ptr<frmMain> window;

    Harness()
    {
        Seams seams;
        seams.fileDialog = dialog;
        seams.reports = reports;
        seams.settings = settings;
        seams.starter = starter;
        seams.endProgram = [this] { ++endCalls; };
        window = std::make_unique<frmMain>(seams);
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QLabel *label(const QString &name) const { return find<QLabel>(name); }

    // The option pages and the weapon panel are built when first shown: open
    // the control's part through its command, as a user would, then find it.
    template <typename T>
    T *open(const QString &name) const
    {
        if (name.startsWith(QLatin1String("gameOption2"))) {
            window->lblModifyGame_Click();
            window->modifyGameOptionsPage2_Click();
        } else if (name.startsWith(QLatin1String("gameOption"))) {
            window->lblModifyGame_Click();
        } else {
            window->lblModifyWeapons_Click();
        }
        return find<T>(name);
    }
    static QString at(const char *array, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i); }
    QComboBox *gameOptionValue(int i) const { return open<QComboBox>(at("gameOptionValue", i)); }
    QComboBox *gameOption2Value(int i) const { return open<QComboBox>(at("gameOption2Value", i)); }
    QCheckBox *gameOption2Check(int i) const { return open<QCheckBox>(at("gameOption2Check", i)); }
    QComboBox *cboWeaponData(int i) const { return open<QComboBox>(at("cboWeaponData", i)); }
    QLabel *lblWeapon(int i) const { return open<QLabel>(at("lblWeapon", i)); }
    QListWidget *weaponList() const { return open<QListWidget>(QStringLiteral("lstWeapons")); }
};

// Answers every real modal window that opens while it lives: records its caption and
// message, then clicks the answer label named `answer`.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(const QString &answer = QStringLiteral("Label2"))
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start(5);
    }

    QStringList captions;
    QStringList messages;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        captions << modal->windowTitle();
        if (auto *message = modal->findChild<QLabel *>(QStringLiteral("Label1")))
            messages << message->text();
        if (auto *answer = modal->findChild<QLabel *>(m_answer))
            QTest::mouseClick(answer, Qt::LeftButton, {}, answer->rect().center());
        else
            modal->close();
    }

    QString m_answer;
    QTimer m_timer;
};

inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Everything a user can change: the options as the controls hold them, the
// weapon table and the weapon selection.
struct EditorState {
    scheme::SchemeOptions options;
    scheme::WeaponTable weapons;
    int weaponRow;

    static EditorState of(const frmMain &w)
    {
        return {w.schemeOptions(), w.weaponTable(), w.selectedWeapon()};
    }
    bool operator==(const EditorState &o) const
    {
        return options == o.options && weapons == o.weapons && weaponRow == o.weaponRow;
    }
};

#include <scheme/codec.h>

#include <QFile>

inline std::vector<std::uint8_t> startupFileBytes()
{
    std::vector<std::uint8_t> bytes;
    const scheme::Scheme s = scheme::startupScheme();
    scheme::SchemeFileCodec::write(s.options, s.weapons, bytes);
    return bytes;
}

using testfiles::readFile;
using testfiles::writeFile;

// Loads a file through the real load command with the dialog pre-answered.
inline void loadThroughCommand(Harness &h, const QString &path)
{
    h.dialog->answers.push_back(path);
    h.window->lblLoadScheme_Click();
}

// Shows the window as the one that takes the keys. Wayland gives no client a
// way to activate itself; there Qt's own idea of the active window, set here,
// is what routes keys to the focused control.
inline void showActive(Harness &h)
{
    h.window->show();
    QVERIFY(testplatform::activate(h.window.get()));
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    else
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
}
