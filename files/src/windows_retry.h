#pragma once

#include "windows_system.h"

#include <functional>
#include <string>

// The Win32 calls of a save that another program can hold up for a moment,
// each through the tests' fault table, and the loop that tries them again.
namespace files::detail {

// Runs a Win32 call (true when it worked, the last error set when not) until
// it works, fails for a lasting reason, or the time is up. ERROR_SUCCESS or
// the last code.
DWORD retried(const std::function<bool()> &call);

bool moved(const std::wstring &from, const std::wstring &to);
bool deleted(const std::wstring &name);
bool replaced(const std::wstring &target, const std::wstring &replacement, const std::wstring &backup);

// Removes the old file from beside the target once the scheme is safe. If it
// will not go, it stays: it holds nothing but the old scheme.
void removeAside(const std::wstring &aside);

} // namespace files::detail
