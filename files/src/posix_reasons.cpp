/*
 * Maps POSIX errno values onto the file layer's causes. reasons.cpp owns the sentences for those
 * causes, so only an unmapped code carries the system's own text.
 */
#include "posix_reasons.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace files::detail {
namespace {

Cause causeOf(int error)
{
    switch (error) {
    case ENOENT: return Cause::Missing;
    case EACCES:
    case EPERM: return Cause::Denied;
    case EISDIR: return Cause::Folder;
    case ENXIO: return Cause::NotRegular;
    case ELOOP: return Cause::Loop;
    case ENOSPC: return Cause::DiskFull;
    case EFBIG: return Cause::TooLarge;
    case EROFS: return Cause::ReadOnlyDisk;
    case ENOTDIR: return Cause::NotAFolder;
    case ENAMETOOLONG: return Cause::NameTooLong;
    default: return Cause::Other;
    }
}

} // namespace

SystemError systemError(std::error_code error)
{
    // Words are filled in only for Cause::Other. EIO, say, falls to the default and keeps
    // strerror's text, while ENOENT gets an empty string.
    const Cause cause = causeOf(error.value());
    return {cause, error.value(),
            cause == Cause::Other ? QString::fromLocal8Bit(std::strerror(error.value())) : QString()};
}

QString notRegularReason(mode_t mode)
{
    return notRegularReason(S_ISDIR(mode));
}

} // namespace files::detail
