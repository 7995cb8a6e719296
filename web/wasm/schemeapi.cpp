/*
 * Exposes the scheme library to a web page as C functions that answer in JSON text. Each exported
 * call passes its inputs to the library (loadScheme, SchemeFileCodec::write, makeLink, readLink)
 * and builds the answer with the small Json writer. It stores the answer in g_answer, so a
 * returned pointer lasts until another answer replaces it. vallorn_encode fills g_encoded, which
 * vallorn_encoded then hands out, and a failed encode leaves it empty. The catalogue text is built
 * on the first call and kept for the program's life.
 */
#include "schemeapi.h"

#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/link.h>
#include <scheme/load.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
// Under Emscripten this keeps each exported function in the module even though nothing in C++
// calls it.
#define VALLORN_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define VALLORN_EXPORT
#endif

using namespace scheme;

namespace {

// Only what the answers above need: objects and arrays written in order.
class Json {
public:
    // Appends the text unchanged, so the caller must pass valid JSON such as a number or null.
    Json &raw(const std::string &text)
    {
        comma();
        m_text += text;
        return *this;
    }
    // Leaves m_fresh set so that the value written next gets no comma after the colon.
    Json &key(const char *name)
    {
        comma();
        string(name);
        m_text += ':';
        m_fresh = true;
        return *this;
    }
    Json &value(const std::string &text)
    {
        comma();
        string(text);
        return *this;
    }
    // A null pointer becomes JSON null, which is how an absent option id or value is written.
    Json &value(const char *text) { return text ? value(std::string(text)) : raw("null"); }
    Json &value(long long n) { return raw(std::to_string(n)); }
    Json &value(int n) { return value(static_cast<long long>(n)); }
    Json &value(bool b) { return raw(b ? "true" : "false"); }
    Json &open(char bracket)
    {
        comma();
        m_text += bracket;
        m_fresh = true;
        return *this;
    }
    // A closing bracket never takes a comma before it; clearing m_fresh puts a comma before the
    // next sibling.
    Json &close(char bracket)
    {
        m_text += bracket;
        m_fresh = false;
        return *this;
    }
    const std::string &text() const { return m_text; }

private:
    // Writes a separator unless the writer has just opened a bracket or written a key: open('['),
    // value(1), value(2) gives "[1,2".
    void comma()
    {
        if (!m_fresh)
            m_text += ',';
        m_fresh = false;
    }
    void string(const std::string &text)
    {
        m_text += '"';
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                m_text += '\\';
                m_text += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                m_text += escaped;
            } else {
                m_text += c;
            }
        }
        m_text += '"';
    }

    std::string m_text;
    // True at the start, so the first thing written gets no comma.
    bool m_fresh = true;
};

// What the last call handed back.
std::string g_answer;
// The bytes of the last successful encode; vallorn_encoded points into this vector.
std::vector<std::uint8_t> g_encoded;

// Copies the text into g_answer so that the pointer handed to the page stays valid after json is
// destroyed.
const char *answer(const Json &json)
{
    g_answer = json.text();
    return g_answer.c_str();
}

const char *kindWord(OptionKind kind)
{
    switch (kind) {
    case OptionKind::NumberList: return "number";
    case OptionKind::CodeList: return "code";
    case OptionKind::Switch: return "switch";
    }
    // Reached only for a kind value outside the three enumerators.
    return "";
}

void items(Json &json, const std::vector<std::string> &items)
{
    json.key("items").open('[');
    for (const std::string &item : items)
        json.value(item);
    json.close(']');
}

