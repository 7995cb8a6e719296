/*
 * Reads files for the two public entry points: load decodes a scheme's head and turns codec
 * problems into failures for the user, and readBytes returns raw bytes along with the file's whole
 * length. Both refuse an empty path before touching the disk and pass readHead's failure on
 * unchanged.
 */
#include <files/schemefile.h>

#include "platform.h"
#include "reasons.h"

#include <scheme/load.h>

#include <algorithm>

namespace files {

using namespace detail;

LoadResult load(const QString &path)
{
    LoadResult result;
    if (path.isEmpty()) {
        result.failure = noPath();
        return result;
    }
    Bytes bytes;
    // Only kReadLength bytes are read, so a long file costs no more than a scheme; a shorter one
    // reaches the codec as it is.
    if (std::optional<Failure> f = readHead(path, scheme::SchemeFileCodec::kReadLength, bytes)) {
        result.failure = std::move(*f);
        return result;
    }
    scheme::SchemeLoad loaded = scheme::loadScheme(bytes);
    if (!loaded.loaded()) {
        // Every problem other than TooShort is reported as BadValue, keeping the codec's position
        // and option.
        const FailureKind kind =
            loaded.problem == scheme::LoadProblem::TooShort ? FailureKind::TooShort : FailureKind::BadValue;
        result.failure = failure(kind, QString::fromStdString(loaded.reason));
        result.failure.position = loaded.position;
        result.failure.option = loaded.option;
        return result;
    }
    result.scheme = LoadedScheme{std::move(loaded.decoded.options), loaded.decoded.weapons};
    return result;
}

BytesResult readBytes(const QString &path, std::size_t maxBytes)
{
    BytesResult result;
    if (path.isEmpty()) {
        result.failure = noPath();
        return result;
    }
    Bytes bytes;
    if (std::optional<Failure> f = readHead(path, maxBytes, bytes, &result.size)) {
        result.failure = std::move(*f);
        return result;
    }
    // A file that grew while it was read is at least what was read.
    result.size = std::max<std::uint64_t>(result.size, bytes.size());
    result.bytes = std::move(bytes);
    return result;
}

} // namespace files
