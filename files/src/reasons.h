#pragma once

#include <files/schemefile.h>

#include <QString>

#include <sys/types.h>

// Every sentence the file layer puts before the user, and the failures that carry them.
namespace files::detail {

QString tr(const char *text);

Failure failure(FailureKind kind, QString reason, int error = 0);
QString notRegularReason(mode_t mode);
QString systemReason(int error);
Failure systemFailure(int error, FailureKind otherwise, const QString &prefix = QString());

Failure unencodable(const scheme::WriteOutcome &written, const scheme::SchemeOptions &options);
SaveResult saveFailed(Failure f, bool fileUnchanged = true);
Failure writeFailure(int error);
Failure openForWriteFailure(int error);

} // namespace files::detail
