#include "rename.h"

#include "identity.h"
#include "sparsecopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace files::detail {
namespace {

// A name beside the target that no other file has yet.
QByteArray temporaryName(const QString &target)
{
    return QFile::encodeName(target) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate() % 0x1000000u, 36);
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
            if (m_fd.get() >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
                return;
        }
        for (int attempt = 0; attempt < 100 && m_fd.get() < 0; ++attempt) {
            m_name = temporaryName(target);
            m_fd.reset(::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
            if (m_fd.get() < 0 && errno != EEXIST)
                break;
        }
        if (m_fd.get() < 0)
            m_name.clear();
    }
    ~Temporary()
    {
        const int error = errno; // the caller reports why the save gave up, not the clean-up
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        errno = error;
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    int fd() const { return m_fd.get(); }

    bool renameOverTarget()
    {
        if (m_name.isEmpty() && !giveName())
            return false;
        if (::rename(m_name.constData(), QFile::encodeName(m_target).constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    bool giveName()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(m_target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QString m_target;
    QByteArray m_name; // empty while the inode has no name
    Fd m_fd;
};

} // namespace

bool replaceByRename(const QString &target, int old, const struct stat &oldStat, const Bytes &image,
                     bool *created)
{
    const bool exists = old >= 0;
    // 0600 until the old owner and mode are on it; a new file gets what
    // anyone's new file gets (0666 less the umask or the folder's default ACL).
    Temporary temp(target, exists ? 0600 : 0666);
    if (temp.fd() < 0)
        return false;
    if (created)
        *created = true;
    if (exists) {
        if (::fchown(temp.fd(), oldStat.st_uid, oldStat.st_gid) != 0
            || ::fchmod(temp.fd(), oldStat.st_mode & 07777) != 0 || !copyXattrs(old, temp.fd())
            || !copyInodeFlags(old, temp.fd()))
            return false;
    }
    if (!pwriteAll(temp.fd(), image.data(), image.size(), 0))
        return false;
    if (exists && oldStat.st_size > off_t(image.size())
        && !copyTail(old, temp.fd(), off_t(image.size()), oldStat.st_size))
        return false;
    if (::fsync(temp.fd()) != 0 || !temp.renameOverTarget())
        return false;
    syncFolder(target);
    return true;
}

} // namespace files::detail
