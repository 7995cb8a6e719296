// The C interface of vallorn/scheme.h over the scheme library. Nothing here
// keeps state between calls: the catalogue is built once, on first use
// (C++ makes that safe across threads), and never changes.

#include <vallorn/scheme.h>

#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/link.h>
#include <scheme/load.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace scheme;

namespace {

// What a vallorn_scheme handle points to. The C type stays incomplete, so
// that the interface's recorded ABI holds none of these C++ types.
struct Handle {
    // A new handle starts with the startup values. vallorn_scheme_decode builds on this: it
    // replaces only the options the load gave a value for, and all the weapons.
    Scheme scheme = startupScheme();
    // What a decode read at each option's position: the byte, or -1.
    std::array<int, kOptionCount> readByte;
    // Whether the decode gave the option a value; value-initialised to false.
    // vallorn_scheme_read_byte reports it only where a byte was read.
    std::array<bool, kOptionCount> readItem{};

    // readByte has no initialiser, so it is filled here with -1, meaning nothing was read. Handles
    // from vallorn_scheme_new report -1 for every option.
    Handle() { readByte.fill(-1); }
};

// Each vallorn_scheme pointer passed in must come from vallorn_scheme_new, vallorn_scheme_copy or
// vallorn_scheme_decode, which all hand out a new Handle through toC.
Handle *handle(vallorn_scheme *scheme) { return reinterpret_cast<Handle *>(scheme); }
const Handle *handle(const vallorn_scheme *scheme) { return reinterpret_cast<const Handle *>(scheme); }
vallorn_scheme *toC(Handle *h) { return reinterpret_cast<vallorn_scheme *>(h); }

// The catalogue as C structures, with the texts they point to.
struct Catalogue {
    // Indexed by toIndex of each row's id. Fields a row does not set stay zeroed.
    std::array<vallorn_scheme_option_info, kOptionCount> options{};
    // Owns the item strings. itemPointers holds their c_str pointers, which stay valid because the
    // catalogue is never changed after construction.
    std::array<std::vector<std::string>, kOptionCount> itemTexts;
    // Filled only after itemTexts[i] is complete, so no later growth of that vector can move the
    // strings under these pointers.
    std::array<std::vector<const char *>, kOptionCount> itemPointers;
    std::array<std::string, kWeaponSlotCount> weaponNames;
    // One entry for each weapon panel field, indexed by the row's panelIndex.
    std::array<vallorn_scheme_field_info, 4> fields{};