std::string catalogueJson()
{
    Json json;
    json.open('{').key("options").open('[');
    for (const OptionRow &row : OptionCatalogue::rows()) {
        json.open('{').key("id").value(OptionCatalogue::idName(row.id));
        json.key("caption").value(row.caption).key("kind").value(kindWord(row.kind));
        const OptionValue startup = row.startupValue();
        // A switch's start-up value is a bool, while a list's start-up value is its item text.
        if (row.kind == OptionKind::Switch) {
            json.key("startup").value(startup.on);
        } else {
            if (row.kind == OptionKind::NumberList)
                json.key("first").value(row.first).key("last").value(row.last);
            items(json, row.items());
            json.key("startup").value(startup.text);
        }
        json.close('}');
    }
    json.close(']');
    json.key("weaponSlots").value(kWeaponSlotCount);
    json.key("weaponNames").open('[');
    for (const char *name : WeaponCatalogue::names())
        json.value(name);
    json.close(']');
    json.key("fields").open('[');
    for (const WeaponFieldRow &field : WeaponCatalogue::panelFields()) {
        json.open('{').key("caption").value(field.caption);
        json.key("record").value(static_cast<int>(field.field));
        json.key("first").value(field.first).key("last").value(field.last);
        items(json, field.items());
        json.key("startup").value(static_cast<int>(field.startupValue));
        json.key("extraItem");
        if (field.extraItem) {
            // The one extra item is "Inf", which stands for a number.
            json.open('{').key("text").value(field.extraItem);
            json.key("value").value(static_cast<int>(WeaponCatalogue::kInfiniteAmmo)).close('}');
        } else {
            json.raw("null");
        }
        json.close('}');
    }
    json.close(']').close('}');
    return json.text();
}

void weaponRecords(Json &json, const WeaponTable &weapons)
{
    json.key("weapons").open('[');
    // One four-value array per slot, in the order ammo, power, delay, crate.
    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        const WeaponSettings &s = weapons.at(slot);
        json.open('[').value(s.ammo).value(s.power).value(s.delay).value(s.crate).close(']');
    }
    json.close(']');
}

const char *problemWord(LoadProblem problem)
{
    switch (problem) {
    case LoadProblem::TooShort: return "TooShort";
    case LoadProblem::BadValue: return "BadValue";
    case LoadProblem::None: break;
    }
    return "";
}

const OptionRow *findOption(const std::string &id)
{
    for (const OptionRow &row : OptionCatalogue::rows())
        if (id == OptionCatalogue::idName(row.id))
            return &row;
    return nullptr;
}

// Reads the "id=value" lines into options; the sentence for what is wrong, or empty.
std::string readOptions(const char *lines, SchemeOptions &options)
{
    // A null pointer is read as no lines, so no option changes.
    const std::string text = lines ? lines : "";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Skips the newline. On the last line end equals the size, so start passes the size and
        // the loop stops.
        start = end + 1;
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        // A line with no '=' or with an unknown id yields a sentence that quotes the line. For
        // example, "TurnTime" alone is rejected.
        const OptionRow *row = equals == std::string::npos ? nullptr : findOption(line.substr(0, equals));
        if (!row)
            return "\"" + line + "\" does not name an option as id=value.";
        // Everything after the first '=' is the value, so the value itself may contain '='. A list
        // value goes to setText without being checked here.
        const std::string value = line.substr(equals + 1);
        if (row->kind != OptionKind::Switch)
            options.setText(row->id, value);
        else if (value == "true" || value == "false")
            options.setOn(row->id, value == "true");
        else
            return "The switch " + line.substr(0, equals) + " takes true or false, not \"" + value + "\".";
    }
    return {};
}

} // namespace

