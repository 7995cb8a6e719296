/*
 * Loads a scheme file the way the editor's load handler judges it, and saves through the shared
 * scheme-file writer. load reads up to the codec's read length and decodes the bytes. It rejects
 * the file if decoding is incomplete, or at the first non-switch option whose text is not one of
 * its items. ok is set only after every check passes. save returns an empty QString on success, or
 * the writer's reason on failure.
 */
#include "schemeio.h"

#include <schemefile.h>

#include <scheme/catalogue.h>

#include <QStringList>

// Until the file layer is a library of its own, this mirrors what the
// editor's load handler checks after reading the file.
namespace cli {
namespace {

// A number list reads as "first to last", e.g. "5 to 90", and any other list names every item.
QString rangeText(const scheme::OptionRow &row)
{
    if (row.kind == scheme::OptionKind::NumberList)
        return QStringLiteral("%1 to %2").arg(row.first).arg(row.last);
    QStringList items;
    for (const std::string &item : row.items())
        items << QString::fromStdString(item);
    return items.join(QStringLiteral(", "));
}

} // namespace

Loaded load(const QString &path)
{
    using scheme::SchemeFileCodec;
    Loaded loaded;
    std::vector<std::uint8_t> bytes;
    const schemefile::Result read = schemefile::readHead(path, SchemeFileCodec::kReadLength, bytes);
    if (!read.ok) {
        loaded.reason = read.reason;
        return loaded;
    }
    loaded.decoded = SchemeFileCodec::readAll(bytes);
    // An incomplete decode is reported as a file too short, giving the number of bytes read and
    // the number needed.
    if (loaded.decoded.outcome.status != scheme::ReadOutcome::Status::Complete) {
        loaded.reason = QStringLiteral("The file is too short for a scheme: it holds %1 bytes, a scheme needs %2.")
                            .arg(bytes.size())
                            .arg(SchemeFileCodec::kReadLength);
        return loaded;
    }
    for (const scheme::OptionResult &result : loaded.decoded.options) {
        const scheme::OptionRow &row = scheme::OptionCatalogue::row(result.id);
        if (result.hasValue && row.kind != scheme::OptionKind::Switch && !row.hasItem(result.value.text)) {
            loaded.reason = QStringLiteral("\"%1\" is %2 in this file, but it can only be %3.")
                                .arg(QString::fromLatin1(row.caption),
                                     QString::fromStdString(result.value.text), rangeText(row));
            return loaded;
        }
    }
    loaded.ok = true;
    return loaded;
}

QString save(const QString &path, const scheme::Scheme &scheme)
{
    const schemefile::Result saved = schemefile::save(path, scheme.options, scheme.weapons);
    return saved.ok ? QString() : saved.reason;
}

} // namespace cli
