/*
 * Applies one NAME=VALUE argument to a scheme by matching names and values, ignoring case, against
 * the option and weapon catalogues. assign splits the argument at the first '=' and tries the
 * whole name as an option id or caption. If none matches, it splits the name at the last dot into
 * weapon and field. assignOption or assignWeapon then writes the value, or returns a sentence that
 * lists what the name accepts. A value is taken only when it equals an item the catalogue offers,
 * and it is stored in the catalogue's own spelling.
 */
#include <cli/assignment.h>

#include <cli/schemeview.h>

#include <scheme/catalogue.h>

#include <algorithm>

namespace cli {
namespace {

using scheme::OptionCatalogue;
using scheme::OptionKind;
using scheme::OptionRow;
using scheme::WeaponCatalogue;
using scheme::WeaponFieldRow;

// Only ASCII A to Z are folded to lower case, so "turntime" matches "TurnTime"; every other byte,
// including non-ASCII letters, must match exactly.
bool sameLetters(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// How a list reads in a message: a run of numbers as a range, anything else item by item.
std::string offered(const OptionRow &row)
{
    // A switch offers only On and Off, so the message spells those out rather than asking the row
    // for a range.
    if (row.kind == OptionKind::Switch)
        return "On, Off";
    return row.rangeText();
}

std::string offered(const WeaponFieldRow &row)
{
    // For a row with first 0, last 5 and no extra item, this gives "0 to 5".
    std::string out = std::to_string(row.first) + " to " + std::to_string(row.last);
    if (row.extraItem)
        out += ", " + std::string(row.extraItem);
    return out;
}

const OptionRow *findOption(const std::string &name)
{
    for (const OptionRow &row : OptionCatalogue::rows()) {
        // Either the option's id name or its caption matches, and the first row in catalogue order
        // wins.
        if (sameLetters(name, OptionCatalogue::idName(row.id)) || sameLetters(name, row.caption))
            return &row;
    }
    return nullptr;
}

std::string assignOption(scheme::Scheme &scheme, const OptionRow &row, const std::string &value)
{
    if (row.kind == OptionKind::Switch) {
        if (sameLetters(value, "On") || sameLetters(value, "Off")) {
            // The stored flag depends on which word matched, so "off" and "OFF" both clear it.
            scheme.options.setOn(row.id, sameLetters(value, "On"));
            return {};
        }
    } else {
        for (const std::string &item : row.items()) {
            if (sameLetters(value, item)) {
                // The item is stored as the catalogue spells it, not as it was typed.
                scheme.options.setText(row.id, item);
                return {};
            }
        }
    }
    return quoted(row.caption) + " cannot be " + quoted(value) + ": it takes " + offered(row) + ".";
}

std::string assignWeapon(scheme::Scheme &scheme, int slot, const WeaponFieldRow &field,
                         const std::string &value)
{
    const std::vector<std::string> items = field.items();
    for (const std::string &item : items) {
        if (!sameLetters(value, item))
            continue;
        // "Inf" is the Ammo list's second name for 10, as in the weapon panel.
        const bool infinite = field.extraItem && sameLetters(item, field.extraItem);
        // Any other matched item is a number from the list, parsed back into the 16-bit field
        // value; the extra item stores kInfiniteAmmo instead.
        scheme.weapons.setField(slot, field.field,
                                infinite ? WeaponCatalogue::kInfiniteAmmo
                                         : static_cast<std::int16_t>(*scheme::parseDecimal(item)));
        return {};
    }
    return quoted(slotName(slot) + "." + field.caption) + " cannot be " + quoted(value) + ": it takes "
        + offered(field) + ".";
}

} // namespace

std::string assign(scheme::Scheme &scheme, const std::string &argument)
{
    // Only the first '=' splits the argument, so the value may itself contain '='.
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos)
        return quoted(argument) + " is not NAME=VALUE.";
    const std::string name = argument.substr(0, equals);
    const std::string value = argument.substr(equals + 1);

    // Option captions hold dots too ("Ind. Terrain"): options are tried first.
    if (const OptionRow *row = findOption(name))
        return assignOption(scheme, *row, value);

    // The split is at the last dot, so a weapon name that contains a dot stays whole and the field
    // is only the part after it.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        const std::string weapon = name.substr(0, dot);
        const std::string fieldName = name.substr(dot + 1);
        const auto &names = WeaponCatalogue::names();
        const auto found = std::find_if(names.begin(), names.end(),
                                        [&](const char *n) { return sameLetters(weapon, n); });
        if (found == names.end())
            return "There is no weapon called " + quoted(weapon) + ".";
        // Fields are matched by their panel caption, and the slot is the weapon's index in
        // names().
        for (const WeaponFieldRow &field : WeaponCatalogue::panelFields()) {
            if (sameLetters(fieldName, field.caption))
                return assignWeapon(scheme, static_cast<int>(found - names.begin()), field, value);
        }
        // The fields are listed in record order, not in the panel order searched above.
        std::vector<std::string> captions;
        for (const scheme::WeaponFieldRow *field : fieldsInRecordOrder())
            captions.push_back(field->caption);
        return quoted(weapon) + " has no field " + quoted(fieldName) + "; it has " + joined(captions) + ".";
    }
    // Reached only when no option matched and the name holds no dot.
    return "There is no option called " + quoted(name)
        + "; name an option by its id or caption, or a weapon field as Weapon.Field.";
}

} // namespace cli
