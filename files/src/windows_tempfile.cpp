/*
 * Makes the new file under a fresh sibling name and keeps it marked for deletion on close, so an
 * abandoned one goes when its handle closes. finish() and renameOver() lift the mark. placed() and
 * keep() clear the name so that the destructor spares the file; otherwise the destructor closes
 * the file and deletes it by name.
 */
#include "windows_tempfile.h"
#include "windows_retry.h"

#include <cstring>
#include <vector>

namespace files::detail {

using faults::Call;

Temporary::Temporary(const QString &target)
{
    // Only a name that is taken moves on to the next; any other error stops at once. If all 100
    // are taken, the error is ERROR_FILE_EXISTS.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_name = nativePath(siblingName(target));
        // An injected fault skips the open but still sets the last error that is read below.
        if (!injectedFault(Call::CreateNewFile))
            m_file.reset(::CreateFileW(m_name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (m_file)
            break;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            m_openError = win32Error(error);
            break;
        }
    }
    if (!m_file) {
        if (!m_openError)
            m_openError = win32Error(ERROR_FILE_EXISTS);
        m_name.clear();
        return;
    }
    // The DELETE access asked for above is what both marking and renaming through the handle need.
    setDoomed(true);
}

Temporary::~Temporary()
{
    m_file.reset();
    if (!m_name.empty())
        retried([&] { return deleted(m_name); }); // where marking it failed, or after it was closed
}

StepError Temporary::finish()
{
    // If unmarking fails, the file stays open and marked, and its close deletes it.
    if (!setDoomed(false))
        return lastWin32Error();
    m_file.reset();
    return std::nullopt;
}

QString Temporary::keep()
{
    const QString name = QString::fromStdWString(m_name);
    m_name.clear();
    return name;
}

StepError Temporary::renameOver(const std::wstring &target)
{
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(nameBytes);
    std::memcpy(rename->FileName, target.data(), nameBytes);
    // A marked file would be deleted on close even under the target's name, so the mark comes off
    // first and goes back on if the rename fails.
    if (!setDoomed(false))
        return lastWin32Error();
    const DWORD code = retried([&] {
        return !injectedFault(Call::RenameByHandle)
            && ::SetFileInformationByHandle(m_file.get(), FileRenameInfo, rename, DWORD(buffer.size()));
    });
    if (code != ERROR_SUCCESS) {
        setDoomed(true);
        return win32Error(code);
    }
    m_file.reset();
    m_name.clear();
    return std::nullopt;
}

bool Temporary::setDoomed(bool doomed)
{
    FILE_DISPOSITION_INFO disposition{BOOLEAN(doomed)};
    return ::SetFileInformationByHandle(m_file.get(), FileDispositionInfo, &disposition, sizeof disposition);
}

} // namespace files::detail
