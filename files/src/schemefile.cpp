#include <files/schemefile.h>

#include <scheme/catalogue.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

bool writeAll(int fd, const Bytes &bytes)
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

SaveResult saveFailed(Failure f)
{
    f.reason += tr(" The file was not changed.");
    SaveResult r;
    r.failure = std::move(f);
    return r;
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
    const QString target = saveTarget(path);

    Bytes image;
    struct stat oldStat {};
    bool replacing = false;
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) {
        if (std::optional<Failure> f = readRegular(target, 0, image, &oldStat))
            return saveFailed(std::move(*f));
        replacing = true;
    } else if (!info.absoluteDir().exists()) {
        return saveFailed(failure(FailureKind::FolderMissing,
                                  tr("The folder %1 does not exist.")
                                      .arg(QDir::toNativeSeparators(info.absolutePath()))));
    }

    const scheme::WriteOutcome written = scheme::SchemeFileCodec::write(options, weapons, image);
    if (!written.ok)
        return saveFailed(unencodable(written, options));

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailed(failure(FailureKind::Unwritable, file.errorString()));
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
    int error = 0;
    if (!writeAll(file.handle(), image) || ::fsync(file.handle()) != 0)
        error = errno;
    if (error != 0) {
        file.cancelWriting();
        file.commit();
        return saveFailed(failure(FailureKind::Unwritable,
                                  tr("It could not be written: ") + systemReason(error), error));
    }
    if (!file.commit())
        return saveFailed(
            failure(FailureKind::Unwritable, tr("It could not be written: ") + file.errorString()));
    syncFolder(target);
    SaveResult r;
    r.ok = true;
    r.method = SaveMethod::Replaced;
    return r;
}

} // namespace files
