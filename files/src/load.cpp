#include <files/schemefile.h>

#include "platform.h"
#include "reasons.h"

#include <scheme/catalogue.h>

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
