#include <files/schemefile.h>

#include "platform.h"
#include "reasons.h"

#include <scheme/load.h>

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
    if (std::optional<Failure> f = readHead(path, scheme::SchemeFileCodec::kReadLength, bytes)) {
        result.failure = std::move(*f);
        return result;
    }
    scheme::SchemeLoad loaded = scheme::loadScheme(bytes);
    if (!loaded.loaded()) {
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

} // namespace files