    Catalogue()
    {
        for (const OptionRow &row : OptionCatalogue::rows()) {
            // The rows may come in any order; the index places each one.
            const std::size_t i = static_cast<std::size_t>(toIndex(row.id));
            itemTexts[i] = row.items();
            for (const std::string &item : itemTexts[i])
                itemPointers[i].push_back(item.c_str());
            vallorn_scheme_option_info &info = options[i];
            info.id = OptionCatalogue::idName(row.id);
            info.caption = row.caption;
            // Any kind other than a number list or a code list is reported as a switch.
            info.kind = row.kind == OptionKind::NumberList ? VALLORN_SCHEME_NUMBER_LIST
                : row.kind == OptionKind::CodeList         ? VALLORN_SCHEME_CODE_LIST
                                                           : VALLORN_SCHEME_SWITCH;
            // Only number lists carry a range; the other kinds keep first and last at zero.
            if (row.kind == OptionKind::NumberList) {
                info.first = row.first;
                info.last = row.last;
            }
            info.item_count = static_cast<int>(itemTexts[i].size());
            // With no items, both pointers are null rather than pointing into an empty vector.
            // Otherwise the startup text is the first item's.
            info.items = itemPointers[i].empty() ? nullptr : itemPointers[i].data();
            info.startup = itemPointers[i].empty() ? nullptr : itemPointers[i].front();
            info.position = row.position;
        }
        // Slots past the named weapons get a made-up name; for example, slot 42 would be named
        // "Slot 42".
        for (int slot = 0; slot < kWeaponSlotCount; ++slot)
            weaponNames[static_cast<std::size_t>(slot)] =
                slot < kWeaponNameCount ? WeaponCatalogue::name(slot) : "Slot " + std::to_string(slot);
        for (const WeaponFieldRow &row : WeaponCatalogue::panelFields()) {
            vallorn_scheme_field_info &info = fields[static_cast<std::size_t>(row.panelIndex)];
            info.caption = row.caption;
            info.record = static_cast<int>(row.field);
            info.first = row.first;
            info.last = row.last;
            info.startup = row.startupValue;
            info.extra_item = row.extraItem;
            // Rows with an extra item report kInfiniteAmmo as its value; all others report 0.
            info.extra_value = row.extraItem ? WeaponCatalogue::kInfiniteAmmo : 0;
        }
    }
};

const Catalogue &catalogue()
{
    // Built on the first call. If construction throws bad_alloc, the exception reaches the caller
    // and the next call tries again, which is why the public readers catch it.
    static const Catalogue c;
    return c;
}

bool isOption(int option) { return option >= 0 && option < kOptionCount; }
bool isSlot(int slot) { return slot >= 0 && slot < kWeaponSlotCount; }
OptionId optionId(int option) { return static_cast<OptionId>(option); }

// Allocated with malloc so callers release it with vallorn_scheme_text_free. The terminator is
// copied too: "abc" takes 4 bytes. Returns null when out of memory.
char *copyText(const std::string &text)
{
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Fills the failure and hands back its problem.
vallorn_scheme_problem fail(vallorn_scheme_failure *failure, vallorn_scheme_problem problem,
                            const std::string &reason, int option = -1, int position = 0, int slot = -1)
{
    // The failure may be null, in which case only the problem code is returned. If copying the
    // reason fails, reason stays null.
    if (failure) {
        failure->problem = problem;
        failure->position = position;
        failure->option = option;
        failure->slot = slot;
        failure->reason = copyText(reason);
    }
    return problem;
}

vallorn_scheme_problem outOfMemory(vallorn_scheme_failure *failure)
{
    // Still goes through fail, which allocates the message, so under real memory shortage the
    // reason may come back null.
    return fail(failure, VALLORN_SCHEME_NO_MEMORY, "There is not enough memory.");
}

void clear(vallorn_scheme_failure *failure)
{
    // Each entry point that takes a failure clears it first. Any earlier reason is freed, so the
    // struct must hold either a null reason or one this library allocated.
    vallorn_scheme_failure_clear(failure);
}

std::string optionWord(int option)
{
    // A number outside the catalogue is shown as its digits, for example "30".
    return isOption(option) ? OptionCatalogue::idName(optionId(option)) : std::to_string(option);
}

vallorn_scheme_problem noOption(vallorn_scheme_failure *failure, int option)
{
    // The option field stays -1 because the number names no option.
    return fail(failure, VALLORN_SCHEME_BAD_INPUT,
                "There is no option " + std::to_string(option) + "; options are 0 to 26.", -1);
}

vallorn_scheme_problem linkProblem(LinkProblem problem)
{
    switch (problem) {
    case LinkProblem::TooLong: return VALLORN_SCHEME_LINK_TOO_LONG;
    case LinkProblem::BadName: return VALLORN_SCHEME_LINK_BAD_NAME;
    case LinkProblem::Damaged: return VALLORN_SCHEME_LINK_DAMAGED;
    case LinkProblem::Version: return VALLORN_SCHEME_LINK_VERSION;
    case LinkProblem::None: break;
    }
    // LinkProblem::None, and any value outside the cases above, maps to OK.
    return VALLORN_SCHEME_OK;
}

} // namespace

extern "C" {

const char *vallorn_scheme_version(void)
{
    return VALLORN_SCHEME_VERSION;
}

const vallorn_scheme_option_info *vallorn_scheme_option(int option)
{
    // catalogue() may throw bad_alloc on its first build.
    try {
        return isOption(option) ? &catalogue().options[static_cast<std::size_t>(option)] : nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int vallorn_scheme_option_index(const char *id)
{
    if (!id)
        return -1;
    // Exact, case-sensitive comparison; it does not touch the catalogue, so no try is needed.
    for (int option = 0; option < kOptionCount; ++option)
        if (std::strcmp(id, OptionCatalogue::idName(optionId(option))) == 0)
            return option;
    return -1;
}

const char *vallorn_scheme_weapon_name(int slot)
{
    try {
        return isSlot(slot) ? catalogue().weaponNames[static_cast<std::size_t>(slot)].c_str() : nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int vallorn_scheme_weapon_index(const char *name)
{
    if (!name)
        return -1;
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        // Going through the public name lookup means the made-up "Slot N" names match too. A null
        // from a failed catalogue build is skipped, so the result is then -1.
        const char *known = vallorn_scheme_weapon_name(slot);
        if (known && std::strcmp(name, known) == 0)
            return slot;
    }
    return -1;
}

const vallorn_scheme_field_info *vallorn_scheme_field(int field)
{
    try {
        // The bound matches the four entries of Catalogue::fields.
        return field >= 0 && field < 4 ? &catalogue().fields[static_cast<std::size_t>(field)] : nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void vallorn_scheme_failure_clear(vallorn_scheme_failure *failure)
{
    if (!failure)
        return;
    // Frees the reason before resetting, so clearing twice frees nothing twice; the struct ends
    // with VALLORN_SCHEME_OK and a null reason.
    std::free(failure->reason);
    *failure = {VALLORN_SCHEME_OK, 0, -1, -1, nullptr};
}

vallorn_scheme *vallorn_scheme_new(void)
{
    try {
        return toC(new Handle);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

vallorn_scheme *vallorn_scheme_copy(const vallorn_scheme *scheme)
{
    if (!scheme)
        return nullptr;
    try {
        // The copy takes the scheme and both read records, so it reports the same read bytes as
        // the original.
        return toC(new Handle(*handle(scheme)));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void vallorn_scheme_free(vallorn_scheme *scheme)
{
    // Deleting a null handle does nothing.
    delete handle(scheme);
}

vallorn_scheme *vallorn_scheme_decode(const uint8_t *bytes, size_t size, vallorn_scheme_failure *failure)
{
    // Cleared before any check, so the failure describes only this call.
    clear(failure);
    // A null pointer is accepted with size 0; the empty input then goes to the loader, which
    // reports its own problem.
    if (!bytes && size > 0) {
        fail(failure, VALLORN_SCHEME_BAD_INPUT, "No bytes were given.");
        return nullptr;
    }
    try {
        const SchemeLoad load = loadScheme(ByteView(bytes, size));
        if (!load.loaded()) {
            // Only a too-short input gets its own code; every other load problem becomes VALUE.
            // The option is -1 when the load names none.
            fail(failure, load.problem == LoadProblem::TooShort ? VALLORN_SCHEME_TOO_SHORT : VALLORN_SCHEME_BAD_VALUE,
                 load.reason, load.option ? toIndex(*load.option) : -1, load.position);
            return nullptr;
        }
        // Starts from the startup scheme. Options the load gave no value keep their startup value,
        // and options missing from the load keep readByte -1.
        auto *decoded = new Handle;
        for (const OptionResult &r : load.decoded.options) {
            const std::size_t i = static_cast<std::size_t>(toIndex(r.id));
            decoded->readByte[i] = r.byte;
            decoded->readItem[i] = r.hasValue;
            if (r.hasValue)
                decoded->scheme.options.set(r.id, r.value);
        }
        // The weapons are replaced as a whole.
        decoded->scheme.weapons = load.decoded.weapons;
        return toC(decoded);
    } catch (const std::bad_alloc &) {
        outOfMemory(failure);
        return nullptr;
    }
}

const char *vallorn_scheme_get_text(const vallorn_scheme *scheme, int option)
{
    if (!scheme || !isOption(option) || OptionCatalogue::row(optionId(option)).kind == OptionKind::Switch)
        return nullptr;
    // The pointer belongs to the handle; changing this option or freeing the handle may invalidate
    // it.
    return handle(scheme)->scheme.options.value(optionId(option)).text.c_str();
}

int vallorn_scheme_get_switch(const vallorn_scheme *scheme, int option)
{
    // -1 marks bad input, kept apart from 0 for off.
    if (!scheme || !isOption(option) || OptionCatalogue::row(optionId(option)).kind != OptionKind::Switch)
        return -1;
    return handle(scheme)->scheme.options.value(optionId(option)).on ? 1 : 0;
}

int vallorn_scheme_read_byte(const vallorn_scheme *scheme, int option, int *has_item)
{
    if (!scheme || !isOption(option))
        return -1;
    const std::size_t i = static_cast<std::size_t>(option);
    if (has_item)
        *has_item = handle(scheme)->readByte[i] >= 0 && handle(scheme)->readItem[i] ? 1 : 0;
    return handle(scheme)->readByte[i];
}

vallorn_scheme_problem vallorn_scheme_set_text(vallorn_scheme *scheme, int option, const char *text,
                                               vallorn_scheme_failure *failure)
{
    clear(failure);
    try {
        // The checks sit inside the try because fail allocates the reason text.
        if (!scheme || !text)
            return fail(failure, VALLORN_SCHEME_BAD_INPUT, "No scheme or no text was given.", option);
        if (!isOption(option))
            return noOption(failure, option);
        const OptionRow &row = OptionCatalogue::row(optionId(option));
        if (row.kind == OptionKind::Switch)
            return fail(failure, VALLORN_SCHEME_BAD_INPUT,
                        std::string("The option ") + optionWord(option) + " is a switch: it is on or off.", option);
        handle(scheme)->scheme.options.setText(row.id, text);
        return VALLORN_SCHEME_OK;
    } catch (const std::bad_alloc &) {
        return outOfMemory(failure);
    }
}

vallorn_scheme_problem vallorn_scheme_set_switch(vallorn_scheme *scheme, int option, int on,
                                                 vallorn_scheme_failure *failure)
{
    clear(failure);
    try {
        if (!scheme)
            return fail(failure, VALLORN_SCHEME_BAD_INPUT, "No scheme was given.", option);
        if (!isOption(option))
            return noOption(failure, option);
        if (OptionCatalogue::row(optionId(option)).kind != OptionKind::Switch)
            return fail(failure, VALLORN_SCHEME_BAD_INPUT,
                        "The option " + optionWord(option) + " is a list: it takes one of its items.", option);
        // Any nonzero value counts as on; for example, 2 turns the switch on.
        handle(scheme)->scheme.options.setOn(optionId(option), on != 0);
        return VALLORN_SCHEME_OK;
    } catch (const std::bad_alloc &) {
        return outOfMemory(failure);
    }
}

int vallorn_scheme_get_weapon(const vallorn_scheme *scheme, int slot, int16_t record[4])
{
    // On bad input, -1 is returned and record is left untouched; otherwise the four values are
    // written and 0 is returned.
    if (!scheme || !record || !isSlot(slot))
        return -1;
    const WeaponSettings &w = handle(scheme)->scheme.weapons.at(slot);
    record[VALLORN_SCHEME_AMMO] = w.ammo;
    record[VALLORN_SCHEME_POWER] = w.power;
    record[VALLORN_SCHEME_DELAY] = w.delay;
    record[VALLORN_SCHEME_CRATE] = w.crate;
    return 0;
}

vallorn_scheme_problem vallorn_scheme_set_weapon(vallorn_scheme *scheme, int slot, const int16_t record[4],
                                                 vallorn_scheme_failure *failure)
{
    clear(failure);
    try {
        if (!scheme || !record)
            return fail(failure, VALLORN_SCHEME_BAD_INPUT, "No scheme or no record was given.");
        if (!isSlot(slot))
            return fail(failure, VALLORN_SCHEME_BAD_INPUT,
                        "There is no weapon slot " + std::to_string(slot) + "; slots are 0 to 44.");
        // Read in the same index order get_weapon writes, so a get followed by a set keeps the
        // record.
        handle(scheme)->scheme.weapons.set(slot, {record[VALLORN_SCHEME_AMMO], record[VALLORN_SCHEME_POWER],
                                          record[VALLORN_SCHEME_DELAY], record[VALLORN_SCHEME_CRATE]});
        return VALLORN_SCHEME_OK;
    } catch (const std::bad_alloc &) {
        return outOfMemory(failure);
    }
}

uint8_t *vallorn_scheme_encode(const vallorn_scheme *scheme, const uint8_t *old, size_t old_size, size_t *size,
                               vallorn_scheme_failure *failure)
{
    clear(failure);
    try {
        // A null pointer for old bytes is accepted with old_size 0.
        if (!scheme || !size || (!old && old_size > 0)) {
            fail(failure, VALLORN_SCHEME_BAD_INPUT, "No scheme, no old bytes or no place for the size was given.");
            return nullptr;
        }
        // The codec writes over a copy of the old bytes, so the caller's buffer is never changed.
        std::vector<std::uint8_t> image(old, old + old_size);
        const WriteOutcome written = SchemeFileCodec::write(handle(scheme)->scheme.options, handle(scheme)->scheme.weapons, image);
        if (!written.ok) {
            // The failure carries the outcome's option index or -1, and its slot; the position is
            // 0.
            fail(failure, VALLORN_SCHEME_UNENCODABLE, unencodableReason(written, handle(scheme)->scheme.options),
                 written.option ? toIndex(*written.option) : -1, 0, written.slot);
            return nullptr;
        }
        // Allocated with malloc so callers free it with vallorn_scheme_bytes_free.
        auto *bytes = static_cast<uint8_t *>(std::malloc(image.size()));
        if (!bytes) {
            outOfMemory(failure);
            return nullptr;
        }
        std::memcpy(bytes, image.data(), image.size());
        *size = image.size();
        return bytes;
    } catch (const std::bad_alloc &) {
        outOfMemory(failure);
        return nullptr;
    }
}

void vallorn_scheme_bytes_free(uint8_t *bytes)
{
    std::free(bytes);
}

char *vallorn_scheme_link_make(const char *base, const char *name, const uint8_t *bytes, size_t size,
                               vallorn_scheme_failure *failure)
{
    clear(failure);
    try {
        // A null pointer for bytes is accepted with size 0.
        if (!base || !name || (!bytes && size > 0)) {
            fail(failure, VALLORN_SCHEME_BAD_INPUT, "No address, no name or no bytes were given.");
            return nullptr;
        }
        const MadeLink made = makeLink(base, name, ByteView(bytes, size));
        if (!made.made()) {
            // Link problems map through linkProblem to the public codes.
            fail(failure, linkProblem(made.problem), made.reason);
            return nullptr;
        }
        char *link = copyText(made.link);
        // A failed copy leaves link null, so the call returns null after reporting out of memory.
        if (!link)
            outOfMemory(failure);
        return link;
    } catch (const std::bad_alloc &) {
        outOfMemory(failure);
        return nullptr;
    }
}

uint8_t *vallorn_scheme_link_read(const char *text, char **name, size_t *size, vallorn_scheme_failure *failure)
{
    clear(failure);
    try {
        if (!text || !name || !size) {
            fail(failure, VALLORN_SCHEME_BAD_INPUT, "No link, or no place for the name or the size was given.");
            return nullptr;
        }
        const ReadLink read = readLink(text);
        if (!read.read()) {
            fail(failure, linkProblem(read.problem), read.reason);
            return nullptr;
        }
        // One byte at least, so that an empty file is not taken for a failure.
        auto *bytes = static_cast<uint8_t *>(std::malloc(read.bytes.size() + 1));
        char *readName = copyText(read.name);
        // If either allocation failed, both are freed; freeing null does nothing.
        if (!bytes || !readName) {
            std::free(bytes);
            std::free(readName);
            outOfMemory(failure);
            return nullptr;
        }
        // Skipped for an empty read, whose data pointer need not point anywhere.
        if (!read.bytes.empty())
            std::memcpy(bytes, read.bytes.data(), read.bytes.size());
        *name = readName;
        *size = read.bytes.size();
        // The outputs are written only on success. The caller frees the name with
        // vallorn_scheme_text_free and the bytes with vallorn_scheme_bytes_free.
        return bytes;
    } catch (const std::bad_alloc &) {
        outOfMemory(failure);
        return nullptr;
    }
}

void vallorn_scheme_text_free(char *text)
{
    std::free(text);
}

} // extern "C"
