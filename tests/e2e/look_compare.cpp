// Compares a screenshot of the editor's client area with the reference
// picture by the start-up look's rules (tests/support/startuplook.h), taking
// the text areas from an editor window of its own. Prints every region's
// figure against its limit; exit status 0 when the shot passes, 1 when it
// does not, 2 on a usage error or an unreadable picture.
//   look_compare SHOT REFERENCE [MARKED]
// MARKED: the object name of the command that shows the keyboard's focus mark.
#include <startuplook.h>

#include <desktop/look.h>
#include <editor/frmmain.h>

#include <QApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SHOT REFERENCE [MARKED]\n", argv[0]);
        return 2;
    }
    // The window is only measured: it must not appear on the display under
    // test, where the scripts look for the editor by its caption.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    look::installFontSubstitutions();
    const QImage shot(QString::fromLocal8Bit(argv[1]));
    const QImage reference(QString::fromLocal8Bit(argv[2]));
    for (const auto &[image, path] : {std::pair{&shot, argv[1]}, std::pair{&reference, argv[2]}}) {
        if (image->isNull()) {
            std::fprintf(stderr, "cannot read the picture %s\n", path);
            return 2;
        }
    }

    frmMain window;
    std::optional<QRect> marked;
    if (argc == 4) {
        marked = startuplook::widgetBox(window, QString::fromLatin1(argv[3]));
        if (!marked) {
            std::fprintf(stderr, "the editor has no control named %s\n", argv[3]);
            return 2;
        }
    }
    const startuplook::Verdict verdict =
        startuplook::compare(shot, reference, startuplook::textAreas(window), marked);
    std::printf("%s\n", qPrintable(verdict.report(true)));
    return verdict.passed() ? 0 : 1;
}
