/*
 * Carries out the save steps on POSIX with plain descriptors. find stats the path and keeps the
 * result in m_st. openOld opens the old file read-only, and while it stays open, readOldHead and
 * replace work from that descriptor. createNew and replace both go through replaceByRename.
 * Otherwise the old descriptor is closed, and the in-place steps share one read-write or
 * write-only descriptor. Errors arrive as std::error_code and leave as SystemError, with none
 * meaning success.
 */
#include "linux_identity.h"
#include "posix.h"
#include "posix_reasons.h"
#include "linux_rename.h"
#include "savesteps.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::detail {
namespace {

StepError stepError(std::error_code error)
{
    // An empty error_code means the step worked, which StepError says with nullopt.
    if (!error)
        return std::nullopt;
    return systemError(error);
}

Placed placed(const RenameOutcome &outcome)
{
    // keptAs stays empty, so a failed createNew or replace here never leads saveHead to
    // savedElsewhere.
    return {stepError(outcome.error), outcome.created, {}};
}

// A new inode renamed over the target (linux_rename.cpp), or the target written
// where it is through one descriptor.
class PosixSteps final : public SaveSteps {
public:
    explicit PosixSteps(const QString &target) : m_target(target), m_native(QFile::encodeName(target)) {}

    StepError find(Found &found) override
    {
        // stat follows symlinks. Only ENOENT counts as nothing there; any other failure, such as
        // EACCES on a parent folder, is reported.
        if (::stat(m_native.constData(), &m_st) != 0) {
            const std::error_code error = lastError();
            if (error != std::errc::no_such_file_or_directory)
                return systemError(error);
            found = Found::Nothing;
            return std::nullopt;
        }
        found = S_ISREG(m_st.st_mode) ? Found::File : S_ISDIR(m_st.st_mode) ? Found::Folder : Found::NotAFile;
        return std::nullopt;
    }

    // No such mark here: the new file takes the old one's mode like the rest.
    StepError refusedByMark() override { return std::nullopt; }

    // -1 for the old descriptor marks the file as new.
    Placed createNew(const Bytes &head) override { return placed(replaceByRename(m_target, -1, m_st, head)); }

    OldFile openOld() override
    {
        // O_NONBLOCK keeps the open from hanging on a FIFO with no writer, and O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        m_old.reset(::open(m_native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        // fstat refreshes m_st from the descriptor, so replace works from the file actually opened
        // rather than the one find saw. A failed open or fstat also ends in WriteInPlace; this
        // method never returns NotAFile.
        if (m_old.get() >= 0 && ::fstat(m_old.get(), &m_st) == 0 && S_ISREG(m_st.st_mode)
            && replaceable(m_old.get(), m_st))
            return OldFile::Replaceable;
        // Whatever stands at the path now, the open for writing in place finds out.
        return OldFile::WriteInPlace;
    }

    StepError readOldHead(std::size_t size, Bytes &head) override
    {
        return stepError(preadHead(m_old.get(), size, head));
    }

    Placed replace(const Bytes &image) override
    {
        return placed(replaceByRename(m_target, m_old.get(), m_st, image));
    }

    void closeOld() override { m_old.reset(); }

    StepError openInPlace(InPlaceFile &file) override
    {
        const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        m_file.reset(::open(m_native.constData(), O_RDWR | flags));
        // Without read permission the file may still be writable. The write-only retry lets
        // saveInPlace lay down only the runs it must.
        if (m_file.get() < 0 && errno == EACCES) {
            file.readable = false;
            m_file.reset(::open(m_native.constData(), O_WRONLY | flags));
        }
        if (m_file.get() < 0)
            return systemError(lastError());
        struct stat st {};
        if (::fstat(m_file.get(), &st) != 0)
            return systemError(lastError());
        file.regular = S_ISREG(st.st_mode);
        file.folder = S_ISDIR(st.st_mode);
        // The length before writing, which saveInPlace truncates back to when it undoes a failed
        // write.
        file.size = std::uint64_t(st.st_size);
        return std::nullopt;
    }

    StepError readInPlace(std::size_t size, Bytes &head) override
    {
        return stepError(preadHead(m_file.get(), size, head));
    }

    StepError writeInPlace(std::uint64_t offset, const std::uint8_t *data, std::size_t size,
                           std::size_t *reached) override
    {
        return stepError(pwriteAll(m_file.get(), data, size, off_t(offset), reached));
    }

    StepError truncateInPlace(std::uint64_t size) override
    {
        return ::ftruncate(m_file.get(), off_t(size)) == 0 ? StepError() : systemError(lastError());
    }

    StepError syncInPlace() override
    {
        return ::fsync(m_file.get()) == 0 ? StepError() : systemError(lastError());
    }

private:
    QString m_target;
    QByteArray m_native;
    // Filled by find, then refreshed by openOld, and read by createNew and replace.
    struct stat m_st {};
    Fd m_old;
    Fd m_file;
};

} // namespace

std::unique_ptr<SaveSteps> saveSteps(const QString &target)
{
    return std::make_unique<PosixSteps>(target);
}

} // namespace files::detail
