#include "inplace.h"

#include "head.h"
#include "posix_reasons.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace files::detail {
namespace {

// Runs of positions the writer may put down when the old head cannot be read:
// the ones it writes anyway, and the skipped ones the old file does not reach
// (they read as 0 and stay 0).
std::vector<std::pair<int, int>> writableRuns(off_t oldSize, int length)
{
    std::vector<std::pair<int, int>> runs; // 1-based, inclusive
    for (int p = 1; p <= length; ++p) {
        if (!scheme::SchemeFileCodec::writes(p) && p <= oldSize)
            continue;
        if (!runs.empty() && runs.back().second == p - 1)
            runs.back().second = p;
        else
            runs.push_back({p, p});
    }
    return runs;
}

} // namespace

SaveResult writeInPlace(const QByteArray &native, const Bytes &head)
{
    const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    bool readable = true;
    Fd fd(::open(native.constData(), O_RDWR | flags));
    if (fd.get() < 0 && errno == EACCES) {
        readable = false; // a write-only file: write what must be written, keep the rest
        fd.reset(::open(native.constData(), O_WRONLY | flags));
    }
    if (fd.get() < 0)
        return saveFailed(openForWriteFailure(lastError()));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return saveFailed(openForWriteFailure(lastError()));
    if (!S_ISREG(st.st_mode))
        return saveFailed(failure(FailureKind::NotRegular, notRegularReason(st.st_mode)));

    Bytes old;
    if (readable)
        if (const std::error_code error = preadHead(fd.get(), head.size(), old))
            return saveFailed(readFailure(error));
    const Bytes image = overOldHead(head, old);

    std::error_code error;
    std::size_t reached = image.size(); // how much of the head may differ from the old one
    if (readable) {
        error = pwriteAll(fd.get(), image.data(), image.size(), 0, &reached);
    } else {
        for (const auto &[first, last] : writableRuns(st.st_size, int(image.size()))) {
            error = pwriteAll(fd.get(), image.data() + first - 1, std::size_t(last - first + 1),
                              off_t(first - 1));
            if (error)
                break;
        }
    }
    if (!error && ::fsync(fd.get()) != 0)
        error = lastError();
    if (!error)
        return saveSucceeded(SaveMethod::InPlace);
    // A write cut short (a size limit, a full disk) or a failed sync: put the
    // old head and length back, so the file is the old scheme again. Only the
    // bytes the write reached are put back: the rest never changed, and a size
    // limit that cut the write short would cut a longer restore short too.
    bool restored = readable && !pwriteAll(fd.get(), old.data(), std::min(old.size(), reached), 0);
    if (restored && st.st_size < off_t(image.size()))
        restored = ::ftruncate(fd.get(), st.st_size) == 0;
    if (restored)
        restored = ::fsync(fd.get()) == 0;
    return saveFailed(writeFailure(error), restored);
}

} // namespace files::detail
