#pragma once

#include <files/schemefile.h>

#include <QByteArray>

namespace files::detail {

// Writes the scheme into the existing file: one positioned write of the head
// at offset 0 and a sync, nothing truncated, nothing after the head touched.
SaveResult writeInPlace(const QByteArray &native, const scheme::SchemeOptions &options,
                        const scheme::WeaponTable &weapons);

} // namespace files::detail
