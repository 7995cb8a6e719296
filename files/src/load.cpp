#include <files/schemefile.h>

#include "posix.h"
#include "reasons.h"

#include <scheme/catalogue.h>

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

using namespace detail;

namespace {

// Reads up to maxBytes (all of the file when maxBytes is 0) from a regular file,
// and gives the file's status as it was opened.
std::optional<Failure> readRegular(const QString &path, std::size_t maxBytes, Bytes &bytes,
                                   struct stat *opened = nullptr)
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
    if (opened)
        *opened = st;

    std::size_t want = static_cast<std::size_t>(st.st_size);
    if (maxBytes != 0 && want > maxBytes)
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

} // namespace

LoadResult load(const QString &path)
{
    LoadResult result;
    if (path.isEmpty()) {
        result.failure = failure(FailureKind::NoPath, tr("No file name was given."));
        return result;
    }
    Bytes bytes;
    if (std::optional<Failure> f = readRegular(path, scheme::SchemeFileCodec::kReadLength, bytes)) {
        result.failure = std::move(*f);
        return result;
    }
    scheme::DecodedScheme decoded = scheme::SchemeFileCodec::readAll(bytes);
    if (decoded.outcome.status != scheme::ReadOutcome::Status::Complete) {
        result.failure = failure(FailureKind::TooShort,
                                 tr("The file is too short for a scheme: it holds %1 bytes, a scheme "
                                    "needs %2. Nothing was loaded.")
                                     .arg(bytes.size())
                                     .arg(scheme::SchemeFileCodec::kReadLength));
        result.failure.position = decoded.outcome.position;
        return result;
    }
    // Checked before anything is handed over, so a caller never applies half a file.
    for (const scheme::OptionResult &option : decoded.options) {
        const scheme::OptionRow &row = scheme::OptionCatalogue::row(option.id);
        if (option.hasValue && row.kind != scheme::OptionKind::Switch
            && !row.hasItem(option.value.text)) {
            result.failure =
                failure(FailureKind::BadValue,
                        tr("\"%1\" is %2 in this file, but it can only be %3. Nothing was loaded.")
                            .arg(QString::fromLatin1(row.caption),
                                 QString::fromStdString(option.value.text), QString::fromStdString(row.rangeText())));
            result.failure.position = option.position;
            result.failure.option = option.id;
            return result;
        }
    }
    result.scheme = LoadedScheme{std::move(decoded.options), decoded.weapons};
    return result;
}

} // namespace files
