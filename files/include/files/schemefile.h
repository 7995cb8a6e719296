#pragma once

#include <scheme/codec.h>
#include <scheme/model.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The one place where scheme files are opened, and where what went wrong with
// one is put into words for the user. Everything else works on bytes.
namespace files {

enum class FailureKind {
    NoPath,        // an empty path
    Missing,       // nothing at the path (a dangling symlink included)
    NotRegular,    // a folder, device, FIFO or socket
    BadPath,       // a loop of symlinks, a name too long, a file used as a folder
    Unreadable,    // could not be opened or read
    TooShort,      // fewer bytes than a scheme needs
    BadValue,      // an option byte that names no item of its list
    FolderMissing, // the folder to save into does not exist
    Unwritable,    // could not be opened, written, synced or put in place
    Unencodable,   // the scheme holds a value the file cannot hold
};

struct Failure {
    FailureKind kind = FailureKind::Unreadable;
    int error = 0;                          // errno (the Win32 error code on Windows), where the system gave one
    int position = 0;                       // 1-based: the bad byte, or the first one missing
    std::optional<scheme::OptionId> option; // the option at that position, if any
    QString reason;                         // whole sentences for the user
};

// A scheme as read: the option results in file order (a code that names no
// item has no value and leaves its option alone), and the 45 records.
struct LoadedScheme {
    std::vector<scheme::OptionResult> options;
    scheme::WeaponTable weapons;
};

struct LoadResult {
    std::optional<LoadedScheme> scheme; // set when the load succeeded
    Failure failure;                    // meaningful when it did not
    bool ok() const { return scheme.has_value(); }
};

// How a successful save put the bytes on disk.
enum class SaveMethod {
    Replaced, // a new file beside the old one, renamed over it
    InPlace,  // written into the existing file
};

struct SaveResult {
    bool ok = false;
    SaveMethod method = SaveMethod::Replaced; // when ok
    Failure failure;                          // when !ok
};

// All or nothing: reads the head of a regular file (never blocks on a FIFO or
// a device, never reads past the scheme), decodes it and checks every option
// value against its list. Any failure says why; nothing half-read comes back.
LoadResult load(const QString &path);

// A file's bytes as they are, for a caller that hands on the whole file (a
// link): read with load's safety, at most maxBytes of them.
struct BytesResult {
    std::optional<std::vector<std::uint8_t>> bytes; // set when read
    std::uint64_t size = 0;                         // the whole file's length, which may pass maxBytes
    Failure failure;                                // meaningful when not read
    bool ok() const { return bytes.has_value(); }
};

BytesResult readBytes(const QString &path, std::size_t maxBytes);

// Lays the scheme over the file's old bytes and puts the result on disk so
// that a killed save leaves the old or the new scheme, and the file stays what
// it was: replaced by rename only when the new inode can take its single
// link, owner, group, mode, extended attributes, ACLs and flags, otherwise
// written in place (the head only, one positioned write, synced). A symlink is
// followed. On Windows a file with one name is replaced (attributes and
// creation time carried over, and the ACL where ReplaceFileW keeps it), a
// second hard link or a file the folder will not let us replace is written in
// place, the read-only attribute is refused, not overridden, and a file that
// another program holds for a moment is waited for about a second. On
// failure the old file is as it was, unless the reason says so (it then
// names the file that holds the new scheme).
SaveResult save(const QString &path, const scheme::Scheme &scheme);
SaveResult save(const QString &path, const scheme::SchemeOptions &options,
                const scheme::WeaponTable &weapons);

} // namespace files
