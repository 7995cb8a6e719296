// The native side of the web build's check: prints, for each file, what the
// scheme library makes of it (the load, then the bytes of a few saves over it)
// in lines that compare.mjs prints again through the WebAssembly module.
// With --vectors DIR it first writes the codec's golden file and variants of
// it into DIR, for both sides to read. With --link-base URL each file is also
// made into links and read back.

#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/link.h>
#include <scheme/load.h>

#include <startupfile.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace scheme;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Puts a bar between items, but only once the text so far is non-empty, so leading empty items add
// nothing: {"", "a", "b"} gives "a|b", and an empty list gives "".
std::string join(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : "|") + item;
    return text;
}

// Always two lowercase hex digits; the third char holds snprintf's terminating NUL. For example,
// 10 gives "0a".
std::string hex(std::uint8_t b)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// 32 bytes a line, so that a difference names its offset.
void printBytes(std::ostream &out, const Bytes &bytes)
{
    // Each line is "bytes", a six-digit hex offset, then up to 32 bytes. For example, 70 bytes
    // print lines at 000000, 000020 and 000040, the last with 6 bytes. Empty input prints nothing.
    for (std::size_t at = 0; at < bytes.size(); at += 32) {
        char offset[24];
        std::snprintf(offset, sizeof offset, "%06zx", at);
        out << "bytes " << offset;
        for (std::size_t i = at; i < bytes.size() && i < at + 32; ++i)
            out << ' ' << hex(bytes[i]);
        out << '\n';
    }
}

void printCatalogue(std::ostream &out)
{
    // Prints the catalogue in a fixed order (options, weapon names, slot count, panel fields,
    // golden bytes) so both sides' lines line up. Switches show their startup value as on/off,
    // lists as text.
    for (const OptionRow &row : OptionCatalogue::rows()) {
        const OptionValue startup = row.startupValue();
        out << "option " << OptionCatalogue::idName(row.id) << ' '
            << (row.kind == OptionKind::Switch ? "switch" : row.kind == OptionKind::CodeList ? "code" : "number")
            << " \"" << row.caption << "\" startup="
            << (row.kind == OptionKind::Switch ? (startup.on ? "on" : "off") : startup.text);
        // Only number lists have a first..last range to print.
        if (row.kind == OptionKind::NumberList)
            out << " range=" << row.first << ".." << row.last;
        out << " items=" << join(row.items()) << '\n';
    }
    for (int slot = 0; slot < kWeaponNameCount; ++slot)
        out << "weapon " << slot << ' ' << WeaponCatalogue::name(slot) << '\n';
    out << "slots " << kWeaponSlotCount << '\n';
    for (const WeaponFieldRow &field : WeaponCatalogue::panelFields()) {
        out << "field " << field.caption << " record=" << static_cast<int>(field.field) << ' ' << field.first
            << ".." << field.last << " startup=" << field.startupValue << " extra=";
        // A field with an extra item prints that item and the infinite-ammo value it stands for.
        if (field.extraItem)
            out << field.extraItem << '=' << WeaponCatalogue::kInfiniteAmmo;
        else
            out << "none";
        out << " items=" << join(field.items()) << '\n';
    }
    out << "golden\n";
    printBytes(out, golden::startupFile());
}

// The non-switch rows in catalogue order, so that an index taken modulo the count picks the same
// row on both sides.
std::vector<const OptionRow *> listOptions()
{
    std::vector<const OptionRow *> lists;
    for (const OptionRow &row : OptionCatalogue::rows())
        if (row.kind != OptionKind::Switch)
            lists.push_back(&row);
    return lists;
}

// The edits both sides make, by the file's size, so that files differ in what they try.
void pick(Scheme &s, std::size_t size)
{
    int i = 0;
    for (const OptionRow &row : OptionCatalogue::rows()) {
        if (row.kind == OptionKind::Switch) {
            // Switch i is on when size+i is odd. For example, with size 300, row 0 is off and row
            // 1 on.
            s.options.setOn(row.id, (size + i) % 2 == 1);
        } else {
            const std::vector<std::string> items = row.items();
            // The item index steps by 7 per row. For example, size 300, row 2, 5 items: (300+14) %
            // 5 = 4.
            s.options.setText(row.id, items[(size + 7 * i) % items.size()]);
        }
        ++i;
    }
    for (int slot = 0; slot < kWeaponSlotCount; ++slot)
        for (int f = 0; f < 4; ++f)
            s.weapons.setField(slot, static_cast<WeaponField>(f),
                               static_cast<std::int16_t>((size + 31 * slot + 7 * f) % 256));
    // Two slots then get ammo 100 and infinite ammo. If kWeaponSlotCount were 1 both would hit
    // slot 0, and the second would win.
    s.weapons.setField(static_cast<int>(size % kWeaponSlotCount), WeaponField::Ammo, 100);
    s.weapons.setField(static_cast<int>((size + 1) % kWeaponSlotCount), WeaponField::Ammo,
                       WeaponCatalogue::kInfiniteAmmo);
}

