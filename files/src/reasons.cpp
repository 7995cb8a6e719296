/*
 * Turns causes into failures and save results in the user's words. A Cause chooses both the
 * FailureKind, through kindOf with a fallback the caller gives, and the sentence, through
 * systemReason. Write paths swap in a write-specific sentence for Denied. failure makes every
 * reason a sentence, and the save results add what became of the file.
 */
#include "reasons.h"

#include <scheme/load.h>

#include <QCoreApplication>
#include <QDir>

namespace files::detail {
namespace {

// Reasons are shown as sentences, whatever their source.
QString sentence(QString reason)
{
    // Trims and adds a full stop: " Disk full" becomes "Disk full.", and an empty reason stays
    // empty rather than becoming a lone dot.
    reason = reason.trimmed();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return reason;
}

FailureKind kindOf(Cause cause, FailureKind otherwise)
{
    // Causes such as Denied or DiskFull name no kind of their own, so the caller's fallback
    // decides: Unreadable for a read, Unwritable for an open for writing.
    switch (cause) {
    case Cause::Missing: return FailureKind::Missing;
    case Cause::Folder:
    case Cause::NotRegular: return FailureKind::NotRegular;
    case Cause::Loop:
    case Cause::NotAFolder:
    case Cause::NameTooLong:
    case Cause::BadName: return FailureKind::BadPath;
    default: return otherwise;
    }
}

QString systemReason(const SystemError &error)
{
    // Every cause but Other has a fixed translated sentence; Other falls through to the system's
    // words.
    switch (error.cause) {
    case Cause::Missing: return tr("The file does not exist.");
    case Cause::Denied: return tr("You do not have permission to open it.");
    case Cause::Folder: return notRegularReason(true);
    case Cause::NotRegular: return notRegularReason(false);
    case Cause::Loop: return tr("The path is a loop of symbolic links.");
    case Cause::DiskFull: return tr("The disk is full.");
    case Cause::TooLarge: return tr("The file has grown past the size this system allows.");
    case Cause::ReadOnlyDisk: return tr("The disk is read-only.");
    case Cause::NotAFolder: return tr("A part of the path is not a folder.");
    case Cause::NameTooLong: return tr("The file name is too long.");
    case Cause::BadName: return tr("The file name is not valid here.");
    case Cause::InUse: return tr("Another program has the file open and does not share it.");
    case Cause::ReadOnlyFile: return tr("The file is marked read-only.");
    case Cause::Other: break;
    }
    return sentence(error.words);
}

QString writeReason(const SystemError &error)
{
    // Only Denied reads differently when writing; every other cause keeps its sentence.
    if (error.cause == Cause::Denied)
        return tr("You do not have permission to write to it.");
    return systemReason(error);
}

} // namespace

QString tr(const char *text)
{
    // All texts share the translation context "files".
    return QCoreApplication::translate("files", text);
}

Failure failure(FailureKind kind, QString reason, int error)
{
    Failure f;
    f.kind = kind;
    f.error = error;
    // Every Failure's reason passes through sentence, so callers need not end theirs with a dot.
    f.reason = sentence(std::move(reason));
    return f;
}

Failure noPath()
{
    return failure(FailureKind::NoPath, tr("No file name was given."));
}

QString notRegularReason(bool folder)
{
    if (folder)
        return tr("This is a folder, not a scheme file.");
    return tr("This is not a regular file (it is a device, pipe or socket).");
}

Failure folderMissing(const QString &folder)
{
    return failure(FailureKind::FolderMissing,
                   tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
}

Failure systemFailure(const SystemError &error, FailureKind otherwise)
{
    return failure(kindOf(error.cause, otherwise), systemReason(error), error.code);
}

Failure readFailure(const SystemError &error)
{
    // The kind still follows the cause: ENOENT during a read gives Missing with "It could not be
    // read: The file does not exist."
    return failure(kindOf(error.cause, FailureKind::Unreadable),
                   tr("It could not be read: %1").arg(systemReason(error)), error.code);
}

Failure writeFailure(const SystemError &error)
{
    // Always Unwritable, whatever the cause, unlike openForWriteFailure, which lets Missing,
    // NotRegular or BadPath through.
    return failure(FailureKind::Unwritable, tr("It could not be written: %1").arg(writeReason(error)),
                   error.code);
}

Failure openForWriteFailure(const SystemError &error)
{
    return failure(kindOf(error.cause, FailureKind::Unwritable), writeReason(error), error.code);
}

Failure unencodable(const scheme::WriteOutcome &written, const scheme::SchemeOptions &options)
{
    Failure f = failure(FailureKind::Unencodable,
                        QString::fromStdString(scheme::unencodableReason(written, options)));
    // Carries the option that the encoder named, alongside the reason.
    f.option = written.option;
    return f;
}

SaveResult saveFailed(Failure f, bool fileUnchanged)
{
    // The suffix says what became of the file. For example, "The disk is full." becomes "The disk
    // is full. The file was not changed." when fileUnchanged holds.
    f.reason = fileUnchanged ? tr("%1 The file was not changed.").arg(f.reason)
                             : tr("%1 Part of the file may have been written.").arg(f.reason);
    SaveResult r;
    r.failure = std::move(f);
    return r;
}

SaveResult savedElsewhere(const SystemError &error, const QString &keptAs)
{
    SaveResult r;
    // writeReason ends with a full stop, so the template's next sentence follows it directly.
    r.failure = failure(FailureKind::Unwritable,
                        tr("It could not be put in place: %1 The old file is gone; the scheme was saved as %2.")
                            .arg(writeReason(error), QDir::toNativeSeparators(keptAs)),
                        error.code);
    return r;
}

SaveResult saveSucceeded(SaveMethod method)
{
    SaveResult r;
    r.ok = true;
    r.method = method;
    return r;
}

} // namespace files::detail
