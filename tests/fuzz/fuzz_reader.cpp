// Any bytes at all go into the reader. The whole input is the file; its first
// byte also picks the step at which a second walk is told to stop.

#include "file_model.h"

#include <scheme/catalogue.h>
#include <scheme/codec.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace scheme;
using fuzzmodel::kOptionPlaces;

namespace {

// One handler call recorded during a walk. An option call fills option and leaves slot at -1; a
// weapon call fills slot and weapon and leaves option default, so isOption alone tells which half
// is meaningful.
struct Step {
    bool isOption;
    OptionResult option; // when isOption
    int slot = -1;       // otherwise
    WeaponSettings weapon;
};

// Compares the five fields a handler sees, so checkReadAllAgrees can match readAll's option list
// against the walk entry by entry.
bool sameResult(const OptionResult &a, const OptionResult &b)
{
    return a.id == b.id && a.position == b.position && a.byte == b.byte && a.hasValue == b.hasValue
        && a.value == b.value;
}

// Runs read with handlers that record every call in order and always return true, so reading never
// stops early. The outcome goes back through the reference; the steps are the return value.
std::vector<Step> walk(const ByteView &bytes, ReadOutcome &outcome)
{
    std::vector<Step> steps;
    ReadHandlers handlers;
    handlers.onOption = [&](const OptionResult &r) {
        steps.push_back({true, r, -1, {}});
        return true;
    };
    handlers.onWeapon = [&](int slot, const WeaponSettings &s) {
        steps.push_back({false, {}, slot, s});
        return true;
    };
    outcome = SchemeFileCodec::read(bytes, handlers);
    return steps;
}

// Checks one full walk against fuzzmodel. If size reaches kReadEnd the read must be Complete.
// Otherwise it must be Truncated, and it must report the first position whose byte is absent.
void checkWholeWalk(const std::uint8_t *data, std::size_t size, const std::vector<Step> &steps,
                    const ReadOutcome &outcome)
{
    if (size >= static_cast<std::size_t>(fuzzmodel::kReadEnd)) {
        FUZZ_CHECK(outcome.status == ReadOutcome::Status::Complete);
    } else {
        FUZZ_CHECK(outcome.status == ReadOutcome::Status::Truncated);
        FUZZ_CHECK(outcome.position == fuzzmodel::firstMissingPosition(size));
    }

    // Every option whose byte is there, in position order, then every whole record.
    std::size_t optionsExpected = 0;
    // Positions are 1-based. An option is expected when its byte data[position - 1] exists, so an
    // option at position 14 counts once size is 14.
    for (const auto &place : kOptionPlaces)
        if (static_cast<std::size_t>(place.position) <= size)
            ++optionsExpected;
    // Slot n occupies positions kFirstWeaponPosition + 4n through + 4n + 3. A slot is expected
    // only when its last byte is present, so a partial record produces no call. Slot 0 needs size
    // >= kFirstWeaponPosition + 3.
    std::size_t weaponsExpected = 0;
    while (weaponsExpected < static_cast<std::size_t>(kWeaponSlotCount)
           && static_cast<std::size_t>(fuzzmodel::kFirstWeaponPosition + 4 * (weaponsExpected + 1) - 1) <= size)
        ++weaponsExpected;
    // The reader must report exactly these steps, no more and no fewer.
    FUZZ_CHECK(steps.size() == optionsExpected + weaponsExpected);
    // A Complete read must have reported every option and every slot.
    if (outcome.status == ReadOutcome::Status::Complete)
        FUZZ_CHECK(optionsExpected == static_cast<std::size_t>(kOptionCount)
                   && weaponsExpected == static_cast<std::size_t>(kWeaponSlotCount));

    // Every option call must come before any weapon call, and options must follow kOptionPlaces
    // order, which is position order.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        if (i < optionsExpected) {
            FUZZ_CHECK(step.isOption);
            const auto &place = kOptionPlaces[i];
            const OptionResult &r = step.option;
            FUZZ_CHECK(r.id == place.id);
            FUZZ_CHECK(r.position == place.position);
            FUZZ_CHECK(r.byte == data[place.position - 1]);
            // The model decides whether the byte carries a value. The value is compared only when
            // it does, since a byte with no value leaves r.value unspecified here.
            const fuzzmodel::Decoded d = fuzzmodel::decode(place, r.byte);
            FUZZ_CHECK(r.hasValue == d.hasValue);
            if (d.hasValue)
                FUZZ_CHECK(r.value == d.value);
        } else {
            FUZZ_CHECK(!step.isOption);
            // Weapon calls must name slots 0, 1, 2 and so on in order, with no gaps.
            const int slot = static_cast<int>(i - optionsExpected);
            FUZZ_CHECK(step.slot == slot);
            const std::uint8_t *record = data + fuzzmodel::kFirstWeaponPosition - 1 + 4 * slot;
            FUZZ_CHECK(step.weapon.ammo == record[0]);
            FUZZ_CHECK(step.weapon.power == record[1]);
            FUZZ_CHECK(step.weapon.delay == record[2]);
            FUZZ_CHECK(step.weapon.crate == record[3]);
        }
    }
}

