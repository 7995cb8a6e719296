// vallorn-scheme: shows, changes, compares and checks scheme files the way
// the editor reads and writes them, and shares one as a link.
#include <cli/assignment.h>
#include <cli/schemeview.h>
#include <cli/terminal.h>

#include <files/schemefile.h>

#include <scheme/link.h>
#include <scheme/load.h>

#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each command returns one of these, and main passes it on as the exit status.
enum Exit { Success = 0, Failure = 1, Usage = 2 };

// VALLORN_PAGE_URL is joined in by string-literal concatenation, so it must expand to a string
// literal at compile time.
const char kUsage[] =
    "Usage: vallorn-scheme show [--json] [--] FILE\n"
    "       vallorn-scheme set FILE NAME=VALUE...\n"
    "       vallorn-scheme diff FILE-A FILE-B\n"
    "       vallorn-scheme check FILE...\n"
    "       vallorn-scheme link [--base URL] [--] FILE\n"
    "       vallorn-scheme --help | --version\n"
    "\n"
    "show   prints every option and weapon as the editor shows it (--json: as JSON)\n"
    "set    changes options (TurnTime=45, \"Round End Event=Nuke\") and weapon\n"
    "       fields (Bazooka.Ammo=Inf) and saves the file as the editor does\n"
    "diff   lists the options and weapon fields that differ\n"
    "check  says for each file whether the editor would load it, and if not, why\n"
    "link   prints a link that carries the whole file, for the web page at URL\n"
    "       (default " VALLORN_PAGE_URL ")\n"
    "\n"
    "Exit status: 0 success (diff: no difference), 1 a difference or a file that\n"
    "fails, 2 a usage error.\n";

void print(const std::string &text) { cli::write(stdout, text); }

// Every message for the user goes to stderr, with the program's name in front and a newline after.
void complain(const std::string &text) { cli::write(stderr, "vallorn-scheme: " + text + "\n"); }

// Reports the problem, points to --help, and returns the usage status so that a caller can return
// it directly.
int usage(const std::string &why)
{
    complain(why);
    cli::write(stderr, "Try 'vallorn-scheme --help'.\n");
    return Usage;
}

// Loads as the editor would; on failure says why and gives nothing.
bool loadView(const std::string &path, cli::SchemeView &view)
{
    const files::LoadResult loaded = files::load(cli::pathOf(path));
    if (!loaded.ok()) {
        complain(path + ": " + loaded.failure.reason.toStdString());
        return false;
    }
    // A good load becomes the view the editor would hold, with the bytes that named no item kept
    // aside.
    view = cli::SchemeView::fromLoaded(*loaded.scheme);
    return true;
}

int show(const std::vector<std::string> &args)
{
    bool json = false;
    bool optionsEnd = false; // after "--", a name that starts with '-' is a file
    std::vector<std::string> files;
    // A lone "-" is taken as a file name, because only arguments longer than one character that
    // start with '-' count as options.
    for (const std::string &arg : args) {
        if (optionsEnd)
            files.push_back(arg);
        else if (arg == "--")
            optionsEnd = true;
        else if (arg == "--json")
            json = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usage("show has no option " + arg);
        else
            files.push_back(arg);
    }
    // Zero files and two or more files are both usage errors, and that includes --json given
    // alone.
    if (files.size() != 1)
        return usage("show takes one file");
    cli::SchemeView view;
    if (!loadView(files[0], view))
        return Failure;
    print(json ? cli::showJson(view) : cli::showText(view));
    return Success;
}

int set(const std::vector<std::string> &args)
{
    // args[0] is the file, and every later argument is one NAME=VALUE.
    if (args.size() < 2)
        return usage("set takes a file and at least one NAME=VALUE");
    // Every argument is checked before the file is read: one wrong name or
    // value and nothing is written.
    scheme::Scheme trial = scheme::startupScheme();
    // Every argument is tried before stopping, so all the wrong ones are reported in one run.
    bool wrong = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string why = cli::assign(trial, args[i]);
        if (!why.empty()) {
            complain(why);
            wrong = true;
        }
    }
    if (wrong) {
        complain(args[0] + " was not changed.");
        // A bad NAME=VALUE is a usage error (2), not a file failure (1).
        return Usage;
    }

    cli::SchemeView view;
    if (!loadView(args[0], view))
        return Failure;
    // An option whose byte named no item holds its start-up value in the view, and the save below
    // writes that value. The note warns about each such option before anything is changed.
    for (const scheme::OptionRow &row : scheme::OptionCatalogue::rows()) {
        const int code = view.codeWithoutItem[scheme::toIndex(row.id)];
        if (code >= 0)
            complain("note: " + std::string(row.caption) + " has code " + std::to_string(code)
                     + ", which names no item; it is saved as \"" + view.scheme.options.value(row.id).text
                     + "\", as the editor would after start-up.");
    }
    // Each argument was checked above, and whether one applies does not
    // depend on the scheme it is applied to.
    for (std::size_t i = 1; i < args.size(); ++i)
        cli::assign(view.scheme, args[i]);
    // The whole scheme is saved, including the options no argument named.
    const files::SaveResult saved = files::save(cli::pathOf(args[0]), view.scheme);
    if (!saved.ok) {
        complain(args[0] + ": " + saved.failure.reason.toStdString());
        return Failure;
    }
    return Success;
}