extern "C" {

VALLORN_EXPORT const char *vallorn_catalogue(void)
{
    // Built on the first call only; later calls return the same text.
    static const std::string catalogue = catalogueJson();
    return catalogue.c_str();
}

VALLORN_EXPORT const char *vallorn_decode(const uint8_t *bytes, size_t size)
{
    const SchemeLoad load = loadScheme(ByteView(bytes, size));
    Json json;
    json.open('{').key("ok").value(load.loaded());
    // A failed load reports only where and why it failed, with no options or weapons.
    if (!load.loaded()) {
        json.key("problem").value(problemWord(load.problem)).key("position").value(load.position);
        // Written as null when the failure names no option.
        json.key("option").value(load.option ? OptionCatalogue::idName(*load.option) : nullptr);
        json.key("reason").value(load.reason);
        return answer(json.close('}'));
    }
    json.key("options").open('[');
    for (const OptionResult &r : load.decoded.options) {
        json.open('{').key("id").value(OptionCatalogue::idName(r.id));
        json.key("position").value(r.position).key("byte").value(static_cast<int>(r.byte));
        if (OptionCatalogue::row(r.id).kind == OptionKind::Switch)
            json.key("on").value(r.value.on);
        else
            json.key("value").value(r.hasValue ? r.value.text.c_str() : nullptr);
        json.close('}');
    }
    json.close(']');
    weaponRecords(json, load.decoded.weapons);
    return answer(json.close('}'));
}

VALLORN_EXPORT const char *vallorn_encode(const char *options, const int16_t *weapons, const uint8_t *old,
                                          size_t oldSize)
{
    // The old bytes are copied first because the write lays the scheme over them, keeping every
    // byte it does not write.
    g_encoded.assign(old, old + oldSize);
    // Starting from the start-up scheme is what lets options not named in the lines keep their
    // start-up values.
    Scheme scheme = startupScheme();
    Json json;
    json.open('{');
    const std::string wrong = readOptions(options, scheme.options);
    if (!wrong.empty()) {
        // Emptied so that vallorn_encoded never offers the old bytes as if they were a result.
        g_encoded.clear();
        json.key("ok").value(false).key("problem").value("BadInput");
        json.key("option").raw("null").key("slot").value(-1).key("reason").value(wrong);
        return answer(json.close('}'));
    }
    // weapons must hold four values per slot, and slot s reads weapons[4*s] to weapons[4*s+3]. For
    // example, slot 2 reads indices 8 to 11.
    for (int slot = 0; slot < kWeaponSlotCount; ++slot)
        scheme.weapons.set(slot, {weapons[4 * slot], weapons[4 * slot + 1], weapons[4 * slot + 2],
                                  weapons[4 * slot + 3]});
    const WriteOutcome written = SchemeFileCodec::write(scheme.options, scheme.weapons, g_encoded);
    if (!written.ok) {
        g_encoded.clear();
        json.key("ok").value(false).key("problem").value("Unencodable");
        json.key("option").value(written.option ? OptionCatalogue::idName(*written.option) : nullptr);
        json.key("slot").value(written.slot).key("reason").value(unencodableReason(written, scheme.options));
        return answer(json.close('}'));
    }
    // The page reads exactly this many bytes from vallorn_encoded().
    json.key("ok").value(true).key("size").value(static_cast<long long>(g_encoded.size()));
    return answer(json.close('}'));
}

VALLORN_EXPORT const uint8_t *vallorn_encoded(void)
{
    // Valid until the next vallorn_encode. After a failure the vector is empty, so this may be
    // null.
    return g_encoded.data();
}

VALLORN_EXPORT const char *vallorn_link_make(const char *base, const char *name, const uint8_t *bytes, size_t size)
{
    // A null base or name is passed on as an empty string.
    const MadeLink made = makeLink(base ? base : "", name ? name : "", ByteView(bytes, size));
    Json json;
    json.open('{').key("ok").value(made.made());
    if (made.made())
        json.key("link").value(made.link);
    else
        json.key("problem").value(linkProblemName(made.problem)).key("reason").value(made.reason);
    return answer(json.close('}'));
}

VALLORN_EXPORT const char *vallorn_link_read(const char *text)
{
    const ReadLink read = readLink(text ? text : "");
    Json json;
    json.open('{').key("ok").value(read.read());
    if (!read.read()) {
        json.key("problem").value(linkProblemName(read.problem)).key("reason").value(read.reason);
        return answer(json.close('}'));
    }
    json.key("name").value(read.name).key("bytes").open('[');
    // Each byte is written as a number from 0 to 255.
    for (const std::uint8_t b : read.bytes)
        json.value(static_cast<int>(b));
    json.close(']');
    return answer(json.close('}'));
}

} // extern "C"