void printEncode(std::ostream &out, const char *edit, const Scheme &s, const Bytes &old)
{
    // The codec writes over a copy of the file's bytes, so bytes it does not write keep the file's
    // own values.
    Bytes image = old;
    const WriteOutcome written = SchemeFileCodec::write(s.options, s.weapons, image);
    out << "encode " << edit;
    // A refusal prints the offending option, or "none", and the slot, with the reason worked out
    // from the options.
    if (!written.ok) {
        out << " refused Unencodable option="
            << (written.option ? OptionCatalogue::idName(*written.option) : "none") << " slot=" << written.slot
            << ": " << unencodableReason(written, s.options) << '\n';
        return;
    }
    out << " ok " << image.size() << '\n';
    printBytes(out, image);
}

void printFile(std::ostream &out, const std::string &path, const Bytes &bytes)
{
    out << "file " << path << ' ' << bytes.size() << '\n';
    const SchemeLoad load = loadScheme(bytes);
    // The base starts as the startup scheme, so a file that fails to load is still encoded below,
    // as the startup scheme over its bytes.
    Scheme base = startupScheme();
    if (!load.loaded()) {
        out << "load " << (load.problem == LoadProblem::TooShort ? "TooShort" : "BadValue")
            << " position=" << load.position
            << " option=" << (load.option ? OptionCatalogue::idName(*load.option) : "none") << ": "
            << load.reason << '\n';
    } else {
        out << "load ok\n";
        for (const OptionResult &r : load.decoded.options) {
            out << "option " << OptionCatalogue::idName(r.id) << ' ' << r.position << ' ' << int(r.byte) << ' ';
            if (OptionCatalogue::row(r.id).kind == OptionKind::Switch)
                out << (r.value.on ? "on" : "off");
            else if (r.hasValue)
                out << "text=" << r.value.text;
            else
                out << "none";
            out << '\n';
            // Only options that decoded to a value replace the startup one; the weapons are
            // replaced whole, below.
            if (r.hasValue)
                base.options.set(r.id, r.value);
        }
        for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
            const WeaponSettings &w = load.decoded.weapons.at(slot);
            out << "weapon " << slot << ' ' << w.ammo << ' ' << w.power << ' ' << w.delay << ' ' << w.crate
                << '\n';
        }
        base.weapons = load.decoded.weapons;
    }

    // Four encodes over the same bytes: the scheme as loaded, the size-picked edits, a list option
    // set to the text "ten", and a power of 256, one past a byte.
    printEncode(out, "as-loaded", base, bytes);
    Scheme picked = base;
    pick(picked, bytes.size());
    printEncode(out, "picked", picked, bytes);
    Scheme badOption = base;
    const std::vector<const OptionRow *> lists = listOptions();
    // The list option changed is chosen by the file's size, so different files try different
    // options.
    badOption.options.setText(lists[bytes.size() % lists.size()]->id, "ten");
    printEncode(out, "refused-option", badOption, bytes);
    Scheme badWeapon = base;
    badWeapon.weapons.setField(static_cast<int>(bytes.size() % kWeaponSlotCount), WeaponField::Power, 256);
    printEncode(out, "refused-weapon", badWeapon, bytes);
}

void printRead(std::ostream &out, const char *what, const std::string &text, const Bytes &file)
{
    const ReadLink read = readLink(text);
    out << what;
    // On success it reports whether the bytes read back equal the file, as "same" or "differs".
    if (read.read())
        out << " ok " << read.name << ' ' << read.bytes.size() << (read.bytes == file ? " same" : " differs") << '\n';
    else
        out << ' ' << linkProblemName(read.problem) << ": " << read.reason << '\n';
}

