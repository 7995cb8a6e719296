/*
 * Overloads of the reasons.h builders that take a std::error_code and convert it through
 * systemError first, so POSIX code passes its errors straight in.
 */
#pragma once

#include "reasons.h"

#include <system_error>
#include <sys/types.h>

// errno in the file layer's words.
namespace files::detail {

SystemError systemError(std::error_code error);
QString notRegularReason(mode_t mode);

// `otherwise` is kept only for causes that kindOf gives no kind of their own.
inline Failure systemFailure(std::error_code error, FailureKind otherwise)
{
    return systemFailure(systemError(error), otherwise);
}
inline Failure readFailure(std::error_code error) { return readFailure(systemError(error)); }
inline Failure writeFailure(std::error_code error) { return writeFailure(systemError(error)); }
inline Failure openForWriteFailure(std::error_code error) { return openForWriteFailure(systemError(error)); }

} // namespace files::detail
