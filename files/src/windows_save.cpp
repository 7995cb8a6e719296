#include "savesteps.h"
#include "windows_retry.h"
#include "windows_system.h"
#include "windows_tempfile.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace files::detail {
namespace {

using faults::Call;

// What a new file takes over from the old one besides its bytes. ReplaceFileW
// keeps these itself; a move does not, so they are set on the new file first.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The tail after the head is copied through a buffer of this size, never read whole.
constexpr std::size_t kChunk = std::size_t(1) << 20;

bool exists(const std::wstring &name)
{
    return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool flushed(HANDLE file)
{
    return !injectedFault(Call::FlushFileBuffers) && ::FlushFileBuffers(file);
}

// A name beside the target for the old file while ReplaceFileW moves it aside.
std::wstring asideName(const QString &target)
{
    std::wstring name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = nativePath(siblingName(target));
        if (!exists(name))
            break;
    }
    return name;
}

StepError copyTail(HANDLE from, HANDLE to, std::uint64_t start, std::uint64_t size)
{
    Bytes chunk;
    for (std::uint64_t offset = start; offset < size;) {
        if (StepError error = readAt(from, offset, kChunk, chunk))
            return error;
        if (chunk.empty())
            break; // shrank while we copied
        if (StepError error = writeAt(to, offset, chunk.data(), chunk.size()))
            return error;
        offset += chunk.size();
    }
    return std::nullopt;
}

// The attributes and creation time of the old file, onto the new one.
StepError copyBasicInfo(const BY_HANDLE_FILE_INFORMATION &old, HANDLE to)
{
    FILE_BASIC_INFO basic{};
    basic.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = LONG(old.ftCreationTime.dwHighDateTime);
    basic.FileAttributes = old.dwFileAttributes & kKeptAttributes; // 0: left as it is
    if (!::SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic))
        return lastWin32Error();
    return std::nullopt;
}