int diff(const std::vector<std::string> &args)
{
    if (args.size() != 2)
        return usage("diff takes two files");
    cli::SchemeView a, b;
    // Both are loaded so that both failures are told at once.
    const bool loadedA = loadView(args[0], a);
    const bool loadedB = loadView(args[1], b);
    if (!loadedA || !loadedB)
        return Failure;
    // Both lists come from the same catalogue and slot count, so the entries line up by index and
    // share names; only the left name is printed.
    const std::vector<cli::NamedValue> left = cli::namedValues(a);
    const std::vector<cli::NamedValue> right = cli::namedValues(b);
    bool differ = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].value == right[i].value)
            continue;
        // One line for each differing value, in the form NAME: OLD -> NEW.
        print(left[i].name + ": " + left[i].value + " -> " + right[i].value + "\n");
        differ = true;
    }
    // Identical schemes give Success, so a script can test for equality by the exit status.
    return differ ? Failure : Success;
}

int check(const std::vector<std::string> &args)
{
    if (args.empty())
        return usage("check takes at least one file");
    bool allLoad = true;
    // Every file is checked and reported even after one fails; the status is Failure if any file
    // failed.
    for (const std::string &path : args) {
        const files::LoadResult loaded = files::load(cli::pathOf(path));
        print(path + ": " + (loaded.ok() ? std::string("ok") : loaded.failure.reason.toStdString()) + "\n");
        allLoad = allLoad && loaded.ok();
    }
    return allLoad ? Success : Failure;
}

// The link carries the file as it is, so only a file the editor loads goes.
int link(const std::vector<std::string> &args)
{
    // The base URL defaults to the page URL fixed at build time, and --base replaces it.
    std::string base = VALLORN_PAGE_URL;
    bool optionsEnd = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnd) {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--base") {
            // --base takes the next argument as its URL even if it starts with '-'; when no
            // argument is left, that is a usage error.
            if (++i == args.size())
                return usage("--base takes a URL");
            base = args[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("link has no option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 1)
        return usage("link takes one file");
    const std::string &path = files[0];

    // A link holds fewer bytes of the file than it has characters: reading
    // that many tells a file that fits from one that cannot.
    const files::BytesResult file = files::readBytes(cli::pathOf(path), scheme::kMaxLinkLength);
    if (!file.ok()) {
        complain(path + ": " + file.failure.reason.toStdString());
        return Failure;
    }
    // The same load as check's, on the very bytes the link carries.
    const scheme::SchemeLoad loaded = scheme::loadScheme(*file.bytes);
    if (!loaded.loaded()) {
        complain(path + ": " + loaded.reason);
        return Failure;
    }
    // Only the file name, without its folder, goes into the link and into the too-long message.
    const std::string name = QFileInfo(cli::pathOf(path)).fileName().toStdString();
    // When the reported size is larger than the bytes read, the read stopped at the limit. The
    // too-long sentence then uses the length that a link of the full size would have.
    if (file.size > file.bytes->size()) {
        complain(scheme::tooLongReason(name, scheme::linkLength(base, name, file.size)));
        return Failure;
    }
    // makeLink can still refuse, either as too long or for another reason that it gives in
    // made.reason.
    const scheme::MadeLink made = scheme::makeLink(base, name, *file.bytes);
    if (!made.made()) {
        // The too-long sentence names the file itself.
        complain(made.problem == scheme::LinkProblem::TooLong ? made.reason : path + ": " + made.reason);
        return Failure;
    }
    print(made.link + "\n");
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    // Holds the arguments after the program name; on Windows, unquoted wildcards have already been
    // expanded.
    std::vector<std::string> args = cli::arguments(argc, argv);
    if (args.empty())
        return usage("no command given");
    // The command is copied before erase removes it, so that args holds only what the command
    // itself receives.
    const std::string command = args.front();
    args.erase(args.begin());
    // Help goes to stdout with Success, while usage errors go to stderr with status 2.
    if (command == "--help" || command == "-h") {
        print(kUsage);
        return Success;
    }
    if (command == "--version") {
        print("vallorn-scheme " VALLORN_VERSION "\n");
        return Success;
    }
    if (command == "show")
        return show(args);
    if (command == "set")
        return set(args);
    if (command == "diff")
        return diff(args);
    if (command == "check")
        return check(args);
    if (command == "link")
        return link(args);
    return usage("unknown command " + command);
}
