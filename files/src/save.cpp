#include <files/schemefile.h>

#include "platform.h"
#include "reasons.h"

namespace files {

using namespace detail;

SaveResult save(const QString &path, const scheme::Scheme &scheme)
{
    return save(path, scheme.options, scheme.weapons);
}

SaveResult save(const QString &path, const scheme::SchemeOptions &options,
                const scheme::WeaponTable &weapons)
{
    if (path.isEmpty())
        return saveFailed(failure(FailureKind::NoPath, tr("No file name was given.")));
    // The head is encoded once, here, so a value the file cannot hold is
    // refused before anything is opened; the steps below only lay it down.
    Bytes head;
    const scheme::WriteOutcome encoded = scheme::SchemeFileCodec::write(options, weapons, head);
    if (!encoded.ok)
        return saveFailed(unencodable(encoded, options));
    return saveHead(path, head);
}

} // namespace files
