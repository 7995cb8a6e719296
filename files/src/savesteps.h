#pragma once

#include "head.h"
#include "reasons.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// The steps of a save, as each system takes them. Which step comes when, and
// what each outcome leads to, is decided in save.cpp and nowhere else; a step
// only does what it is asked and says why not.
namespace files::detail {

// Why a step gave up; none when it worked.
using StepError = std::optional<SystemError>;

// What a save finds at its target.
enum class Found {
    Nothing,  // no file by that name (the folder may be missing too)
    File,     // a regular file, as far as can be told without opening it
    Folder,
    NotAFile, // a device, a pipe or a socket
};

// How the old file stands towards being replaced by a new one.
enum class OldFile {
    Replaceable,  // open, and a new file can be all that it was
    WriteInPlace, // anything else: a second name, a flag a new file could not carry, no read access
    NotAFile,     // opened, but a device or a pipe
};

// How putting a new file at the target's name went.
struct Placed {
    StepError error;      // why it gave up; none once the new file is in place
    bool created = false; // the new file was made, so a failure came after the open
    QString keptAs;       // the old file is gone and the new scheme is left under this name
};

// The file opened for a write in place.
struct InPlaceFile {
    bool regular = true;    // false: a device or pipe got there first
    bool folder = false;    // ... or a folder
    bool readable = true;   // false: write-only, so the old head cannot be read
    std::uint64_t size = 0; // the old length, put back when a write is undone
};

class SaveSteps {
public:
    virtual ~SaveSteps() = default;

    // What is at the target, or why that cannot be told.
    virtual StepError find(Found &found) = 0;
    // Why not, when the user marked the file to stay as it is (Windows'
    // read-only attribute): a save must not carry a new file past the mark.
    virtual StepError refusedByMark() = 0;
    // A new file at the target's name, whole or not at all.
    virtual Placed createNew(const Bytes &head) = 0;

    // Opens the old file and says whether a new one could stand in for it.
    virtual OldFile openOld() = 0;
    virtual StepError readOldHead(std::size_t size, Bytes &head) = 0;
    // A new file, `image` followed by the old file's tail, in the old one's place.
    virtual Placed replace(const Bytes &image) = 0;
    virtual void closeOld() = 0;

    // The old file itself, written where it is.
    virtual StepError openInPlace(InPlaceFile &file) = 0;
    virtual StepError readInPlace(std::size_t size, Bytes &head) = 0;
    // `reached`, when given, says how far a write that was cut short got.
    virtual StepError writeInPlace(std::uint64_t offset, const std::uint8_t *data, std::size_t size,
                                   std::size_t *reached = nullptr) = 0;
    virtual StepError truncateInPlace(std::uint64_t size) = 0;
    virtual StepError syncInPlace() = 0;
};

// The steps for the file at `target` (a path no symlink stands in for) on this system.
std::unique_ptr<SaveSteps> saveSteps(const QString &target);

// A name beside `target` for a file the save makes and removes again (the
// new file before it takes the name, or the old one while it is moved
// aside): the target's name, a dot and a random suffix. Not checked: the
// caller creates it exclusively and tries another on a clash.
QString siblingName(const QString &target);

} // namespace files::detail
