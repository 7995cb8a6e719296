/*
 * Carries inode flags and extended attributes from an old file to the new inode that will replace
 * it, and decides whether replacing by rename is allowed at all. Each copying step returns an
 * empty error_code on success or the errno taken at the failing call, so the caller can give up on
 * any mismatch. Flags go through the FS_IOC_GETFLAGS and FS_IOC_SETFLAGS ioctls. Attributes are
 * copied by name, and the new inode's extra ones are then removed.
 */
#include "linux_identity.h"

#include "posix.h"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <vector>

namespace files::detail {
namespace {

// Inode flags a new file must carry to stand in for the old one: "no dump"
// matters to backups, the others to how the file is kept.
constexpr int kKeptInodeFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_NOCOW_FL;

std::optional<int> inodeFlags(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return std::nullopt; // a file system without flags
    return flags;
}

std::error_code xattrNames(int fd, std::vector<std::string> &names)
{
    names.clear();
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            // A file system without extended attributes holds none to lose.
            return errno == ENOTSUP ? std::error_code() : lastError();
        }
        // One spare byte past what the call may fill stays 0, so the last name always ends in a
        // terminator.
        std::vector<char> list(std::size_t(size) + 1);
        const ssize_t got = ::flistxattr(fd, list.data(), list.size() - 1);
        if (got < 0 && errno == ERANGE)
            continue; // grew between the two calls
        if (got < 0)
            return lastError();
        // Names are NUL-separated: "user.a\0user.bb\0" (got 15) gives names at offsets 0 and 7.
        for (ssize_t i = 0; i < got;) {
            names.emplace_back(list.data() + i);
            i += ssize_t(names.back().size()) + 1;
        }
        return {};
    }
}

} // namespace

std::error_code copyInodeFlags(int from, int to)
{
    const std::optional<int> old = inodeFlags(from);
    const std::optional<int> fresh = inodeFlags(to);
    if (!old || !fresh) {
        // An old file whose flags cannot be read has nothing to copy. A new inode without flag
        // support is acceptable only when the old file has none of the kept ones.
        if (!old || (*old & kKeptInodeFlags) == 0)
            return {};
        return std::make_error_code(std::errc::operation_not_supported); // the new one cannot carry them
    }
    // Other flags of the new inode stay, and only the kept ones come from the old file: old
    // NODUMP|IMMUTABLE with fresh 0 gives want NODUMP. The ioctl runs only when want differs.
    int want = (*fresh & ~kKeptInodeFlags) | (*old & kKeptInodeFlags);
    if (want != *fresh && ::ioctl(to, FS_IOC_SETFLAGS, &want) != 0)
        return lastError();
    return {};
}

std::error_code copyXattrs(int from, int to)
{
    std::vector<std::string> names;
    if (const std::error_code error = xattrNames(from, names))
        return error;
    for (const std::string &name : names) {
        std::vector<char> value;
        ssize_t size;
        do {
            size = ::fgetxattr(from, name.c_str(), nullptr, 0);
            if (size < 0)
                return lastError();
            value.resize(std::size_t(size));
            // A value that grew between sizing and reading gives ERANGE and is sized again.
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        } while (size < 0 && errno == ERANGE);
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), std::size_t(size), 0) != 0)
            return lastError();
    }
    std::vector<std::string> inherited;
    // Attributes the new inode picked up on its own, such as a default ACL from its folder, are
    // removed when the old file lacks them.
    if (const std::error_code error = xattrNames(to, inherited))
        return error;
    for (const std::string &name : inherited) {
        if (std::find(names.begin(), names.end(), name) == names.end()
            && ::fremovexattr(to, name.c_str()) != 0)
            return lastError();
    }
    return {};
}

bool replaceable(int old, const struct stat &st)
{
    // A second hard link would go on naming the old inode after a rename, and an immutable or
    // append-only old file returns false; flags that cannot be read count as neither.
    if (st.st_nlink != 1)
        return false;
    const std::optional<int> flags = inodeFlags(old);
    return !flags || (*flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) == 0;
}

} // namespace files::detail
