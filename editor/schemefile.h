#pragma once

#include <scheme/model.h>

#include <QString>

#include <cstdint>
#include <vector>

// The one place where scheme files are opened. Everything else works on bytes.
namespace schemefile {

struct Result {
    bool ok = true;
    QString reason; // plain words for the user when !ok
};

// Reads at most maxBytes from the start of a regular file. Never blocks on a
// FIFO or a device: anything but a regular file is refused.
Result readHead(const QString &path, std::size_t maxBytes, std::vector<std::uint8_t> &bytes);

// Lays the scheme over the file's old bytes and replaces the file in one step:
// a temporary file in the same folder, flushed and synced, renamed over the
// target. A symlink is followed and stays a symlink; the target keeps its
// permissions. On failure the old file is as it was and no temporary is left.
Result save(const QString &path, const scheme::SchemeOptions &options,
            const scheme::WeaponTable &weapons);

} // namespace schemefile
