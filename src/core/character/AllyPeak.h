#pragma once

#include <span>

#include "core/character/CharacterRecord.h"
#include "core/unit/UnitRules.h"

namespace orvane::core {

// The inputs of an ally's peak estimate, from what the ally page shows: its values, its growth
// record, and the records of its class and of the class it aims at (empty where there is none:
// no class, or an ally that aims at its current class).
PeakInputs allyPeakInputs(int ally, const CharacterValues& values, const GrowthValues& growth,
                          std::span<const std::uint8_t> currentClass,
                          std::span<const std::uint8_t> peakClass);

}  // namespace orvane::core
