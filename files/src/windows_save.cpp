#include "platform.h"
#include "windows.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstring>
#include <vector>

namespace files::detail {
namespace {

// What a new file takes over from the old one besides its bytes. ReplaceFileW
// keeps these itself; a move does not, so they are set on the new file first.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The tail after the head is copied through a buffer of this size, never read whole.
constexpr std::size_t kChunk = std::size_t(1) << 20;

struct OldFile {
    HANDLE handle;
    BY_HANDLE_FILE_INFORMATION info;
};

struct Placed {
    std::optional<SystemError> error; // why it gave up; none once the new file is in place
    bool created = false;             // the new file was made, so a failure came after the open
    QString keptAs;                   // the old file is gone and the new one is left under this name
};

std::uint64_t sizeOf(const BY_HANDLE_FILE_INFORMATION &info)
{
    return (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// The new file, beside the target. It is marked for deletion until it is
// complete, so a killed save, or any way out but success, leaves nothing.
class Temporary {
public:
    explicit Temporary(const QString &target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = nativePath(target + QLatin1Char('.')
                                + QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 36));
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
        setDoomed(true);
    }
    ~Temporary()
    {
        m_file.reset();
        if (!m_name.empty())
            ::DeleteFileW(m_name.c_str()); // where marking it failed, or after it was closed
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    HANDLE handle() const { return m_file.get(); }
    const std::optional<SystemError> &openError() const { return m_openError; }

    // Unmarked and closed, so that ReplaceFileW can open it.
    std::optional<SystemError> finish()
    {
        if (!setDoomed(false))
            return lastWin32Error();
        m_file.reset();
        return std::nullopt;
    }
    const std::wstring &name() const { return m_name; }
    void placed() { m_name.clear(); }
    // Left on disk under its own name, for when it is the one copy of the scheme.
    QString keep()
    {
        const QString name = QString::fromStdWString(m_name);
        m_name.clear();
        return name;
    }

    // Moved over the target through its own handle, the one step after it is
    // unmarked: what a write-through move does in the same folder, without
    // closing and reopening it in between, where a kill would leave it behind.
    std::optional<SystemError> renameOver(const std::wstring &target)
    {
        const std::size_t nameBytes = target.size() * sizeof(wchar_t);
        std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
        auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = DWORD(nameBytes);
        std::memcpy(rename->FileName, target.data(), nameBytes);
        if (!setDoomed(false))
            return lastWin32Error();
        if (!::SetFileInformationByHandle(m_file.get(), FileRenameInfo, rename, DWORD(buffer.size()))) {
            const SystemError error = lastWin32Error();
            setDoomed(true);
            return error;
        }
        m_file.reset();
        m_name.clear();
        return std::nullopt;
    }

private:
    bool setDoomed(bool doomed)
    {
        FILE_DISPOSITION_INFO disposition{BOOLEAN(doomed)};
        return ::SetFileInformationByHandle(m_file.get(), FileDispositionInfo, &disposition, sizeof disposition);
    }

    std::wstring m_name;
    Handle m_file;
    std::optional<SystemError> m_openError;
};

std::optional<SystemError> copyTail(HANDLE from, HANDLE to, std::uint64_t start, std::uint64_t size)
{
    Bytes chunk;
    for (std::uint64_t offset = start; offset < size;) {
        if (std::optional<SystemError> error = readAt(from, offset, kChunk, chunk))
            return error;
        if (chunk.empty())
            break; // shrank while we copied
        if (std::optional<SystemError> error = writeAt(to, offset, chunk.data(), chunk.size()))
            return error;
        offset += chunk.size();
    }
    return std::nullopt;
}

// The attributes and creation time of the old file, onto the new one.
std::optional<SystemError> copyBasicInfo(const BY_HANDLE_FILE_INFORMATION &old, HANDLE to)
{
    FILE_BASIC_INFO basic{};
    basic.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = LONG(old.ftCreationTime.dwHighDateTime);
    basic.FileAttributes = old.dwFileAttributes & kKeptAttributes; // 0: left as it is
    if (!::SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic))
        return lastWin32Error();
    return std::nullopt;
}

// Puts the finished new file at the target's name in one step.
std::optional<SystemError> moveIntoPlace(Temporary &temp, const std::wstring &target, bool replacing,
                                         QString &keptAs)
{
    // ReplaceFileW keeps the old file's ACL as well. Wine's moves the old file
    // away and then the new one in, so a save killed between the two would
    // leave no file; Wine's files carry no ACL of their own, so there a
    // rename keeps all that ReplaceFileW would.
    if (!replacing || runningUnderWine())
        return temp.renameOver(target);
    if (std::optional<SystemError> error = temp.finish())
        return error;
    if (::ReplaceFileW(target.c_str(), temp.name().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr))
        return std::nullopt;
    // Only here is the old file gone while the new one keeps its own name. If
    // it cannot take the target's name either (a scanner may still hold it),
    // it is all that is left of the scheme: it stays, and the report names it.
    if (::GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return lastWin32Error();
    if (!::MoveFileExW(temp.name().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const SystemError error = lastWin32Error();
        keptAs = temp.keep();
        return error;
    }
    return std::nullopt;
}

// The head on a new file beside the target: written, the old file's tail and
// attributes after it, flushed, then put in the target's place. `old` is
// closed before that, since Windows will not replace a file we hold open.
Placed placeNewFile(const QString &path, const std::wstring &target, Handle *old,
                    const BY_HANDLE_FILE_INFORMATION *oldInfo, const Bytes &head)
{
    Temporary temp(path);
    if (temp.handle() == INVALID_HANDLE_VALUE)
        return {temp.openError(), false, {}};
    auto gaveUp = [](std::optional<SystemError> error) { return Placed{std::move(error), true, {}}; };
    if (std::optional<SystemError> error = writeAt(temp.handle(), 0, head.data(), head.size()))
        return gaveUp(error);
    if (old) {
        if (std::optional<SystemError> error = copyTail(old->get(), temp.handle(), head.size(), sizeOf(*oldInfo)))
            return gaveUp(error);
        if (std::optional<SystemError> error = copyBasicInfo(*oldInfo, temp.handle()))
            return gaveUp(error);
    }
    if (!::FlushFileBuffers(temp.handle()))
        return gaveUp(lastWin32Error());
    if (old)
        old->reset();
    QString keptAs;
    if (std::optional<SystemError> error = moveIntoPlace(temp, target, old != nullptr, keptAs))
        return Placed{std::move(error), true, keptAs};
    temp.placed();
    return {std::nullopt, true, {}};
}

// Writes the encoded head into the existing file: one write at offset 0 and a
// flush, nothing truncated, nothing after the head touched.
SaveResult writeInPlace(const std::wstring &target, const Bytes &head)
{
    Handle file(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return saveFailed(openForWriteFailure(lastWin32Error()));
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(false)));
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        return saveFailed(openForWriteFailure(lastWin32Error()));
    Bytes old;
    if (std::optional<SystemError> error = readAt(file.get(), 0, head.size(), old))
        return saveFailed(readFailure(*error));
    const Bytes image = overOldHead(head, old);

    std::size_t reached = 0;
    std::optional<SystemError> error = writeAt(file.get(), 0, image.data(), image.size(), &reached);
    if (!error && !::FlushFileBuffers(file.get()))
        error = lastWin32Error();
    if (!error)
        return saveSucceeded(SaveMethod::InPlace);
    // A write cut short or a failed flush: put the old head and length back,
    // as far as the write reached, so the file is the old scheme again.
    bool restored = !writeAt(file.get(), 0, old.data(), std::min(old.size(), reached));
    if (restored && size.QuadPart < LONGLONG(image.size()))
        restored = ::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get());
    if (restored)
        restored = ::FlushFileBuffers(file.get());
    return saveFailed(writeFailure(*error), restored);
}

} // namespace

SaveResult saveHead(const QString &path, const Bytes &head)
{
    const std::wstring target = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return saveFailed(openForWriteFailure(win32Error(error)));
        const QFileInfo info(path);
        if (!info.absoluteDir().exists())
            return saveFailed(folderMissing(info.absolutePath()));
        // A new file appears whole or not at all.
        const Placed made = placeNewFile(path, target, nullptr, nullptr, head);
        if (made.error)
            return saveFailed(made.created ? writeFailure(*made.error) : openForWriteFailure(*made.error));
        return saveSucceeded(SaveMethod::Replaced);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(true)));
    // A move would carry the new file past the mark; the user set it to keep the file as it is.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return saveFailed(openForWriteFailure({Cause::ReadOnlyFile, int(ERROR_ACCESS_DENIED), {}}));

    // Replaced where a new file can be all that the old one was: one name, no
    // link of another kind; otherwise (or if any step of that fails) written
    // into the file itself.
    Handle old(::CreateFileW(target.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (old && ::GetFileType(old.get()) != FILE_TYPE_DISK)
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(false)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (old && ::GetFileInformationByHandle(old.get(), &info) && info.nNumberOfLinks == 1
        && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        Bytes oldHead;
        if (!readAt(old.get(), 0, head.size(), oldHead)) {
            const Placed placed = placeNewFile(path, target, &old, &info, overOldHead(head, oldHead));
            if (!placed.error)
                return saveSucceeded(SaveMethod::Replaced);
            if (!placed.keptAs.isEmpty())
                return savedElsewhere(*placed.error, placed.keptAs); // nothing left to write into
        }
    }
    old.reset();
    return writeInPlace(target, head);
}

} // namespace files::detail
