/*
 * Turns a loaded scheme into the view the tool shows, compares and changes, and renders that view
 * as text, as JSON, or as name and value pairs. fromLoaded starts from the start-up scheme and
 * overwrites only the options whose byte named an item. It records every other byte in
 * codeWithoutItem, so each output can show it. Weapon fields always appear in record order, taken
 * from a table that fieldsInRecordOrder builds once from the panel rows.
 */
#include <cli/schemeview.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

using scheme::OptionCatalogue;
using scheme::OptionKind;
using scheme::OptionRow;
using scheme::WeaponCatalogue;

SchemeView SchemeView::fromLoaded(const files::LoadedScheme &loaded)
{
    SchemeView view;
    for (const scheme::OptionResult &result : loaded.options) {
        if (!result.hasValue) {
            // The option keeps its start-up value, and its raw byte is kept so it can be shown and
            // so set can warn about it.
            view.codeWithoutItem[scheme::toIndex(result.id)] = result.byte;
            continue;
        }
        view.scheme.options.set(result.id, result.value);
    }
    view.scheme.weapons = loaded.weapons;
    return view;
}

const std::array<const scheme::WeaponFieldRow *, 4> &fieldsInRecordOrder()
{
    // Built on the first call and then reused. Each panel row goes to the index of its record
    // field, so record order holds whatever order the panel lists the fields in.
    static const std::array<const scheme::WeaponFieldRow *, 4> fields = [] {
        std::array<const scheme::WeaponFieldRow *, 4> f{};
        for (const scheme::WeaponFieldRow &row : WeaponCatalogue::panelFields())
            f[static_cast<std::size_t>(row.field)] = &row;
        return f;
    }();
    return fields;
}

std::string slotName(int slot)
{
    // Slots past the named weapons get a numbered name, e.g. slot 44 gives "Slot 44".
    if (slot < scheme::kWeaponNameCount)
        return WeaponCatalogue::name(slot);
    return "Slot " + std::to_string(slot);
}

namespace {

std::string optionText(const SchemeView &view, const OptionRow &row)
{
    const scheme::OptionValue &value = view.scheme.options.value(row.id);
    if (row.kind == OptionKind::Switch)
        return value.on ? "On" : "Off";
    // A code that names no item is shown next to the start-up text, so the reader sees both what
    // the editor holds and what the file stored.
    const int code = view.codeWithoutItem[scheme::toIndex(row.id)];
    if (code >= 0)
        return value.text + " (code " + std::to_string(code) + " names no item)";
    return value.text;
}

} // namespace

std::vector<NamedValue> namedValues(const SchemeView &view)
{
    std::vector<NamedValue> values;
    for (const OptionRow &row : OptionCatalogue::rows())
        values.push_back({row.caption, optionText(view, row)});
    // Every one of the kWeaponSlotCount slots is listed, including those past the named weapons,
    // so diff compares them too.
    for (int slot = 0; slot < scheme::kWeaponSlotCount; ++slot) {
        for (const scheme::WeaponFieldRow *field : fieldsInRecordOrder())
            values.push_back({slotName(slot) + "." + field->caption,
                              std::to_string(view.scheme.weapons.field(slot, field->field))});
    }
    return values;
}

std::string showText(const SchemeView &view)
{
    std::string out;
    for (const OptionRow &row : OptionCatalogue::rows())
        out += std::string(row.caption) + ": " + optionText(view, row) + "\n";
    for (int slot = 0; slot < scheme::kWeaponSlotCount; ++slot) {
        out += slotName(slot) + ":";
        // The first field follows the slot name after a space and each later one after ", ",
        // giving lines such as "Name: Ammo 3, Power 2, Delay 0, Crate 1".
        const char *separator = " ";
        for (const scheme::WeaponFieldRow *field : fieldsInRecordOrder()) {
            out += separator + std::string(field->caption) + " "
                + std::to_string(view.scheme.weapons.field(slot, field->field));
            separator = ", ";
        }
        out += "\n";
    }
    return out;
}

std::string showJson(const SchemeView &view)
{
    QJsonObject options;
    QJsonObject codesWithoutItem;
    for (const OptionRow &row : OptionCatalogue::rows()) {
        // JSON keys use the option's id name rather than its caption.
        const QString id = QString::fromLatin1(OptionCatalogue::idName(row.id));
        const scheme::OptionValue &value = view.scheme.options.value(row.id);
        // A switch becomes a JSON boolean, and every other option becomes its item text.
        if (row.kind == OptionKind::Switch)
            options.insert(id, value.on);
        else
            options.insert(id, QString::fromStdString(value.text));
        const int code = view.codeWithoutItem[scheme::toIndex(row.id)];
        if (code >= 0)
            codesWithoutItem.insert(id, code);
    }
    auto record = [&](int slot) {
        QJsonObject fields;
        for (const scheme::WeaponFieldRow *field : fieldsInRecordOrder())
            fields.insert(QString::fromLatin1(field->caption), view.scheme.weapons.field(slot, field->field));
        return fields;
    };
    QJsonArray weapons;
    // Only slots below kWeaponNameCount go into the weapons array, each with its slot and name;
    // the last slot is written on its own under "slot44".
    for (int slot = 0; slot < scheme::kWeaponNameCount; ++slot) {
        QJsonObject weapon = record(slot);
        weapon.insert(QStringLiteral("slot"), slot);
        weapon.insert(QStringLiteral("name"), QString::fromLatin1(WeaponCatalogue::name(slot)));
        weapons.append(weapon);
    }
    QJsonObject root;
    root.insert(QStringLiteral("options"), options);
    root.insert(QStringLiteral("weapons"), weapons);
    root.insert(QStringLiteral("slot44"), record(scheme::kWeaponSlotCount - 1));
    // Holds only the options whose byte named no item, keyed by id, each with that byte.
    root.insert(QStringLiteral("codesWithoutItem"), codesWithoutItem);
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

} // namespace cli