// The file as a link under its own name, read back whole, as a bare fragment,
// cut short and as a later form; then under a base that leaves little room,
// and under a name that is no file name.
void printLinks(std::ostream &out, const std::string &path, const Bytes &bytes, const std::string &base)
{
    // find_last_of gives npos when there is no '/', and npos + 1 wraps to 0, so a bare name is
    // kept whole.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // Prints the outcome under the label `what` and returns the link, so the first call's result
    // can be read back below.
    const auto made = [&](const char *what, const std::string &b, const std::string &n) {
        const MadeLink link = makeLink(b, n, bytes);
        out << what;
        if (link.made())
            out << ' ' << link.link << '\n';
        else
            out << " refused " << linkProblemName(link.problem) << ": " << link.reason << '\n';
        return link;
    };
    const MadeLink link = made("link", base, name);
    if (link.made()) {
        // The part after '#'. With no '#', npos + 1 is 0 and the whole link is taken.
        const std::string fragment = link.link.substr(link.link.find('#') + 1);
        printRead(out, "read", link.link, bytes);
        printRead(out, "read-fragment", fragment, bytes);
        // Drops the link's last character.
        printRead(out, "read-cut", link.link.substr(0, link.link.size() - 1), bytes);
        // Replaces whatever precedes the fragment's first '.' with "wsc2", keeping the dot and the
        // rest.
        printRead(out, "read-later", "wsc2" + fragment.substr(fragment.find('.')), bytes);
    }
    // 1800 extra characters on the base leave little room for the data.
    made("link-long-base", base + std::string(1800, 'x'), name);
    // The slash makes the name a path rather than a file name.
    made("link-bad-name", base, "a/" + name);
}

bool writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False if the file could not be opened or the write failed.
    return bool(file);
}

// The golden file; each option byte of it set to values around its codes and
// ranges; the bytes no option reads set; weapon values no list offers; and
// the golden file cut short.
bool writeVectors(const std::string &dir)
{
    const Bytes golden = golden::startupFile();
    // `ok` comes last in each `&&` below, so a failed write does not skip the writes after it.
    bool ok = writeFile(dir + "/golden", golden);
    for (const LayoutRow &row : SchemeFileCodec::layout()) {
        if (!row.option)
            continue;
        for (int value : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 90, 91, 99, 100, 101, 120, 254, 255}) {
            Bytes b = golden;
            // Layout positions count from 1.
            b[static_cast<std::size_t>(row.position - 1)] = static_cast<std::uint8_t>(value);
            ok = writeFile(dir + "/golden-" + OptionCatalogue::idName(*row.option) + "-" + std::to_string(value), b)
                && ok;
        }
    }
    Bytes kept = golden;
    // Truncates the golden file to 300 bytes, or pads it with zeros if it is shorter.
    kept.resize(300);
    for (std::size_t p = 1; p <= kept.size(); ++p)
        if (!SchemeFileCodec::writes(static_cast<int>(p)) || p > 221)
            kept[p - 1] = static_cast<std::uint8_t>(0xA0 + p % 16);
    ok = writeFile(dir + "/golden-kept-bytes", kept) && ok;
    // Weapon values the panel's lists do not offer, past each field's last item.
    Scheme unlisted = startupScheme();
    for (const WeaponFieldRow &field : WeaponCatalogue::panelFields())
        if (field.last < 255) // a byte holds no more
            unlisted.weapons.setField(3, field.field, static_cast<std::int16_t>(field.last + 1 + field.panelIndex));
    Bytes unlistedBytes = golden;
    // If the codec refuses the scheme, no file is written and `ok` turns false.
    ok = SchemeFileCodec::write(unlisted.options, unlisted.weapons, unlistedBytes).ok
        && writeFile(dir + "/golden-unlisted", unlistedBytes) && ok;
    for (std::size_t length : {0, 5, 6, 27, 41, 43, 118, 220, 221}) {
        Bytes b(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(length));
        ok = writeFile(dir + "/golden-cut-" + std::to_string(length), b) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string linkBase;
    // --link-base is recognised only as the first two arguments and applies to every file after
    // it.
    if (args.size() >= 2 && args[0] == "--link-base") {
        linkBase = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // --vectors takes exactly one folder, writes the vectors, and prints nothing else.
    if (args.size() == 2 && args[0] == "--vectors") {
        if (!writeVectors(args[1])) {
            std::cerr << "could not write the vectors into " << args[1] << '\n';
            return 1;
        }
        return 0;
    }
    // --catalogue must come before the file paths; the remaining arguments are all files.
    if (!args.empty() && args[0] == "--catalogue") {
        printCatalogue(std::cout);
        args.erase(args.begin());
    }
    for (const std::string &path : args) {
        std::ifstream file(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Reading through the stream buffer sets no stream state, so a file that opened stays
        // good. One that failed to open has failbit without eof and ends the run with 1.
        if (!file.good() && !file.eof()) {
            std::cerr << "could not read " << path << '\n';
            return 1;
        }
        printFile(std::cout, path, bytes);
        // Links are made only when a base was given.
        if (!linkBase.empty())
            printLinks(std::cout, path, bytes, linkBase);
    }
    return 0;
}
