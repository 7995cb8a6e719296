#include <files/schemefile.h>

#include "identity.h"
#include "inplace.h"
#include "posix.h"
#include "reasons.h"
#include "rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace files {

using namespace detail;

namespace {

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

} // namespace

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
