#pragma once

#include <files/schemefile.h>

#include <QString>

// Every sentence the file layer puts before the user, and the failures that carry them.
namespace files::detail {

QString tr(const char *text);

Failure failure(FailureKind kind, QString reason, int error = 0);
Failure noPath();
QString notRegularReason(bool folder);
Failure folderMissing(const QString &folder);

// What a system error comes down to for the user. Each system maps its own
// codes onto these; the words for them are the same everywhere.
enum class Cause {
    Other, // no sentence of ours: the system's own words are shown
    Missing,
    Denied,
    Folder,
    NotRegular,
    Loop,
    DiskFull,
    TooLarge,
    ReadOnlyDisk,
    NotAFolder,
    NameTooLong,
    BadName,
    InUse,        // another program holds the file without sharing it
    ReadOnlyFile, // the file itself is marked read-only
};

struct SystemError {
    Cause cause = Cause::Other;
    int code = 0;  // errno, or the Win32 error code on Windows
    QString words; // the system's description, used for Cause::Other
};

// A failed open or stat: the kind follows the cause where the cause names one.
Failure systemFailure(const SystemError &error, FailureKind otherwise);
Failure readFailure(const SystemError &error);
Failure writeFailure(const SystemError &error);
Failure openForWriteFailure(const SystemError &error);

Failure unencodable(const scheme::WriteOutcome &written, const scheme::SchemeOptions &options);
SaveResult saveFailed(Failure f, bool fileUnchanged = true);
SaveResult saveSucceeded(SaveMethod method);
// The old file is gone and the new scheme could not take its name: where it is instead.
SaveResult savedElsewhere(const SystemError &error, const QString &keptAs);

} // namespace files::detail
