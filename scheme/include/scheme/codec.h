#pragma once

#include "scheme/catalogue.h"
#include "scheme/model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scheme {

// One row of the file layout; positions are 1-based. The option rows come
// from the catalogue, the fixed rows from the codec.
struct LayoutRow {
    int position;
    int length;
    Encoding encoding;
    std::optional<OptionId> option; // set for the option encodings only
    const char *note;
};

struct ByteView {
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;

    ByteView() = default;
    ByteView(const std::uint8_t *d, std::size_t n) : data(d), size(n) {}
    ByteView(const std::vector<std::uint8_t> &v) : data(v.data()), size(v.size()) {}
};

// A decoded option byte. hasValue is false for a code byte that names no item:
// the option keeps what it had.
struct OptionResult {
    OptionId id;
    int position;
    std::uint8_t byte;
    bool hasValue;
    OptionValue value;
};

struct ReadHandlers {
    // Each returns false to end the walk there.
    std::function<bool(const OptionResult &)> onOption;
    std::function<bool(int slot, const WeaponSettings &)> onWeapon;
};

struct ReadOutcome {
    enum class Status { Complete, Stopped, Truncated };
    Status status = Status::Complete;
    int position = 0; // Truncated: the first position the bytes do not reach
};

// Everything a whole read hands over, collected.
struct DecodedScheme {
    ReadOutcome outcome;
    std::vector<OptionResult> options; // in file order
    WeaponTable weapons;
};

// What stopped a write; the file layer words it for users.
struct WriteOutcome {
    bool ok = true;
    std::optional<OptionId> option; // the option whose value cannot be written
    int slot = -1;                  // or the weapon slot that holds a value outside 0..255
};

// The four bytes a scheme file starts with (and ends with, before its last
// byte). The desktop's MIME type knows a scheme by them: packaging reads this
// line, so it stays a plain literal.
constexpr const char *kFileSignature = "SCHM";

class SchemeFileCodec {
public:
    static constexpr int kReadLength = 221;   // the reader needs positions up to here
    static constexpr int kWrittenLength = 229; // a new file is this long

    static const std::vector<LayoutRow> &layout();

    // Walks positions 6 to 221 (13 excepted) in ascending order and hands each
    // result over before it reads the next byte. A missing byte ends the walk
    // as Truncated; nothing is invented for it.
    static ReadOutcome read(ByteView bytes, const ReadHandlers &handlers);
    static DecodedScheme readAll(ByteView bytes);

    // Lays the scheme's bytes over image. Bytes the layout does not write keep
    // their values; the image grows with zeros to at least 229 bytes and never
    // shrinks. A value that cannot be encoded leaves the image untouched.
    static WriteOutcome write(const SchemeOptions &options, const WeaponTable &weapons,
                              std::vector<std::uint8_t> &image);

    // Whether write() puts down the byte at a 1-based position; the others keep
    // what the old file held there.
    static bool writes(int position);
};

} // namespace scheme