std::uint64_t sizeOf(const BY_HANDLE_FILE_INFORMATION &info)
{
    return (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// ReplaceFileW keeps the old file's ACL as well, which a move would not.
// Wine's moves the old file away and then the new one in, so a save killed
// between the two would leave no file; Wine's files carry no ACL of their
// own, so there a rename keeps all that ReplaceFileW would.
bool useReplaceFile()
{
    return !runningUnderWine() || faults::replaceFileUnderWine();
}

// The finished new file put in the old one's place by ReplaceFileW, with a
// backup name so that what a failure leaves is known. The new scheme is
// never deleted while the target's name is free, and never left nameless.
Placed replaceWith(Temporary &temp, const QString &path, const std::wstring &target)
{
    if (StepError error = temp.finish())
        return {error, true, {}};
    const std::wstring aside = asideName(path);
    const DWORD code = retried([&] { return replaced(target, temp.name(), aside); });
    if (code == ERROR_SUCCESS) {
        temp.placed();
        removeAside(aside);
        return {};
    }
    // What a failure leaves depends on how far ReplaceFileW got, and the files
    // themselves say so more surely than the code: 1175 (and 1176, given a
    // backup name) leave both files under their own names, 1177 leaves the
    // old file under the backup name and the new one under its own.
    if (exists(target))
        return {win32Error(code), true, {}}; // nothing moved: written in place instead
    // The target's name is free: the new scheme takes it.
    const DWORD moveCode = retried([&] { return moved(temp.name(), target); });
    if (moveCode == ERROR_SUCCESS) {
        temp.placed();
        removeAside(aside);
        return {};
    }
    // It cannot: the old scheme goes back, and the save is written in place.
    if (exists(aside) && retried([&] { return moved(aside, target); }) == ERROR_SUCCESS)
        return {win32Error(moveCode), true, {}};
    // Neither can: the new scheme stays where it is, and the report names it.
    const QString keptAs = temp.keep();
    if (exists(aside))
        removeAside(aside);
    return {win32Error(moveCode), true, keptAs};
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
    auto gaveUp = [](StepError error) { return Placed{std::move(error), true, {}}; };
    if (StepError error = writeAt(temp.handle(), 0, head.data(), head.size()))
        return gaveUp(error);
    if (old) {
        if (StepError error = copyTail(old->get(), temp.handle(), head.size(), sizeOf(*oldInfo)))
            return gaveUp(error);
        if (StepError error = copyBasicInfo(*oldInfo, temp.handle()))
            return gaveUp(error);
    }
    if (!flushed(temp.handle()))
        return gaveUp(lastWin32Error());
    if (!old || !useReplaceFile()) {
        if (old)
            old->reset();
        return gaveUp(temp.renameOver(target));
    }
    old->reset();
    return replaceWith(temp, path, target);
}

// Where an open handle of the path leads, as the system resolves every link
// on the way; empty where it cannot be opened or told.
QString finalPath(const QString &path)
{
    Handle file(::CreateFileW(nativePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK)
        return {}; // NUL, CON, a pipe: no file to lead to
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), buffer.data(), DWORD(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            QString final = QString::fromWCharArray(buffer.data(), int(length));
            if (final.startsWith(QLatin1String("\\\\?\\UNC\\")))
                final = QLatin1String("\\\\") + final.mid(8);
            else if (final.startsWith(QLatin1String("\\\\?\\")))
                final = final.mid(4);
            return QDir::fromNativeSeparators(final);
        }
        buffer.resize(length);
    }
}

// A link that does not show as one (a Unix symlink seen through Wine) is
// followed here: where the file really is, only where that is elsewhere, so
// that the name keeps the user's spelling otherwise.
QString linkedFile(const QString &target)
{
    const QString final = finalPath(target);
    if (final.isEmpty()
        || final.compare(QDir::cleanPath(QFileInfo(target).absoluteFilePath()), Qt::CaseInsensitive) == 0)
        return target;
    return final;
}

class WindowsSteps final : public SaveSteps {
public:
    explicit WindowsSteps(const QString &target) : m_path(linkedFile(target)), m_target(nativePath(m_path)) {}

    StepError find(Found &found) override
    {
        m_attributes = ::GetFileAttributesW(m_target.c_str());
        if (m_attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                return win32Error(error);
            found = Found::Nothing;
            return std::nullopt;
        }
        // NUL, CON and pipes look like files here; opening them tells.
        found = (m_attributes & FILE_ATTRIBUTE_DIRECTORY) ? Found::Folder : Found::File;
        return std::nullopt;
    }

    StepError refusedByMark() override
    {
        if (m_attributes & FILE_ATTRIBUTE_READONLY)
            return SystemError{Cause::ReadOnlyFile, int(ERROR_ACCESS_DENIED), {}};
        return std::nullopt;
    }

    Placed createNew(const Bytes &head) override { return placeNewFile(m_path, m_target, nullptr, nullptr, head); }

    // One name and no link of another kind: a new file can be all it was.
    OldFile openOld() override
    {
        m_old.reset(::CreateFileW(m_target.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_old)
            return OldFile::WriteInPlace;
        if (::GetFileType(m_old.get()) != FILE_TYPE_DISK)
            return OldFile::NotAFile;
        if (::GetFileInformationByHandle(m_old.get(), &m_info) && m_info.nNumberOfLinks == 1
            && !(m_info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return OldFile::Replaceable;
        return OldFile::WriteInPlace;
    }

    StepError readOldHead(std::size_t size, Bytes &head) override { return readAt(m_old.get(), 0, size, head); }

    Placed replace(const Bytes &image) override { return placeNewFile(m_path, m_target, &m_old, &m_info, image); }

    void closeOld() override { m_old.reset(); }

    StepError openInPlace(InPlaceFile &file) override
    {
        m_file.reset(::CreateFileW(m_target.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file)
            return lastWin32Error();
        if (::GetFileType(m_file.get()) != FILE_TYPE_DISK) {
            file.regular = false;
            return std::nullopt;
        }
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(m_file.get(), &size))
            return lastWin32Error();
        file.size = std::uint64_t(size.QuadPart);
        return std::nullopt;
    }

    StepError readInPlace(std::size_t size, Bytes &head) override { return readAt(m_file.get(), 0, size, head); }

    StepError writeInPlace(std::uint64_t offset, const std::uint8_t *data, std::size_t size,
                           std::size_t *reached) override
    {
        return writeAt(m_file.get(), offset, data, size, reached);
    }

    StepError truncateInPlace(std::uint64_t size) override
    {
        LARGE_INTEGER at{};
        at.QuadPart = LONGLONG(size);
        if (::SetFilePointerEx(m_file.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_file.get()))
            return std::nullopt;
        return lastWin32Error();
    }

    StepError syncInPlace() override { return flushed(m_file.get()) ? StepError() : lastWin32Error(); }

private:
    QString m_path;
    std::wstring m_target;
    DWORD m_attributes = INVALID_FILE_ATTRIBUTES;
    Handle m_old;
    BY_HANDLE_FILE_INFORMATION m_info{};
    Handle m_file;
};

} // namespace

std::unique_ptr<SaveSteps> saveSteps(const QString &target)
{
    return std::make_unique<WindowsSteps>(target);
}

} // namespace files::detail
