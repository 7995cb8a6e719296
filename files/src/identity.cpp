/*
 * Decides whether a file may be swapped for a new inode, and carries its inode flags and extended
 * attributes across to that inode. Each step answers true when the new inode matches the old one
 * in that respect. Flags go through the FS_IOC_GETFLAGS and FS_IOC_SETFLAGS ioctls. Attributes are
 * listed, read and written by descriptor, and any name the new inode holds that the old one lacks
 * is removed afterwards.
 */
#include "identity.h"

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

std::vector<std::string> xattrNames(int fd, bool &ok)
{
    ok = true;
    std::vector<std::string> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            // A file system without extended attributes holds none to lose.
            ok = errno == ENOTSUP;
            return names;
        }
        // One spare byte past what the call may fill stays 0, so the last name always ends in a
        // terminator.
        std::vector<char> list(std::size_t(size) + 1);
        const ssize_t got = ::flistxattr(fd, list.data(), list.size() - 1);
        if (got < 0 && errno == ERANGE)
            continue; // grew between the two calls
        if (got < 0) {
            ok = false;
            return names;
        }
        // The list is NUL-separated names, and each step skips a name and its 0:
        // "user.a\0user.bb\0" (got 15) gives names at offsets 0 and 7.
        for (ssize_t i = 0; i < got;) {
            names.emplace_back(list.data() + i);
            i += ssize_t(names.back().size()) + 1;
        }
        return names;
    }
}

} // namespace

bool copyInodeFlags(int from, int to)
{
    const std::optional<int> old = inodeFlags(from);
    const std::optional<int> fresh = inodeFlags(to);
    // If either side has no flags, that is fine when the old file has none of the kept ones or
    // none to read, and false when the new inode could not carry them.
    if (!old || !fresh)
        return !old || (*old & kKeptInodeFlags) == 0;
    // Other flags of the new inode stay, and only the kept ones come from the old file: old
    // NODUMP|IMMUTABLE with fresh 0 gives want NODUMP. The ioctl runs only when want differs.
    int want = (*fresh & ~kKeptInodeFlags) | (*old & kKeptInodeFlags);
    return want == *fresh || ::ioctl(to, FS_IOC_SETFLAGS, &want) == 0;
}

bool copyXattrs(int from, int to)
{
    bool ok = false;
    const std::vector<std::string> names = xattrNames(from, ok);
    if (!ok)
        return false;
    for (const std::string &name : names) {
        std::vector<char> value;
        ssize_t size;
        do {
            size = ::fgetxattr(from, name.c_str(), nullptr, 0);
            if (size < 0)
                return false;
            value.resize(std::size_t(size));
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        } while (size < 0 && errno == ERANGE);
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), std::size_t(size), 0) != 0)
            return false;
    }
    // The new inode may already carry attributes it did not get here, such as a default ACL; those
    // the old file lacks are removed so both sets match.
    const std::vector<std::string> inherited = xattrNames(to, ok);
    if (!ok)
        return false;
    for (const std::string &name : inherited) {
        if (std::find(names.begin(), names.end(), name) == names.end()
            && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    return true;
}

bool replaceable(int old, const struct stat &st)
{
    // A second hard link would go on naming the old inode after a rename, and an immutable or
    // append-only old file gives false; flags that cannot be read count as neither.
    if (st.st_nlink != 1)
        return false;
    const std::optional<int> flags = inodeFlags(old);
    return !flags || (*flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) == 0;
}

} // namespace files::detail
