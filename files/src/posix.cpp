/*
 * Implements the POSIX helpers: errno capture, positioned writes and reads that loop until they
 * finish, and an fsync of the folder holding a file. Each returns an empty error_code on success.
 */
#include "posix.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>

namespace files::detail {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::error_code pwriteAll(int fd, const std::uint8_t *data, std::size_t size, off_t offset,
                          std::size_t *written)
{
    std::size_t done = 0;
    std::error_code error;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it counts as an I/O error. done still
        // records how far the write got: 3 of 10 bytes before a full disk gives written 3.
        if (n <= 0) {
            error = n == 0 ? std::make_error_code(std::errc::io_error) : lastError();
            break;
        }
        done += std::size_t(n);
    }
    if (written)
        *written = done;
    return error;
}

std::error_code preadHead(int fd, std::size_t want, Bytes &bytes)
{
    // The buffer starts as want zeros and is cut to what was read, so asking a 10-byte file for 20
    // gives 10 bytes.
    bytes.assign(want, 0);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, bytes.data() + got, want - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError();
        if (n == 0)
            break; // shrank while we read; take what is there
        got += std::size_t(n);
    }
    bytes.resize(got);
    return {};
}

std::error_code syncFolder(const QString &file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    Fd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        return lastError();
    return {};
}

} // namespace files::detail