// readAll must give the same status, the same position and the same options in walk order. Its
// weapon table must equal a default WeaponTable with the walked records laid over it, so any slot
// that was not reported must keep its default.
void checkReadAllAgrees(const ByteView &bytes, const std::vector<Step> &steps, const ReadOutcome &outcome)
{
    const DecodedScheme all = SchemeFileCodec::readAll(bytes);
    FUZZ_CHECK(all.outcome.status == outcome.status);
    FUZZ_CHECK(all.outcome.position == outcome.position);
    WeaponTable weapons;
    std::size_t options = 0;
    for (const Step &step : steps) {
        if (step.isOption) {
            FUZZ_CHECK(options < all.options.size());
            FUZZ_CHECK(sameResult(all.options[options], step.option));
            ++options;
        } else {
            weapons.set(step.slot, step.weapon);
        }
    }
    FUZZ_CHECK(options == all.options.size());
    FUZZ_CHECK(all.weapons == weapons);

    // A read with no handlers set must still end exactly as the recording walk did.
    const ReadOutcome silent = SchemeFileCodec::read(bytes, ReadHandlers{});
    FUZZ_CHECK(silent.status == outcome.status);
    FUZZ_CHECK(silent.position == outcome.position);
}

// The handler that says stop is the last one called, whatever the bytes after it.
void checkStop(const ByteView &bytes, std::size_t stopAt, std::size_t stepsAvailable)
{
    // Counts calls. The call whose zero-based index equals stopAt returns false. Any call after
    // that one fails the check, because stopped is already true.
    std::size_t calls = 0;
    bool stopped = false;
    auto next = [&] {
        FUZZ_CHECK(!stopped);
        stopped = calls++ == stopAt;
        return !stopped;
    };
    ReadHandlers handlers;
    handlers.onOption = [&](const OptionResult &) { return next(); };
    handlers.onWeapon = [&](int, const WeaponSettings &) { return next(); };
    const ReadOutcome outcome = SchemeFileCodec::read(bytes, handlers);
    // When stopAt is below the number of steps the full walk produced, reading must end at that
    // call with Stopped. Otherwise every step is delivered and the status must be Complete or
    // Truncated, not Stopped.
    if (stopAt < stepsAvailable) {
        FUZZ_CHECK(stopped && calls == stopAt + 1);
        FUZZ_CHECK(outcome.status == ReadOutcome::Status::Stopped);
    } else {
        FUZZ_CHECK(!stopped && calls == stepsAvailable);
        FUZZ_CHECK(outcome.status != ReadOutcome::Status::Stopped);
    }
}

// What was read can be written back and reads the same, over the very same bytes.
void checkRoundTrip(const ByteView &bytes, const std::vector<Step> &steps)
{
    // Rebuilds a scheme from startup values and the walk. Options without a value keep their
    // startup setting. A list option takes the read text only when the text is one of the row's
    // items, so the write never sees text it would refuse.
    SchemeOptions options = startupOptions();
    WeaponTable weapons = startupWeapons();
    for (const Step &step : steps) {
        if (!step.isOption) {
            weapons.set(step.slot, step.weapon);
            continue;
        }
        const OptionResult &r = step.option;
        const OptionRow &row = OptionCatalogue::row(r.id);
        if (!r.hasValue)
            continue;
        if (row.kind == OptionKind::Switch)
            options.setOn(r.id, r.value.on);
        else if (row.hasItem(r.value.text))
            options.setText(r.id, r.value.text);
    }

    // The write goes over a copy of the very input bytes, so bytes the codec does not own are
    // carried through.
    std::vector<std::uint8_t> image(bytes.data, bytes.data + bytes.size);
    const WriteOutcome written = SchemeFileCodec::write(options, weapons, image);
    FUZZ_CHECK(written.ok);
    const DecodedScheme again = SchemeFileCodec::readAll(image);
    // Whatever the input was, the written image must read back whole.
    FUZZ_CHECK(again.outcome.status == ReadOutcome::Status::Complete);

    SchemeOptions reread = startupOptions();
    for (const OptionResult &r : again.options) {
        FUZZ_CHECK(r.hasValue);
        if (OptionCatalogue::row(r.id).kind == OptionKind::Switch)
            reread.setOn(r.id, r.value.on);
        else
            reread.setText(r.id, r.value.text);
    }
    // Every option read back must equal what was set.
    FUZZ_CHECK(reread == options);

    for (int slot = 0; slot < kWeaponSlotCount; ++slot) {
        WeaponSettings expected = weapons.at(slot);
        // A written ammo of kAmmoHundred reads back as kAmmoHundredByte, so the expected value is
        // adjusted before comparing.
        if (expected.ammo == fuzzmodel::kAmmoHundred)
            expected.ammo = fuzzmodel::kAmmoHundredByte;
        FUZZ_CHECK(again.weapons.at(slot) == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ByteView bytes(data, size);
    ReadOutcome outcome;
    const std::vector<Step> steps = walk(bytes, outcome);
    checkWholeWalk(data, size, steps, outcome);
    checkReadAllAgrees(bytes, steps, outcome);
    // Stop-point selection needs data[0], so an empty input skips the stop check.
    if (size > 0) {
        // One value past the last step means "never stop".
        const std::size_t choices = kOptionCount + kWeaponSlotCount + 1;
        // A truncated input yields fewer steps than the full count, so high choices then take the
        // never-stop branch of checkStop.
        checkStop(bytes, data[0] % choices, steps.size());
    }
    checkRoundTrip(bytes, steps);
    return 0;
}
