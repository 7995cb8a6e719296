#pragma once

#include "head.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <system_error>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// Small POSIX helpers: an owned descriptor, and reads and writes that finish.
// Each step gives back why it failed as a value, taken from errno at once, so
// that no later call can overwrite it; an empty error_code means it worked.
namespace files::detail {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// What the last failed system call left in errno.
std::error_code lastError();

// Positioned writes and reads that finish or say why not. `written`, when
// given, says how far a write that was cut short got.
std::error_code pwriteAll(int fd, const std::uint8_t *data, std::size_t size, off_t offset,
                          std::size_t *written = nullptr);
std::error_code preadHead(int fd, std::size_t want, Bytes &bytes);
std::error_code syncFolder(const QString &file);

} // namespace files::detail
