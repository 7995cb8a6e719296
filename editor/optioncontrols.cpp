#include <editor/optioncontrols.h>

namespace {

using A = ControlArray;
using O = scheme::OptionId;

// In the catalogue's order, which is the order of the option ids.
const std::array<OptionControl, scheme::kOptionCount> kControls = {{
    {O::StartingEnergy, 1, A::GameOptionValue, 0, 0},
    {O::TimeBetweenTurns, 1, A::GameOptionValue, 1, 1},
    {O::RetreatTime, 1, A::GameOptionValue, 2, 2},
    {O::RopeRetreatTime, 1, A::GameOptionValue, 3, 3},
    {O::TurnTime, 1, A::GameOptionValue, 4, 4},
    {O::RoundTime, 1, A::GameOptionValue, 5, 5},
    {O::NumberOfRounds, 1, A::GameOptionValue, 6, 6},
    {O::WeaponCrateProbability, 1, A::GameOptionValue, 7, 7},
    {O::HealthCrateProbability, 1, A::GameOptionValue, 8, 8},
    {O::UtilityCrateProbability, 1, A::GameOptionValue, 9, 9},
    {O::HealthCrateValue, 1, A::GameOptionValue, 10, 10},
    {O::SelectWorm, 2, A::GameOption2Check, 0, 1},
    {O::WormPlacementAtStart, 2, A::GameOption2Check, 1, 2},
    {O::ArtilleryMode, 2, A::GameOption2Check, 2, 3},
    {O::DonorCards, 2, A::GameOption2Check, 3, 4},
    {O::FallDamage, 2, A::GameOption2Check, 4, 5},
    {O::DudMines, 2, A::GameOption2Check, 5, 6},
    {O::AutoReplays, 2, A::GameOption2Check, 6, 7},
    {O::RoundTimeDisplay, 2, A::GameOption2Check, 7, 8},
    {O::PlayerWeapons, 2, A::GameOption2Check, 8, 13},
    {O::SuperWeapons, 2, A::GameOption2Check, 9, 14},
    {O::IndTerrain, 2, A::GameOption2Check, 10, 15},
    {O::WaterRiseRate, 2, A::GameOption2Value, 0, 9},
    {O::Stockpiling, 2, A::GameOption2Value, 1, 10},
    {O::RoundEndEvent, 2, A::GameOption2Value, 2, 11},
    {O::MinesBarrels, 2, A::GameOption2Value, 3, 12},
    {O::MineDelay, 2, A::GameOption2Value, 4, 0},
}};

const char *arrayOf(ControlArray array)
{
    switch (array) {
    case ControlArray::GameOptionValue: return "gameOptionValue";
    case ControlArray::GameOption2Value: return "gameOption2Value";
    case ControlArray::GameOption2Check: return "gameOption2Check";
    }
    return "";
}

} // namespace

QString arrayName(const char *array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

const std::array<OptionControl, scheme::kOptionCount> &optionControls()
{
    return kControls;
}

const OptionControl &optionControl(scheme::OptionId id)
{
    return kControls[scheme::toIndex(id)];
}

QString OptionControl::controlName() const
{
    return arrayName(arrayOf(array), controlIndex);
}

QString OptionControl::captionName() const
{
    return arrayName(page == 1 ? "gameOption" : "gameOption2", captionIndex);
}
