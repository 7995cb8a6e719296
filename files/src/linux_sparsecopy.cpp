#include "linux_sparsecopy.h"

#include "posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unistd.h>
#include <vector>

namespace files::detail {
namespace {

// Copies [offset, end) of one file to the same place in another, in the
// kernel where it can, and only where the old file holds data: holes stay holes.
std::error_code copyRange(int from, int to, off_t offset, off_t end)
{
    bool kernelCopy = true;
    std::vector<std::uint8_t> buffer;
    while (offset < end) {
        const std::size_t want = std::size_t(std::min<off_t>(end - offset, off_t(1) << 30));
        if (kernelCopy) {
            off_t in = offset, out = offset;
            const ssize_t n = ::copy_file_range(from, &in, to, &out, want, 0);
            if (n > 0) {
                offset += n;
                continue;
            }
            if (n == 0)
                return std::make_error_code(std::errc::io_error); // the old file shrank under us
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return lastError();
            kernelCopy = false;
        }
        buffer.resize(std::size_t(1) << 20);
        const ssize_t n = ::pread(from, buffer.data(), std::min(want, buffer.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return std::make_error_code(std::errc::io_error);
        if (n < 0)
            return lastError();
        if (const std::error_code error = pwriteAll(to, buffer.data(), std::size_t(n), offset))
            return error;
        offset += n;
    }
    return {};
}

} // namespace

std::error_code copyTail(int from, int to, off_t start, off_t size)
{
    off_t offset = start;
    while (offset < size) {
        off_t data = ::lseek(from, offset, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole from here on
            data = offset; // no hole finding here: copy it all
        } else {
            hole = ::lseek(from, data, SEEK_HOLE);
            if (hole < 0 || hole > size)
                hole = size;
        }
        if (data >= size)
            break;
        if (const std::error_code error = copyRange(from, to, data, hole))
            return error;
        offset = hole;
    }
    // The size, with any trailing hole, comes from the length alone.
    if (::ftruncate(to, size) != 0)
        return lastError();
    return {};
}

} // namespace files::detail
