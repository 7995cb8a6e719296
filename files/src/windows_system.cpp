/*
 * Gives the Win32 layer its shared helpers. Error codes are sorted into causes, and only codes no
 * cause covers carry the system's own words. Paths get the long-path prefix when they come near
 * MAX_PATH. Positioned reads and writes loop until done and report failure as a value.
 * runningUnderWine checks once and keeps the answer.
 */
#include "windows_system.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace files::detail {
namespace {

// Several codes share a cause: a sharing or a lock violation both read as InUse, and any code not
// listed is Other.
Cause causeOf(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return Cause::Missing;
    case ERROR_ACCESS_DENIED: return Cause::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return Cause::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Cause::DiskFull;
    case ERROR_FILE_TOO_LARGE: return Cause::TooLarge;
    case ERROR_WRITE_PROTECT: return Cause::ReadOnlyDisk;
    case ERROR_DIRECTORY: return Cause::NotAFolder;
    case ERROR_FILENAME_EXCED_RANGE: return Cause::NameTooLong;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return Cause::BadName;
    case ERROR_CANT_RESOLVE_FILENAME: return Cause::Loop;
    default: return Cause::Other;
    }
}

QString systemWords(DWORD code)
{
    wchar_t *text = nullptr;
    // The system allocates the text. When the length is 0 nothing was allocated, text stays null,
    // and the sentence falls back to the bare number.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString words = length ? QString::fromWCharArray(text, int(length)).trimmed()
                           : QStringLiteral("Windows error %1").arg(code);
    ::LocalFree(text);
    return words;
}

// Splits the offset into the halves OVERLAPPED takes, so each call names its own position:
// 0x100000010 gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED o{};
    o.Offset = DWORD(offset);
    o.OffsetHigh = DWORD(offset >> 32);
    return o;
}

} // namespace

std::wstring nativePath(const QString &path)
{
    QString native = QDir::toNativeSeparators(path);
    // Room for the temporary's suffix too.
    if (native.size() >= MAX_PATH - 16) {
        const QString absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        if (absolute.startsWith(QLatin1String("\\\\?\\")) || absolute.startsWith(QLatin1String("\\\\.\\")))
            native = absolute;
        else if (absolute.startsWith(QLatin1String("\\\\")))
            native = QLatin1String("\\\\?\\UNC\\") + absolute.mid(2);
        else if (absolute.size() > 2 && absolute.at(1) == QLatin1Char(':'))
            native = QLatin1String("\\\\?\\") + absolute;
    }
    return native.toStdWString();
}

SystemError win32Error(DWORD code)
{
    const Cause cause = causeOf(code);
    // Only Cause::Other carries text; for the named causes the text is left empty.
    return {cause, int(code), cause == Cause::Other ? systemWords(code) : QString()};
}

std::optional<SystemError> readAt(HANDLE file, std::uint64_t offset, std::size_t want, Bytes &bytes)
{
    // The buffer is sized for the whole request, then cut back to what arrived, so bytes.size() is
    // always the count actually read, failure included.
    bytes.assign(want, 0);
    std::size_t got = 0;
    while (got < want) {
        OVERLAPPED from = at(offset + got);
        DWORD n = 0;
        // ReadFile counts in a DWORD, so each call asks for at most 1 GiB; 3 GiB takes at least
        // three calls.
        const DWORD ask = DWORD(std::min<std::size_t>(want - got, 1u << 30));
        if (!::ReadFile(file, bytes.data() + got, ask, &n, &from)) {
            const DWORD error = ::GetLastError();
            // Reaching the end shows up as this error or as 0 bytes, and both end the read short
            // rather than fail it.
            if (error == ERROR_HANDLE_EOF)
                break;
            bytes.resize(got);
            return win32Error(error);
        }
        if (n == 0)
            break; // shorter than asked for; take what is there
        got += n;
    }
    bytes.resize(got);
    return std::nullopt;
}

std::optional<SystemError> writeAt(HANDLE file, std::uint64_t offset, const std::uint8_t *data,
                                   std::size_t size, std::size_t *written)
{
    std::size_t done = 0;
    std::optional<SystemError> error;
    while (done < size) {
        OVERLAPPED to = at(offset + done);
        DWORD n = 0;
        const DWORD ask = DWORD(std::min<std::size_t>(size - done, 1u << 30));
        // A test fault fails the write as WriteFile would, with its code as the last error.
        if (injectedFault(faults::Call::WriteFile) || !::WriteFile(file, data + done, ask, &n, &to)) {
            error = lastWin32Error();
            break;
        }
        // A call that succeeds but writes nothing would loop forever, so it becomes a write fault.
        if (n == 0) {
            error = win32Error(ERROR_WRITE_FAULT);
            break;
        }
        done += n;
    }
    // done counts only bytes whose calls finished, so offset + done is where the file's new bytes
    // stop.
    if (written)
        *written = done;
    return error;
}

bool runningUnderWine()
{
    // The static is set on the first call only. Under Wine, ntdll exports wine_get_version.
    static const bool wine = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

} // namespace files::detail
