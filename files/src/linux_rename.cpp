#include "linux_rename.h"

#include "linux_identity.h"
#include "savesteps.h"
#include "linux_sparsecopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace files::detail {
namespace {

QByteArray temporaryName(const QString &target)
{
    return QFile::encodeName(siblingName(target));
}

// The new inode. Where the file system can, it has no name until it is
// complete, so a killed save leaves nothing behind; elsewhere it is a named
// file beside the target, removed on every way out but a kill.
class Temporary {
public:
    Temporary(const QString &target, mode_t mode) : m_target(target)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
        // A nameless inode is given its name through /proc; without /proc it
        // could never be put in place, so it takes a name from the start.
        if (::access("/proc/self/fd", X_OK) == 0) {
            m_fd.reset(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (m_fd.get() >= 0)
                return;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                m_openError = lastError();
                return;
            }
        }
        for (int attempt = 0; attempt < 100 && m_fd.get() < 0; ++attempt) {
            m_name = temporaryName(target);
            m_fd.reset(::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
            if (m_fd.get() < 0 && errno != EEXIST)
                break;
        }
        if (m_fd.get() < 0) {
            m_openError = lastError();
            m_name.clear();
        }
    }
    ~Temporary()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    int fd() const { return m_fd.get(); }
    std::error_code openError() const { return m_openError; }

    std::error_code renameOverTarget()
    {
        if (m_name.isEmpty())
            if (const std::error_code error = giveName())
                return error;
        if (::rename(m_name.constData(), QFile::encodeName(m_target).constData()) != 0)
            return lastError();
        m_name.clear();
        return {};
    }

private:
    std::error_code giveName()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(m_target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return {};
            }
            if (errno != EEXIST)
                return lastError();
        }
        return std::make_error_code(std::errc::file_exists);
    }

    QString m_target;
    std::error_code m_openError;
    QByteArray m_name; // empty while the inode has no name
    Fd m_fd;
};

} // namespace

RenameOutcome replaceByRename(const QString &target, int old, const struct stat &oldStat,
                              const Bytes &head)
{
    const bool exists = old >= 0;
    // 0600 until the old owner and mode are on it; a new file gets what
    // anyone's new file gets (0666 less the umask or the folder's default ACL).
    Temporary temp(target, exists ? 0600 : 0666);
    if (temp.fd() < 0)
        return {temp.openError(), false};
    auto gaveUp = [](std::error_code error) { return RenameOutcome{error, true}; };
    if (exists) {
        if (::fchown(temp.fd(), oldStat.st_uid, oldStat.st_gid) != 0
            || ::fchmod(temp.fd(), oldStat.st_mode & 07777) != 0)
            return gaveUp(lastError());
        if (const std::error_code error = copyXattrs(old, temp.fd()))
            return gaveUp(error);
        if (const std::error_code error = copyInodeFlags(old, temp.fd()))
            return gaveUp(error);
    }
    if (const std::error_code error = pwriteAll(temp.fd(), head.data(), head.size(), 0))
        return gaveUp(error);
    if (exists && oldStat.st_size > off_t(head.size()))
        if (const std::error_code error = copyTail(old, temp.fd(), off_t(head.size()), oldStat.st_size))
            return gaveUp(error);
    if (::fsync(temp.fd()) != 0)
        return gaveUp(lastError());
    if (const std::error_code error = temp.renameOverTarget())
        return gaveUp(error);
    syncFolder(target);
    return {{}, true};
}

} // namespace files::detail
