#pragma once

#include "head.h"

#include <files/schemefile.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// What each system does its own way when reading: a file's head. Saving is
// split into steps of its own (savesteps.h).
namespace files::detail {

// Up to maxBytes from the start of a regular file (a shorter file gives what
// it holds), or why not; size, when given, takes the file's whole length.
std::optional<Failure> readHead(const QString &path, std::size_t maxBytes, Bytes &bytes,
                                std::uint64_t *size = nullptr);

} // namespace files::detail
