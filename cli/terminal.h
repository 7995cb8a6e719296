#pragma once

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

// The tool's way in and out, the same bytes on every system: arguments and
// output are UTF-8 with bare newlines, whatever the Windows code page.
namespace cli {

// The arguments after the program's name. On Windows they are taken from the
// wide command line, so that names outside the code page survive, and an
// argument after the command with a '*' or '?' outside quotes stands for the
// files it matches, as a Unix shell would have expanded it.
std::vector<std::string> arguments(int argc, char *argv[]);

// A file name as given in an argument.
QString pathOf(const std::string &arg);

// Writes text to stdout or stderr: to a Windows console as characters,
// anywhere else as the bytes themselves.
void write(std::FILE *stream, const std::string &text);

#ifdef Q_OS_WIN

// One argument of a Windows command line as it was typed.
struct CommandWord {
    std::wstring text;
    bool wildcard = false; // a '*' or '?' in it stood outside quotes
};

// The arguments after the program's name, split by CommandLineToArgvW's rules.
std::vector<CommandWord> splitCommandLine(const std::wstring &line);

// The files and folders a pattern with a wildcard in its last component
// matches, each behind the pattern's folder part as written, "." and ".."
// left out, in name order regardless of case; nothing when none match.
std::vector<std::wstring> expandWildcard(const std::wstring &pattern);

#endif

} // namespace cli
