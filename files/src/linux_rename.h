#pragma once

#include "posix.h"

#include <QString>

#include <sys/stat.h>
#include <system_error>

namespace files::detail {

struct RenameOutcome {
    std::error_code error; // why it gave up; empty once the new file is in place
    bool created = false;  // the new inode was made, so a failure came after the open
};

// The head on a new inode: written, synced, renamed over the target, the
// folder synced. `old` is the open old file (or -1 for a new one), whose tail
// after the head is copied across; every step that could make the new inode
// differ from it gives up, and the caller writes in place instead.
RenameOutcome replaceByRename(const QString &target, int old, const struct stat &oldStat,
                              const Bytes &head);

} // namespace files::detail
