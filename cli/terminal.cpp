#include <cli/terminal.h>

#include <QFile>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#endif

namespace cli {

#ifdef Q_OS_WIN

std::vector<CommandWord> splitCommandLine(const std::wstring &line)
{
    const std::size_t end = line.size();
    std::size_t i = 0;
    // The program's name ends at the next quote when it starts with one, else
    // at white space; a backslash is a plain character there.
    if (i < end && line[i] == L'"') {
        const std::size_t close = line.find(L'"', 1);
        i = close == std::wstring::npos ? end : close + 1;
    } else {
        while (i < end && !std::iswspace(line[i]))
            ++i;
    }

    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    std::vector<CommandWord> words;
    for (;;) {
        while (i < end && blank(line[i]))
            ++i;
        if (i == end)
            return words;
        CommandWord word;
        // Counted as CommandLineToArgvW counts them: inside quotes while not 0.
        int quotes = 0;
        std::size_t backslashes = 0;
        while (i < end && !(quotes == 0 && blank(line[i]))) {
            const wchar_t c = line[i++];
            if (c == L'\\') {
                word.text += c;
                ++backslashes;
            } else if (c == L'"') {
                // Backslashes before a quote count in pairs; one left over
                // makes the quote a plain character.
                word.text.resize(word.text.size() - backslashes / 2);
                if (backslashes % 2 == 0)
                    ++quotes;
                else
                    word.text.back() = L'"';
                backslashes = 0;
                // Inside quotes, every third quote in a row is a plain one.
                while (i < end && line[i] == L'"') {
                    ++i;
                    if (++quotes == 3) {
                        word.text += L'"';
                        quotes = 0;
                    }
                }
                if (quotes == 2)
                    quotes = 0;
            } else {
                if (quotes == 0 && (c == L'*' || c == L'?'))
                    word.wildcard = true;
                word.text += c;
                backslashes = 0;
            }
        }
        words.push_back(std::move(word));
    }
}

std::vector<std::wstring> expandWildcard(const std::wstring &pattern)
{
    // The folder part stays as it was typed, relative or not.
    std::size_t folderLength = pattern.find_last_of(L"\\/") + 1;
    if (folderLength == 0 && pattern.size() > 1 && pattern[1] == L':')
        folderLength = 2; // "C:*.wsc", in drive C's current folder
    const std::wstring folder = pattern.substr(0, folderLength);

    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return names; // no match, or a wildcard where Windows takes none
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);

    // The order NTFS keeps and dir shows: by the names in capitals. Names that
    // differ only in case (a case-sensitive folder) keep a fixed order too.
    const auto compare = [](const std::wstring &a, const std::wstring &b, bool ignoreCase) {
        return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), ignoreCase);
    };
    std::sort(names.begin(), names.end(), [&](const std::wstring &a, const std::wstring &b) {
        const int byCapitals = compare(a, b, true);
        if (byCapitals != CSTR_EQUAL)
            return byCapitals == CSTR_LESS_THAN;
        return compare(a, b, false) == CSTR_LESS_THAN;
    });
    for (std::wstring &name : names)
        name.insert(0, folder);
    return names;
}

std::vector<std::string> arguments(int, char *[])
{
    const wchar_t *line = GetCommandLineW();
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> given;
    for (int i = 1; wide && i < count; ++i)
        given.emplace_back(wide[i]);
    LocalFree(wide);

    // Windows shells hand wildcards over as typed; a Windows program expands
    // them itself, except where they were quoted. Where our split of the line
    // disagrees with the system's, nothing is expanded.
    const std::vector<CommandWord> words = splitCommandLine(line);
    const bool sameSplit = words.size() == given.size()
        && std::equal(words.begin(), words.end(), given.begin(),
                      [](const CommandWord &word, const std::wstring &arg) { return word.text == arg; });
    const auto utf8 = [](const std::wstring &text) { return QString::fromStdWString(text).toStdString(); };

    std::vector<std::string> args;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The first names the command, never a file.
        const std::vector<std::wstring> files =
            i > 0 && sameSplit && words[i].wildcard ? expandWildcard(given[i]) : std::vector<std::wstring>();
        if (files.empty())
            args.push_back(utf8(given[i]));
        for (const std::wstring &file : files)
            args.push_back(utf8(file));
    }
    return args;
}

QString pathOf(const std::string &arg) { return QString::fromStdString(arg); }

void write(std::FILE *stream, const std::string &text)
{
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = QString::fromStdString(text).toStdWString();
        DWORD written = 0;
        std::fflush(stream);
        WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    // A pipe or a file gets what Linux writes: no carriage returns added.
    static const bool binary = [] {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        return true;
    }();
    Q_UNUSED(binary);
    std::fwrite(text.data(), 1, text.size(), stream);
}

#else

std::vector<std::string> arguments(int argc, char *argv[])
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

QString pathOf(const std::string &arg) { return QFile::decodeName(arg.c_str()); }

void write(std::FILE *stream, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

#endif

} // namespace cli
