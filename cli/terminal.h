#pragma once

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

// The tool's way in and out, the same bytes on every system: arguments and
// output are UTF-8 with bare newlines, whatever the Windows code page.
namespace cli {

// The arguments after the program's name. On Windows they are taken from the
// wide command line, so that names outside the code page survive.
std::vector<std::string> arguments(int argc, char *argv[]);

// A file name as given in an argument.
QString pathOf(const std::string &arg);

// Writes text to stdout or stderr: to a Windows console as characters,
// anywhere else as the bytes themselves.
void write(std::FILE *stream, const std::string &text);

} // namespace cli
