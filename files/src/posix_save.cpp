#include "identity.h"
#include "inplace.h"
#include "platform.h"
#include "posix_reasons.h"
#include "rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>

namespace files::detail {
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

SaveResult saveHead(const QString &path, const Bytes &head)
{
    const QString target = saveTarget(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const std::error_code error = lastError();
        if (error != std::errc::no_such_file_or_directory)
            return saveFailed(openForWriteFailure(error));
        const QFileInfo info(target);
        if (!info.absoluteDir().exists())
            return saveFailed(folderMissing(info.absolutePath()));
        // A new file appears whole or not at all.
        const RenameOutcome made = replaceByRename(target, -1, st, head);
        if (made.error)
            return saveFailed(made.created ? writeFailure(made.error) : openForWriteFailure(made.error));
        return saveSucceeded(SaveMethod::Replaced);
    }
    if (!S_ISREG(st.st_mode))
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(st.st_mode)));

    // Replace by rename where the new inode can be all that the old one was;
    // otherwise (or if any step of that fails) write into the file itself.
    Fd old(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (old.get() >= 0 && ::fstat(old.get(), &st) == 0 && S_ISREG(st.st_mode)
        && replaceable(old.get(), st)) {
        Bytes oldHead;
        if (!preadHead(old.get(), head.size(), oldHead)
            && !replaceByRename(target, old.get(), st, overOldHead(head, oldHead)).error)
            return saveSucceeded(SaveMethod::Replaced);
    }
    old.reset();
    return writeInPlace(native, head);
}

} // namespace files::detail
