#include "reasons.h"

#include <scheme/catalogue.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace files::detail {
namespace {

// Reasons are shown as sentences, whatever their source.
QString sentence(QString reason)
{
    reason = reason.trimmed();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return reason;
}

// The kind a failed open or stat falls under, for callers that act on it.
FailureKind kindOfOpenError(std::error_code error, FailureKind otherwise)
{
    switch (error.value()) {
    case ENOENT: return FailureKind::Missing;
    case EISDIR:
    case ENXIO: return FailureKind::NotRegular;
    case ELOOP:
    case ENOTDIR:
    case ENAMETOOLONG: return FailureKind::BadPath;
    default: return otherwise;
    }
}

QString systemReason(std::error_code error)
{
    switch (error.value()) {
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
    default: return QString::fromLocal8Bit(std::strerror(error.value())) + QLatin1Char('.');
    }
}

QString writeReason(std::error_code error)
{
    if (error.value() == EACCES || error.value() == EPERM)
        return tr("You do not have permission to write to it.");
    return systemReason(error);
}

} // namespace

QString tr(const char *text)
{
    return QCoreApplication::translate("files", text);
}

Failure failure(FailureKind kind, QString reason, int error)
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

Failure systemFailure(std::error_code error, FailureKind otherwise)
{
    return failure(kindOfOpenError(error, otherwise), systemReason(error), error.value());
}

Failure readFailure(std::error_code error)
{
    return failure(kindOfOpenError(error, FailureKind::Unreadable),
                   tr("It could not be read: %1").arg(systemReason(error)), error.value());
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

SaveResult saveFailed(Failure f, bool fileUnchanged)
{
    f.reason = fileUnchanged ? tr("%1 The file was not changed.").arg(f.reason)
                             : tr("%1 Part of the file may have been written.").arg(f.reason);
    SaveResult r;
    r.failure = std::move(f);
    return r;
}

Failure writeFailure(std::error_code error)
{
    return failure(FailureKind::Unwritable, tr("It could not be written: %1").arg(writeReason(error)),
                   error.value());
}

Failure openForWriteFailure(std::error_code error)
{
    return failure(kindOfOpenError(error, FailureKind::Unwritable), writeReason(error), error.value());
}

} // namespace files::detail
