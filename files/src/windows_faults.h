#pragma once

#include <vector>

// A seam for the tests: makes named Win32 calls of a save fail with a given
// code, so that every error path runs, under Wine as well as on Windows. The
// program never sets a table, and then every call goes straight through.
namespace files::detail::faults {

enum class Call {
    CreateNewFile,    // CreateFileW of the new file beside the target
    WriteFile,        // every write, into the new file or in place
    FlushFileBuffers, // every flush
    RenameByHandle,   // SetFileInformationByHandle(FileRenameInfo): the new file onto the target
    ReplaceFileW,
    MoveFileExW,
    DeleteFileW,
};

struct Fault {
    Call call;
    unsigned long code; // a Win32 error code
    int times = -1; // how many calls fail before the call works again; -1: all of them
    // ReplaceFileW only: what it had done before it failed, as its documentation
    // allows: the old file moved to the backup name (1177, and 1176 where no
    // backup name is given), or nothing (1175, and 1176 with a backup name).
    bool movedAside = false;
};

// Replaces the table and clears the counts. `replaceFileUnderWine`: take the
// ReplaceFileW branch under Wine too, where a rename is used otherwise.
void set(std::vector<Fault> table, bool replaceFileUnderWine = false);
void clear();

// For the save: the row that makes this call fail now, or none.
const Fault *fails(Call call);
bool replaceFileUnderWine();
// How often each call was made since the table was set, failed or not.
int calls(Call call);

} // namespace files::detail::faults
