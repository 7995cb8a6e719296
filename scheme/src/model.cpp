/*
 * Keeps the model's small rules. set stores only the part of a value that matters for the option's
 * kind, WeaponSettings reads and writes a field chosen by enum, and WeaponTable checks every slot
 * index before touching its array.
 */
#include "scheme/model.h"

#include "scheme/catalogue.h"

#include <stdexcept>

namespace scheme {

void SchemeOptions::set(OptionId id, const OptionValue &value)
{
    // A switch keeps only on, and every other kind keeps only text, so the unused half of value is
    // dropped.
    if (OptionCatalogue::row(id).kind == OptionKind::Switch)
        setOn(id, value.on);
    else
        setText(id, value.text);
}

std::int16_t WeaponSettings::field(WeaponField f) const
{
    switch (f) {
    case WeaponField::Ammo: return ammo;
    case WeaponField::Power: return power;
    case WeaponField::Delay: return delay;
    case WeaponField::Crate: return crate;
    }
    // Reached only for a WeaponField value outside the four named ones.
    throw std::invalid_argument("unknown weapon field");
}

void WeaponSettings::setField(WeaponField f, std::int16_t v)
{
    switch (f) {
    case WeaponField::Ammo: ammo = v; return;
    case WeaponField::Power: power = v; return;
    case WeaponField::Delay: delay = v; return;
    case WeaponField::Crate: crate = v; return;
    }
    throw std::invalid_argument("unknown weapon field");
}

void WeaponTable::checkSlot(int slot)
{
    // Every WeaponTable accessor calls this first, so a bad slot throws std::out_of_range instead
    // of indexing past the array.
    if (slot < 0 || slot >= kWeaponSlotCount)
        throw std::out_of_range("weapon slot " + std::to_string(slot) + " is outside 0 to 44");
}

const WeaponSettings &WeaponTable::at(int slot) const
{
    checkSlot(slot);
    return m_slots[static_cast<size_t>(slot)];
}

void WeaponTable::set(int slot, const WeaponSettings &settings)
{
    checkSlot(slot);
    m_slots[static_cast<size_t>(slot)] = settings;
}

void WeaponTable::setField(int slot, WeaponField f, std::int16_t v)
{
    checkSlot(slot);
    m_slots[static_cast<size_t>(slot)].setField(f, v);
}

} // namespace scheme
