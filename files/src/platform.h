#pragma once

#include "head.h"

#include <files/schemefile.h>

#include <QString>

#include <cstddef>
#include <optional>

// What each system does its own way: reading a file's head and putting an
// encoded head on disk. Everything around them is the same everywhere.
namespace files::detail {

// Up to maxBytes from the start of a regular file (a shorter file gives what
// it holds), or why not.
std::optional<Failure> readHead(const QString &path, std::size_t maxBytes, Bytes &bytes);

// Lays the encoded head over the file at path (or makes it) as schemefile.h
// promises for save.
SaveResult saveHead(const QString &path, const Bytes &head);

} // namespace files::detail
