#pragma once

#include "head.h"
#include "reasons.h"
#include "windows_faults.h"
#include "wine.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <windows.h>

// Small Win32 helpers: an owned handle, wide paths, and reads and writes at
// an offset that finish or say why not (as a value, taken at once, so no
// later call can overwrite the thread's last error).
namespace files::detail {

// Whoever else has the file open (the game included) may go on reading,
// writing, renaming or deleting it while we read.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return m_h; }
    explicit operator bool() const { return m_h != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE)
    {
        if (m_h != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_h);
        m_h = h;
    }

private:
    HANDLE m_h;
};

// The path as the wide-character API takes it: native separators, and past
// MAX_PATH the absolute form with the \\?\ prefix.
std::wstring nativePath(const QString &path);

SystemError win32Error(DWORD code);
inline SystemError lastWin32Error() { return win32Error(::GetLastError()); }

// Up to `want` bytes from `offset`; fewer where the file ends sooner.
std::optional<SystemError> readAt(HANDLE file, std::uint64_t offset, std::size_t want, Bytes &bytes);
// All of `size` bytes at `offset`; `written`, when given, says how far a
// write that was cut short got.
std::optional<SystemError> writeAt(HANDLE file, std::uint64_t offset, const std::uint8_t *data,
                                   std::size_t size, std::size_t *written = nullptr);

// Whether the tests' fault table makes this call fail now; when it does, its
// code is the thread's last error, as the real call would have left it.
inline bool injectedFault(faults::Call call, const faults::Fault **row = nullptr)
{
    const faults::Fault *fault = faults::fails(call);
    if (!fault)
        return false;
    ::SetLastError(fault->code);
    if (row)
        *row = fault;
    return true;
}

} // namespace files::detail
