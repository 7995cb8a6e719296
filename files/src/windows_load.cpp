#include "platform.h"
#include "windows_system.h"

namespace files::detail {

std::optional<Failure> readHead(const QString &path, std::size_t maxBytes, Bytes &bytes, std::uint64_t *size)
{
    const std::wstring name = nativePath(path);
    // A folder cannot be opened as a file; say what it is rather than why the open failed.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failure(FailureKind::NotRegular, notRegularReason(true));
    Handle file(::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return systemFailure(lastWin32Error(), FailureKind::Unreadable);
    // NUL, CON, a pipe: opened, but no file on a disk.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return failure(FailureKind::NotRegular, notRegularReason(false));
    LARGE_INTEGER length{};
    if (size && ::GetFileSizeEx(file.get(), &length))
        *size = static_cast<std::uint64_t>(length.QuadPart);
    if (std::optional<SystemError> error = readAt(file.get(), 0, maxBytes, bytes))
        return readFailure(*error);
    return std::nullopt;
}

} // namespace files::detail
