#include <files/schemefile.h>

#include <scheme/catalogue.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {
namespace {

using Bytes = std::vector<std::uint8_t>;

QString tr(const char *text)
{
    return QCoreApplication::translate("files", text);
}

// Reasons are shown as sentences, whatever their source.
QString sentence(QString reason)
{
    reason = reason.trimmed();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return reason;
}

Failure failure(FailureKind kind, QString reason, int error = 0)
{
    Failure f;
    f.kind = kind;
    f.error = error;
    f.reason = sentence(std::move(reason));
    return f;
}

QString notRegularReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("This is a folder, not a scheme file.");
    return tr("This is not a regular file (it is a device, pipe or socket).");
}

QString systemReason(int error)
{
    switch (error) {
    case ENOENT: return tr("The file does not exist.");
    case EACCES:
    case EPERM: return tr("You do not have permission to open it.");
    case EISDIR: return tr("This is a folder, not a scheme file.");
    case ELOOP: return tr("The path is a loop of symbolic links.");
    case ENOSPC: return tr("The disk is full.");
    case EFBIG: return tr("The file has grown past the size this system allows.");
    case EROFS: return tr("The disk is read-only.");
    case ENXIO: return tr("This is not a regular file (it is a device, pipe or socket).");
    case ENOTDIR: return tr("A part of the path is not a folder.");
    case ENAMETOOLONG: return tr("The file name is too long.");
    default: return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}

// The kind a failed open or stat falls under, for callers that act on it.
FailureKind kindOfOpenError(int error, FailureKind otherwise)
{
    switch (error) {
    case ENOENT: return FailureKind::Missing;
    case EISDIR:
    case ENXIO: return FailureKind::NotRegular;
    case ELOOP:
    case ENOTDIR:
    case ENAMETOOLONG: return FailureKind::BadPath;
    default: return otherwise;
    }
}

Failure systemFailure(int error, FailureKind otherwise, const QString &prefix = QString())
{
    return failure(kindOfOpenError(error, otherwise), prefix + systemReason(error), error);
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Reads up to maxBytes (all of the file when maxBytes is 0) from a regular file,
// and gives the file's status as it was opened.
std::optional<Failure> readRegular(const QString &path, std::size_t maxBytes, Bytes &bytes,
                                   struct stat *opened = nullptr)
{
    const QByteArray native = QFile::encodeName(path);
    // A socket cannot be opened at all; say what it is rather than why open failed.
    struct stat before {};
    if (::stat(native.constData(), &before) == 0 && !S_ISREG(before.st_mode))
        return failure(FailureKind::NotRegular, notRegularReason(before.st_mode));
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    Fd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return systemFailure(errno, FailureKind::Unreadable);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return systemFailure(errno, FailureKind::Unreadable);
    if (!S_ISREG(st.st_mode))
        return failure(FailureKind::NotRegular, notRegularReason(st.st_mode));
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
            return systemFailure(errno, FailureKind::Unreadable, tr("It could not be read: "));
        if (n == 0)
            break; // shrank while we read; take what is there
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return std::nullopt;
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

// Positioned writes and reads that finish or say why not; errno holds the cause.
bool pwriteAll(int fd, const std::uint8_t *data, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool preadHead(int fd, std::size_t want, Bytes &bytes)
{
    bytes.assign(want, 0);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, bytes.data() + got, want - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // shrank while we read; take what is there
        got += std::size_t(n);
    }
    bytes.resize(got);
    return true;
}

bool syncFolder(const QString &file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    Fd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Inode flags a new file must carry to stand in for the old one: "no dump"
// matters to backups, the others to how the file is kept.
constexpr int kKeptInodeFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_NOCOW_FL;

std::optional<int> inodeFlags(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return std::nullopt; // a file system without flags
    return flags;
}

bool copyInodeFlags(int from, int to)
{
    const std::optional<int> old = inodeFlags(from);
    const std::optional<int> fresh = inodeFlags(to);
    if (!old || !fresh)
        return !old || (*old & kKeptInodeFlags) == 0;
    int want = (*fresh & ~kKeptInodeFlags) | (*old & kKeptInodeFlags);
    return want == *fresh || ::ioctl(to, FS_IOC_SETFLAGS, &want) == 0;
}

std::vector<std::string> xattrNames(int fd, bool &ok)
{
    ok = true;
    std::vector<std::string> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            // A file system without extended attributes holds none to lose.
            ok = errno == ENOTSUP;
            return names;
        }
        std::vector<char> list(std::size_t(size) + 1);
        const ssize_t got = ::flistxattr(fd, list.data(), list.size() - 1);
        if (got < 0 && errno == ERANGE)
            continue; // grew between the two calls
        if (got < 0) {
            ok = false;
            return names;
        }
        for (ssize_t i = 0; i < got;) {
            names.emplace_back(list.data() + i);
            i += ssize_t(names.back().size()) + 1;
        }
        return names;
    }
}

// Every extended attribute of the old file, ACLs included, onto the new one,
// and none that the new one picked up from its folder (a default ACL) besides.
bool copyXattrs(int from, int to)
{
    bool ok = false;
    const std::vector<std::string> names = xattrNames(from, ok);
    if (!ok)
        return false;
    for (const std::string &name : names) {
        std::vector<char> value;
        ssize_t size;
        do {
            size = ::fgetxattr(from, name.c_str(), nullptr, 0);
            if (size < 0)
                return false;
            value.resize(std::size_t(size));
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        } while (size < 0 && errno == ERANGE);
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), std::size_t(size), 0) != 0)
            return false;
    }
    const std::vector<std::string> inherited = xattrNames(to, ok);
    if (!ok)
        return false;
    for (const std::string &name : inherited) {
        if (std::find(names.begin(), names.end(), name) == names.end()
            && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    return true;
}

// Copies [offset, end) of one file to the same place in another, in the
// kernel where it can, and only where the old file holds data: holes stay holes.
bool copyRange(int from, int to, off_t offset, off_t end)
{
    bool kernelCopy = true;
    std::vector<std::uint8_t> buffer;
    while (offset < end) {
        const std::size_t want = std::size_t(std::min<off_t>(end - offset, off_t(1) << 30));
        if (kernelCopy) {
            off_t in = offset, out = offset;
            const ssize_t n = ::copy_file_range(from, &in, to, &out, want, 0);
            if (n > 0) {
                offset += n;
                continue;
            }
            if (n == 0) {
                errno = EIO; // the old file shrank under us
                return false;
            }
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernelCopy = false;
        }
        buffer.resize(std::size_t(1) << 20);
        const ssize_t n = ::pread(from, buffer.data(), std::min(want, buffer.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!pwriteAll(to, buffer.data(), std::size_t(n), offset))
            return false;
        offset += n;
    }
    return true;
}

bool copyTail(int from, int to, off_t start, off_t size)
{
    off_t offset = start;
    while (offset < size) {
        off_t data = ::lseek(from, offset, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole from here on
            data = offset; // no hole finding here: copy it all
        } else {
            hole = ::lseek(from, data, SEEK_HOLE);
            if (hole < 0 || hole > size)
                hole = size;
        }
        if (data >= size)
            break;
        if (!copyRange(from, to, data, hole))
            return false;
        offset = hole;
    }
    // The size, with any trailing hole, comes from the length alone.
    return ::ftruncate(to, size) == 0;
}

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

// The new bytes on a new inode: written, synced, renamed over the target,
// the folder synced. `old` is the open old file (or -1 for a new one); every
// step that could make the new inode differ from it gives up, and the caller
// writes in place instead. errno holds why it gave up.
bool replaceByRename(const QString &target, int old, const struct stat &oldStat, const Bytes &image,
                     bool *created = nullptr)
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

// Only a file that a new inode can stand in for is replaced by rename.
bool replaceable(int old, const struct stat &st)
{
    if (st.st_nlink != 1)
        return false;
    const std::optional<int> flags = inodeFlags(old);
    return !flags || (*flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) == 0;
}

QString rangeText(const scheme::OptionRow &row)
{
    if (row.kind == scheme::OptionKind::NumberList)
        return QStringLiteral("%1 to %2").arg(row.first).arg(row.last);
    QStringList items;
    for (const std::string &item : row.items())
        items << QString::fromStdString(item);
    return items.join(QStringLiteral(", "));
}

Failure unencodable(const scheme::WriteOutcome &written, const scheme::SchemeOptions &options)
{
    Failure f = failure(FailureKind::Unencodable, QString());
    if (written.option) {
        f.option = written.option;
        f.reason = tr("The value \"%1\" of \"%2\" cannot be written.")
                       .arg(QString::fromStdString(options.value(*written.option).text),
                            QString::fromLatin1(scheme::OptionCatalogue::row(*written.option).caption));
    } else {
        f.reason = tr("Weapon slot %1 holds a value outside 0 to 255.").arg(written.slot);
    }
    return f;
}

SaveResult saveFailed(Failure f, bool fileUnchanged = true)
{
    f.reason += fileUnchanged ? tr(" The file was not changed.")
                              : tr(" Part of the file may have been written.");
    SaveResult r;
    r.failure = std::move(f);
    return r;
}

QString writeReason(int error)
{
    if (error == EACCES || error == EPERM)
        return tr("You do not have permission to write to it.");
    return systemReason(error);
}

Failure writeFailure(int error)
{
    return failure(FailureKind::Unwritable, tr("It could not be written: ") + writeReason(error), error);
}

Failure openForWriteFailure(int error)
{
    return failure(kindOfOpenError(error, FailureKind::Unwritable), writeReason(error), error);
}

// Runs of positions the writer may put down when the old head cannot be read:
// the ones it writes anyway, and the skipped ones the old file does not reach
// (they read as 0 and stay 0).
std::vector<std::pair<int, int>> writableRuns(off_t oldSize, int length)
{
    std::vector<std::pair<int, int>> runs; // 1-based, inclusive
    for (int p = 1; p <= length; ++p) {
        bool keep = false;
        for (const scheme::LayoutRow &row : scheme::SchemeFileCodec::layout())
            if (row.encoding == scheme::Encoding::Untouched && p >= row.position
                && p < row.position + row.length)
                keep = p <= oldSize;
        if (keep)
            continue;
        if (!runs.empty() && runs.back().second == p - 1)
            runs.back().second = p;
        else
            runs.push_back({p, p});
    }
    return runs;
}

// Writes the scheme into the existing file: one positioned write of the head
// at offset 0 and a sync, nothing truncated, nothing after the head touched.
SaveResult writeInPlace(const QByteArray &native, const scheme::SchemeOptions &options,
                        const scheme::WeaponTable &weapons)
{
    const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    bool readable = true;
    Fd fd(::open(native.constData(), O_RDWR | flags));
    if (fd.get() < 0 && errno == EACCES) {
        readable = false; // a write-only file: write what must be written, keep the rest
        fd.reset(::open(native.constData(), O_WRONLY | flags));
    }
    if (fd.get() < 0)
        return saveFailed(openForWriteFailure(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return saveFailed(openForWriteFailure(errno));
    if (!S_ISREG(st.st_mode))
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(st.st_mode)));

    const std::size_t length = scheme::SchemeFileCodec::kWrittenLength;
    Bytes old;
    if (readable && !preadHead(fd.get(), length, old))
        return saveFailed(failure(FailureKind::Unreadable,
                                  tr("It could not be read: ") + systemReason(errno), errno));
    Bytes image = old;
    scheme::SchemeFileCodec::write(options, weapons, image); // checked by the caller

    bool written = true;
    if (readable) {
        written = pwriteAll(fd.get(), image.data(), image.size(), 0);
    } else {
        for (const auto &[first, last] : writableRuns(st.st_size, int(length))) {
            written = pwriteAll(fd.get(), image.data() + first - 1, std::size_t(last - first + 1),
                                off_t(first - 1));
            if (!written)
                break;
        }
    }
    if (written && ::fsync(fd.get()) == 0) {
        SaveResult r;
        r.ok = true;
        r.method = SaveMethod::InPlace;
        return r;
    }
    // A write cut short (a size limit, a full disk) or a failed sync: put the
    // old head and length back, so the file is the old scheme again.
    const int error = errno;
    bool restored = readable && pwriteAll(fd.get(), old.data(), old.size(), 0);
    if (restored && st.st_size < off_t(length))
        restored = ::ftruncate(fd.get(), st.st_size) == 0;
    if (restored)
        restored = ::fsync(fd.get()) == 0;
    return saveFailed(writeFailure(error), restored);
}

} // namespace

LoadResult load(const QString &path)
{
    LoadResult result;
    if (path.isEmpty()) {
        result.failure = failure(FailureKind::NoPath, tr("No file name was given."));
        return result;
    }
    Bytes bytes;
    if (std::optional<Failure> f = readRegular(path, scheme::SchemeFileCodec::kReadLength, bytes)) {
        result.failure = std::move(*f);
        return result;
    }
    scheme::DecodedScheme decoded = scheme::SchemeFileCodec::readAll(bytes);
    if (decoded.outcome.status != scheme::ReadOutcome::Status::Complete) {
        result.failure = failure(FailureKind::TooShort,
                                 tr("The file is too short for a scheme: it holds %1 bytes, a scheme "
                                    "needs %2. Nothing was loaded.")
                                     .arg(bytes.size())
                                     .arg(scheme::SchemeFileCodec::kReadLength));
        result.failure.position = decoded.outcome.position;
        return result;
    }
    // Checked before anything is handed over, so a caller never applies half a file.
    for (const scheme::OptionResult &option : decoded.options) {
        const scheme::OptionRow &row = scheme::OptionCatalogue::row(option.id);
        if (option.hasValue && row.kind != scheme::OptionKind::Switch
            && !row.hasItem(option.value.text)) {
            result.failure =
                failure(FailureKind::BadValue,
                        tr("\"%1\" is %2 in this file, but it can only be %3. Nothing was loaded.")
                            .arg(QString::fromLatin1(row.caption),
                                 QString::fromStdString(option.value.text), rangeText(row)));
            result.failure.position = option.position;
            result.failure.option = option.id;
            return result;
        }
    }
    result.scheme = LoadedScheme{std::move(decoded.options), decoded.weapons};
    return result;
}

SaveResult save(const QString &path, const scheme::Scheme &scheme)
{
    return save(path, scheme.options, scheme.weapons);
}

SaveResult save(const QString &path, const scheme::SchemeOptions &options,
                const scheme::WeaponTable &weapons)
{
    if (path.isEmpty())
        return saveFailed(failure(FailureKind::NoPath, tr("No file name was given.")));
    // A value the file cannot hold is refused before anything is opened.
    Bytes image;
    const scheme::WriteOutcome encoded = scheme::SchemeFileCodec::write(options, weapons, image);
    if (!encoded.ok)
        return saveFailed(unencodable(encoded, options));

    const QString target = saveTarget(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno != ENOENT)
            return saveFailed(openForWriteFailure(errno));
        const QFileInfo info(target);
        if (!info.absoluteDir().exists())
            return saveFailed(failure(FailureKind::FolderMissing,
                                      tr("The folder %1 does not exist.")
                                          .arg(QDir::toNativeSeparators(info.absolutePath()))));
        // A new file appears whole or not at all.
        bool created = false;
        if (!replaceByRename(target, -1, st, image, &created))
            return saveFailed(created ? writeFailure(errno) : openForWriteFailure(errno));
        SaveResult r;
        r.ok = true;
        return r;
    }
    if (!S_ISREG(st.st_mode))
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(st.st_mode)));

    // Replace by rename where the new inode can be all that the old one was;
    // otherwise (or if any step of that fails) write into the file itself.
    Fd old(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (old.get() >= 0 && ::fstat(old.get(), &st) == 0 && S_ISREG(st.st_mode)
        && replaceable(old.get(), st)) {
        Bytes head;
        if (preadHead(old.get(), image.size(), head)) {
            scheme::SchemeFileCodec::write(options, weapons, head);
            if (replaceByRename(target, old.get(), st, head)) {
                SaveResult r;
                r.ok = true;
                return r;
            }
        }
    }
    old.reset();
    return writeInPlace(native, options, weapons);
}

} // namespace files
