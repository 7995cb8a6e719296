#pragma once

#include "posix.h"

#include <files/schemefile.h>

#include <QByteArray>

namespace files::detail {

// Writes the encoded head into the existing file: one positioned write at
// offset 0 and a sync, nothing truncated, nothing after the head touched.
SaveResult writeInPlace(const QByteArray &native, const Bytes &head);

} // namespace files::detail
