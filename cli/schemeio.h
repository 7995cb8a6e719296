#pragma once

#include <scheme/codec.h>
#include <scheme/model.h>

#include <QString>

// The tool's one door to scheme files: the editor's load, with its
// all-or-nothing checks, and the editor's save. Nothing else opens a file.
namespace cli {

struct Loaded {
    bool ok = false;
    QString reason; // a sentence for the user when !ok
    scheme::DecodedScheme decoded;
};

Loaded load(const QString &path);

// Empty when the scheme was saved, else the reason as a sentence.
QString save(const QString &path, const scheme::Scheme &scheme);

} // namespace cli
