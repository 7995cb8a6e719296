#include "platform.h"
#include "posix.h"
#include "posix_reasons.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::detail {

std::optional<Failure> readHead(const QString &path, std::size_t maxBytes, Bytes &bytes, std::uint64_t *size)
{
    const QByteArray native = QFile::encodeName(path);
    // A socket cannot be opened at all; say what it is rather than why open failed.
    struct stat before {};
    if (::stat(native.constData(), &before) == 0 && !S_ISREG(before.st_mode))
        return failure(FailureKind::NotRegular, notRegularReason(before.st_mode));
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    Fd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return systemFailure(lastError(), FailureKind::Unreadable);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return systemFailure(lastError(), FailureKind::Unreadable);
    if (!S_ISREG(st.st_mode))
        return failure(FailureKind::NotRegular, notRegularReason(st.st_mode));

    if (size)
        *size = static_cast<std::uint64_t>(st.st_size);
    std::size_t want = static_cast<std::size_t>(st.st_size);
    if (want > maxBytes)
        want = maxBytes;
    bytes.assign(want, 0);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return readFailure(lastError());
        if (n == 0)
            break; // shrank while we read; take what is there
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return std::nullopt;
}

} // namespace files::detail
