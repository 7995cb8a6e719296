#pragma once

#include <scheme/catalogue.h>
#include <scheme/codec.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Schemes shared by the tests and the saver helper, so both sides agree on the
// exact bytes without passing them around.
namespace testfiles {

using Bytes = std::vector<std::uint8_t>;

// Every option and weapon field on a legal value that depends on salt, so two
// salts give two schemes that differ almost everywhere.
inline scheme::Scheme variedScheme(int salt)
{
    scheme::Scheme s = scheme::startupScheme();
    int i = 0;
    for (const scheme::OptionRow &row : scheme::OptionCatalogue::rows()) {
        if (row.kind == scheme::OptionKind::Switch) {
            s.options.setOn(row.id, (i + salt) % 2 == 1);
        } else {
            const std::vector<std::string> items = row.items();
            s.options.setText(row.id, items[static_cast<size_t>(i * 7 + salt) % items.size()]);
        }
        ++i;
    }
    for (int slot = 0; slot < scheme::kWeaponSlotCount; ++slot) {
        scheme::WeaponSettings w;
        for (const scheme::WeaponFieldRow &f : scheme::WeaponCatalogue::panelFields()) {
            const int span = f.last - f.first + 1;
            w.setField(f.field, static_cast<std::int16_t>(f.first + (slot * 3 + salt + f.panelIndex) % span));
        }
        s.weapons.set(slot, w);
    }
    return s;
}

// The scheme laid over an existing file's bytes, as a save does it.
inline Bytes laidOver(const scheme::Scheme &s, Bytes image)
{
    const scheme::WriteOutcome out = scheme::SchemeFileCodec::write(s.options, s.weapons, image);
    if (!out.ok)
        throw std::runtime_error(out.option ? scheme::OptionCatalogue::idName(*out.option)
                                            : "slot " + std::to_string(out.slot));
    return image;
}

// 300 bytes that no scheme write produces on its own, so that the bytes a save
// must keep (13, 222..224, 230..300) show whether it kept them.
inline Bytes oldFilePattern()
{
    Bytes b(300);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(0xA0 + i % 37);
    return b;
}

constexpr int kSaltA = 3;
constexpr int kSaltB = 8;

} // namespace testfiles
