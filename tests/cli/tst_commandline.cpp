// The Windows tool's own reading of its command line: where a wildcard stood
// outside quotes, and what a pattern expands to. The split is held against
// the system's CommandLineToArgvW on the same lines.
#include <cli/terminal.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

namespace {

QStringList systemSplit(const QString &line)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(reinterpret_cast<const wchar_t *>(line.utf16()), &count);
    QStringList args;
    for (int i = 1; wide && i < count; ++i)
        args << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return args;
}

QStringList toStrings(const std::vector<std::wstring> &texts)
{
    QStringList strings;
    for (const std::wstring &text : texts)
        strings << QString::fromStdWString(text);
    return strings;
}

} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void expand_data();
    void expand();
};

void tst_CommandLine::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<bool>>("wildcard");

    using L = QList<bool>;
    QTest::newRow("bare") << R"(vs.exe check *.wsc a?.wsc plain.wsc)"
                          << QStringList{"check", "*.wsc", "a?.wsc", "plain.wsc"} << L{false, true, true, false};
    QTest::newRow("quoted whole") << R"(vs.exe check "*.wsc" "a b?.wsc")"
                                  << QStringList{"check", "*.wsc", "a b?.wsc"} << L{false, false, false};
    // A folder with a space is quoted; the wildcard after it still counts.
    QTest::newRow("quoted folder") << R"(vs.exe check "My Schemes"\*.wsc "My Schemes\*.wsc")"
                                   << QStringList{"check", R"(My Schemes\*.wsc)", R"(My Schemes\*.wsc)"}
                                   << L{false, true, false};
    QTest::newRow("quoted middle") << R"(vs.exe check a"*"b a"b"*)"
                                   << QStringList{"check", "a*b", "ab*"} << L{false, false, true};
    // \" is a plain quote, so what follows is outside quotes; \\" is a
    // backslash and a real quote.
    QTest::newRow("escaped quotes") << R"(vs.exe check \"*.wsc\" \\"*.wsc" x\\\"?)"
                                    << QStringList{"check", R"("*.wsc")", R"(\*.wsc)", R"(x\"?)"}
                                    << L{false, true, false, true};
    QTest::newRow("backslashes alone") << R"(vs.exe check C:\Schemes\\*.wsc \\server\share\?.wsc)"
                                       << QStringList{"check", R"(C:\Schemes\\*.wsc)", R"(\\server\share\?.wsc)"}
                                       << L{false, true, true};
    // The program's name has rules of its own: a closing quote ends it,
    // backslashes are plain, and a '*' in it is no argument of ours.
    QTest::newRow("program name") << R"("C:\Program Files\V*\vs.exe" check ?.wsc)"
                                  << QStringList{"check", "?.wsc"} << L{false, true};
    QTest::newRow("white space") << QStringLiteral("vs.exe \t check\t\t*.wsc   \"\"  ")
                                 << QStringList{"check", "*.wsc", ""} << L{false, true, false};
    QTest::newRow("nothing after the name") << QStringLiteral("vs.exe") << QStringList{} << L{};
    const QString foreign = QStringLiteral("Sch\u00e9mas*\u540d\u524d.wsc");
    QTest::newRow("names outside the code page") << "vs.exe check " + foreign << QStringList{"check", foreign}
                                                 << L{false, true};
}

void tst_CommandLine::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, args);
    QFETCH(QList<bool>, wildcard);

    QCOMPARE(systemSplit(line), args); // the row itself is read as Windows reads it
    const std::vector<cli::CommandWord> words = cli::splitCommandLine(line.toStdWString());
    QStringList texts;
    QList<bool> wild;
    for (const cli::CommandWord &word : words) {
        texts << QString::fromStdWString(word.text);
        wild << word.wildcard;
    }
    QCOMPARE(texts, args);
    QCOMPARE(wild, wildcard);
}

void tst_CommandLine::expand_data()
{
    QTest::addColumn<QString>("pattern"); // '|' stands for the temporary folder
    QTest::addColumn<QStringList>("files");

    // By the names in capitals: '.' before 'B' before '_'.
    const QStringList wsc = {"a.wsc", "ab.wsc", "a_b.wsc", "B.wsc", "Busy.wsc",
                             QStringLiteral("Sch\u00e9mas \u540d\u524d.wsc"), "start.WSC"};
    QTest::newRow("star") << "*.wsc" << wsc;
    QTest::newRow("question mark") << "?.wsc" << QStringList{"a.wsc", "B.wsc"};
    QTest::newRow("case of the pattern") << "A*.WSC" << QStringList{"a.wsc", "ab.wsc", "a_b.wsc"};
    QStringList inFolder;
    for (const QString &name : wsc)
        inFolder << "|\\" + name;
    QTest::newRow("absolute folder") << "|\\*.wsc" << inFolder;
    QTest::newRow("relative folder, back-slash") << R"(sub\t*)" << QStringList{R"(sub\t3.wsc)", R"(sub\two.wsc)"};
    QTest::newRow("relative folder, slash") << "sub/*" << QStringList{"sub/one.wsc", "sub/t3.wsc", "sub/two.wsc"};
    QTest::newRow("dots left out") << "*"
                                   << QStringList{"a.wsc", "ab.wsc", "a_b.wsc", "B.wsc", "Busy.wsc", "notes.txt",
                                                  QStringLiteral("Sch\u00e9mas \u540d\u524d.wsc"), "start.WSC", "sub"};
    QTest::newRow("sub-folder's dots left out") << R"(sub\*)"
                                                << QStringList{R"(sub\one.wsc)", R"(sub\t3.wsc)", R"(sub\two.wsc)"};
    QTest::newRow("no match") << "*.none" << QStringList{};
    QTest::newRow("wildcard in a folder") << R"(s*\one.wsc)" << QStringList{};
}

void tst_CommandLine::expand()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    // Made in reverse, so that the order of making cannot pass for the sorted one.
    const QStringList names = {"sub/two.wsc", "sub/t3.wsc", "sub/one.wsc", "start.WSC",
                               QStringLiteral("Sch\u00e9mas \u540d\u524d.wsc"), "notes.txt", "Busy.wsc",
                               "B.wsc", "a_b.wsc", "ab.wsc", "a.wsc"};
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
    }

    const QString native = QDir::toNativeSeparators(dir.path());
    pattern.replace('|', native);
    for (QString &file : files)
        file.replace('|', native);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QStringList got = toStrings(cli::expandWildcard(pattern.toStdWString()));
    QDir::setCurrent(before);
    QCOMPARE(got, files);
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
