#include <editor/schemefile.h>

#include <scheme/codec.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace schemefile {
namespace {

// Reasons are shown as sentences, whatever their source.
Result failure(QString reason)
{
    reason = reason.trimmed();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return {false, reason};
}

QString systemReason(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("The file does not exist.");
    case EACCES:
    case EPERM: return QStringLiteral("You do not have permission to open it.");
    case EISDIR: return QStringLiteral("This is a folder, not a scheme file.");
    case ELOOP: return QStringLiteral("The path is a loop of symbolic links.");
    case ENOSPC: return QStringLiteral("The disk is full.");
    case EFBIG: return QStringLiteral("The file has grown past the size this system allows.");
    case EROFS: return QStringLiteral("The disk is read-only.");
    case ENXIO: return QStringLiteral("This is not a regular file (it is a device, pipe or socket).");
    case ENOTDIR: return QStringLiteral("A part of the path is not a folder.");
    case ENAMETOOLONG: return QStringLiteral("The file name is too long.");
    default: return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}

QString notRegularReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("This is a folder, not a scheme file.");
    return QStringLiteral("This is not a regular file (it is a device, pipe or socket).");
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to maxBytes (all of the file when maxBytes is 0) from a regular file,
// and gives the file's status as it was opened.
Result readRegular(const QString &path, std::size_t maxBytes, std::vector<std::uint8_t> &bytes,
                   struct stat *opened = nullptr)
{
    const QByteArray native = QFile::encodeName(path);
    // A socket cannot be opened at all; say what it is rather than why open failed.
    struct stat before {};
    if (::stat(native.constData(), &before) == 0 && !S_ISREG(before.st_mode))
        return failure(notRegularReason(before.st_mode));
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    Fd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failure(systemReason(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return failure(systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return failure(notRegularReason(st.st_mode));
    if (opened)
        *opened = st;

    std::size_t want = static_cast<std::size_t>(st.st_size);
    if (maxBytes != 0 && want > maxBytes)
        want = maxBytes;
    bytes.assign(want, 0);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(QStringLiteral("It could not be read: ") + systemReason(errno));
        if (n == 0)
            break; // shrank while we read; take what is there
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return {};
}

bool writeAll(int fd, const std::vector<std::uint8_t> &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save really writes: a symlink's final target, so that the link stays.
QString saveTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A dangling link: create the file it points at.
    return info.symLinkTarget();
}

void syncFolder(const QString &file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    Fd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

Result readHead(const QString &path, std::size_t maxBytes, std::vector<std::uint8_t> &bytes)
{
    bytes.clear();
    if (path.isEmpty())
        return failure(QStringLiteral("No file name was given."));
    return readRegular(path, maxBytes, bytes);
}

Result save(const QString &path, const scheme::SchemeOptions &options,
            const scheme::WeaponTable &weapons)
{
    if (path.isEmpty())
        return failure(QStringLiteral("No file name was given."));
    const QString target = saveTarget(path);

    std::vector<std::uint8_t> image;
    struct stat oldStat {};
    bool replacing = false;
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) {
        const Result old = readRegular(target, 0, image, &oldStat);
        if (!old.ok)
            return old;
        replacing = true;
    } else if (!info.absoluteDir().exists()) {
        return failure(QStringLiteral("The folder %1 does not exist.")
                           .arg(QDir::toNativeSeparators(info.absolutePath())));
    }

    const scheme::WriteOutcome written = scheme::SchemeFileCodec::write(options, weapons, image);
    if (!written.ok)
        return failure(QString::fromStdString(written.error));

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    if (replacing) {
        // The new inode takes the old file's place: give it the old owner and
        // mode. Only root may give a file away; anyone else keeps their own.
        if (::fchown(file.handle(), oldStat.st_uid, oldStat.st_gid) != 0)
            (void)::fchown(file.handle(), static_cast<uid_t>(-1), oldStat.st_gid);
        (void)::fchmod(file.handle(), oldStat.st_mode & 07777);
    }
    // Written straight to the descriptor: a short write then keeps its cause
    // (a full disk, a size limit), which the buffered device would lose, and
    // the data is synced before the rename makes it the file.
    QString reason;
    if (!writeAll(file.handle(), image))
        reason = systemReason(errno);
    else if (::fsync(file.handle()) != 0)
        reason = systemReason(errno);
    if (!reason.isEmpty()) {
        file.cancelWriting();
        file.commit();
        return failure(QStringLiteral("It could not be written: ") + reason);
    }
    if (!file.commit())
        return failure(QStringLiteral("It could not be written: ") + file.errorString());
    syncFolder(target);
    return {};
}

} // namespace schemefile
