#include "editorharness.h"
#include "schemes.h"
#include "linux_spawn.h"
#include "linux_userns.h"

#include <dialogs/savereport.h>
#include <desktop/look.h>

#include <QDir>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testfiles::Bytes;

namespace {

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class tst_SavePermissions : public QObject {
    Q_OBJECT
public:
    static void initMain() { testfiles::becomeRootOfMappedNamespace(); }
private slots:
    void initTestCase() { look::installFontSubstitutions(); }
    void save_keepsModeAndOwner();
    void saveWithoutWriteAccess_failsAndKeepsOldFile_data();
    void saveWithoutWriteAccess_failsAndKeepsOldFile();
    void refusedWrite_reportSaysWhyInWholeSentences();
};

void tst_SavePermissions::save_keepsModeAndOwner()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("shared.wsc");
    const Bytes old = testfiles::oldFilePattern();
    QVERIFY(writeFile(path, old));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    if (!testfiles::rootOnlyReason().empty())
        QSKIP(("giving the file to another user " + testfiles::rootOnlyReason()).c_str());
    QCOMPARE(::chown(name.constData(), 1234, 1234), 0);

    Harness h;
    h.dialog->answers.push_back(path);
    const FakeReports &reports = *h.reports;
    h.window->lblSaveScheme_Click();
    QCOMPARE(reports.captions, QStringList{SaveReport::caption()});

    const scheme::Scheme startup = scheme::startupScheme();
    QCOMPARE(readFile(path), testfiles::laidOver(startup, old));
    QCOMPARE(entries(dir.path()), QStringList{"shared.wsc"});
    const struct stat st = statOf(path);
    QCOMPARE(int(st.st_mode & 07777), 0640);
    // The new file is a fresh inode made by root: only an explicit hand-back keeps the owner.
    QCOMPARE(QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid), QStringLiteral("1234:1234"));
}

void tst_SavePermissions::saveWithoutWriteAccess_failsAndKeepsOldFile_data()
{
    QTest::addColumn<QString>("mechanism");
    QTest::addColumn<QString>("reasonPart");
    // Without a uid map the kernel still sees uid 0, so a root-owned folder would
    // stay writable: the folder must belong to someone else.
    QTest::newRow("user namespace, folder of uid 1234") << "userns" << "permission to write";
    QTest::newRow("read-only bind mount") << "robind" << "read-only";
}

// The saver runs in a process of its own, because the namespace tricks cannot be
// undone and must not touch this one.
void tst_SavePermissions::saveWithoutWriteAccess_failsAndKeepsOldFile()
{
    QFETCH(QString, mechanism);
    QFETCH(QString, reasonPart);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A stranger needs to pass through the test folder to reach the locked one.
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    QVERIFY(QDir(root.path()).mkdir("locked"));
    const QString folder = root.filePath("locked");
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    if (!testfiles::rootOnlyReason().empty())
        QSKIP(("giving the folder to another user " + testfiles::rootOnlyReason()).c_str());
    QCOMPARE(::chown(QFile::encodeName(folder).constData(), 1234, 1234), 0);
    const QString path = folder + "/kept.wsc";
    const Bytes old = testfiles::laidOver(testfiles::variedScheme(testfiles::kSaltA),
                                            testfiles::oldFilePattern());
    QVERIFY(writeFile(path, old));
    // Read-only to its owner too: a file that takes writes is saved in place
    // whatever its folder allows.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const struct stat before = statOf(path);

    QByteArray output;
    const int status = testfiles::runSaver({"denied", mechanism, path}, output);
    const QString said = QString::fromLocal8Bit(output).trimmed();
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("saver status %1").arg(status)));
    if (WEXITSTATUS(status) == 77)
        QSKIP(qPrintable(QStringLiteral("%1 is not available here: %2").arg(mechanism, said)));
    qInfo("%s: the save reported \"%s\"", QTest::currentDataTag(), qPrintable(said));
    QVERIFY2(WEXITSTATUS(status) == 0, qPrintable(said));
    QVERIFY2(said.contains(reasonPart), qPrintable(said));

    QCOMPARE(readFile(path), old);
    const struct stat after = statOf(path);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(entries(folder), QStringList{"kept.wsc"});
}

// A write refused by the system, through the real command: the reason comes from
// the system's own words, and the report must still read as sentences.
void tst_SavePermissions::refusedWrite_reportSaysWhyInWholeSentences()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("limited.wsc");
    const Bytes old(50, 0x42);
    QVERIFY(writeFile(path, old));

    Harness h;
    h.dialog->answers.push_back(path);
    const FakeReports &reports = *h.reports;
    struct rlimit normal {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &normal), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    const auto restore = [normal, oldHandler] {
        ::setrlimit(RLIMIT_FSIZE, &normal);
        ::signal(SIGXFSZ, oldHandler);
    };
    const struct rlimit limit {100, normal.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    h.window->lblSaveScheme_Click();
    restore();

    QCOMPARE(reports.captions, QStringList{windowfacts::kSaveFailedCaption});
    QCOMPARE(readFile(path), old);
    QCOMPARE(entries(dir.path()), QStringList{"limited.wsc"});
    const QString message = reports.messages.value(0);
    qInfo("report: %s", qPrintable(QString(message).replace('\n', " / ")));
    QVERIFY2(!message.contains("Unknown error"), qPrintable(message));
    QVERIFY2(message.contains(QRegularExpression("[.!?] The file was not changed\\.$")), qPrintable(message));
}

QTEST_MAIN(tst_SavePermissions)
#include "tst_linux_save_permissions.moc"
