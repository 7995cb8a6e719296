#include "windows_retry.h"

#include <algorithm>

namespace files::detail {
namespace {

using faults::Call;

// Scanners, search indexers and sync clients open a file that was just
// written and closed, and hold it for a moment. A replace, move or delete
// that meets one is tried again, waiting longer each time, for about a
// second in all; then the save goes on as if the holder were there to stay.
constexpr ULONGLONG kRetryForMs = 1000;

bool heldForAMoment(DWORD code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
}

} // namespace

DWORD retried(const std::function<bool()> &call)
{
    const ULONGLONG deadline = ::GetTickCount64() + kRetryForMs;
    DWORD pause = 5;
    for (;;) {
        if (call())
            return ERROR_SUCCESS;
        const DWORD code = ::GetLastError();
        const ULONGLONG now = ::GetTickCount64();
        if (!heldForAMoment(code) || now >= deadline)
            return code;
        ::Sleep(DWORD(std::min<ULONGLONG>(pause, deadline - now)));
        pause = std::min<DWORD>(pause * 2, 200);
    }
}

bool moved(const std::wstring &from, const std::wstring &to)
{
    return !injectedFault(Call::MoveFileExW)
        && ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool deleted(const std::wstring &name)
{
    return !injectedFault(Call::DeleteFileW) && ::DeleteFileW(name.c_str());
}

bool replaced(const std::wstring &target, const std::wstring &replacement, const std::wstring &backup)
{
    const faults::Fault *fault = nullptr;
    if (injectedFault(Call::ReplaceFileW, &fault)) {
        // Leave the files as ReplaceFileW would have left them, so that
        // what follows meets what it would meet on Windows.
        if (fault->movedAside) {
            ::MoveFileExW(target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING);
            ::SetLastError(DWORD(fault->code));
        }
        return false;
    }
    return ::ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr);
}

void removeAside(const std::wstring &aside)
{
    retried([&] { return deleted(aside); });
}

} // namespace files::detail
