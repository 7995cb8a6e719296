#pragma once

#include "posix.h"

#include <QString>

#include <sys/stat.h>

namespace files::detail {

// The new bytes on a new inode: written, synced, renamed over the target,
// the folder synced. `old` is the open old file (or -1 for a new one); every
// step that could make the new inode differ from it gives up, and the caller
// writes in place instead. errno holds why it gave up.
bool replaceByRename(const QString &target, int old, const struct stat &oldStat, const Bytes &image,
                     bool *created = nullptr);

} // namespace files::detail
