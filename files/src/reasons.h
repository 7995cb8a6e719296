#pragma once

#include <files/schemefile.h>

#include <QString>

#include <system_error>
#include <sys/types.h>

// Every sentence the file layer puts before the user, and the failures that carry them.
namespace files::detail {

QString tr(const char *text);

Failure failure(FailureKind kind, QString reason, int error = 0);
QString notRegularReason(mode_t mode);

// A failed open or stat: the kind follows the cause where the cause names one.
Failure systemFailure(std::error_code error, FailureKind otherwise);
Failure readFailure(std::error_code error);
Failure writeFailure(std::error_code error);
Failure openForWriteFailure(std::error_code error);

Failure unencodable(const scheme::WriteOutcome &written, const scheme::SchemeOptions &options);
SaveResult saveFailed(Failure f, bool fileUnchanged = true);

} // namespace files::detail
