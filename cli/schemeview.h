#pragma once

#include <files/schemefile.h>

#include <scheme/catalogue.h>
#include <scheme/model.h>

#include <array>
#include <string>
#include <vector>

namespace cli {

// A scheme as a freshly started editor holds it after loading a file: the
// start-up values, then every option result that names an item, then the
// 45 records. A code byte that names no item leaves the start-up value in
// place; its byte is kept here so that it can be shown.
struct SchemeView {
    scheme::Scheme scheme = scheme::startupScheme();
    std::array<int, scheme::kOptionCount> codeWithoutItem; // the byte, or -1

    SchemeView() { codeWithoutItem.fill(-1); }
    static SchemeView fromLoaded(const files::LoadedScheme &loaded);
};

// One value by the name `set` takes: an option's caption, or "Weapon.Field".
struct NamedValue {
    std::string name;
    std::string value;
};

// Every option in catalogue order, then every field of slots 0 to 44 in
// record order; slot 44 is called "Slot 44".
std::vector<NamedValue> namedValues(const SchemeView &view);

std::string showText(const SchemeView &view);
std::string showJson(const SchemeView &view);

// The fields in record order (Ammo, Power, Delay, Crate), with their panel rows.
const std::array<const scheme::WeaponFieldRow *, 4> &fieldsInRecordOrder();
std::string slotName(int slot);

} // namespace cli
