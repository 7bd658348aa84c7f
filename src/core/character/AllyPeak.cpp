/*
 * Gathers the level, abilities, class stats, growth rates and per-ally rules that a peak estimate
 * takes, without reading any image itself. The ally number indexes the table unchecked, so callers
 * must keep it in range.
 */
#include "core/character/AllyPeak.h"

#include "core/character/CharacterTable.h"

namespace orvane::core {

PeakInputs allyPeakInputs(int ally, const CharacterValues& v, const GrowthValues& growth,
                          std::span<const std::uint8_t> currentClass,
                          std::span<const std::uint8_t> peakClass) {
    const AllyRow& row = chartable::kRows[static_cast<std::size_t>(ally)];
    // No current class counts as all-zero class stats, not as an error.
    const StatArray classStats = currentClass.empty() ? StatArray{} : classStatsOf(currentClass);
    PeakInputs in;
    in.ally = ally;
    in.level = v.level;
    in.abilities =
        abilities(classStats, {v.personalHitPoints, v.strength, v.agility, v.defence, v.magic});
    in.currentClass = classStats;
    // Set only for an ally that aims at another class; a missing record then gives zeros.
    if (row.peakClass != 0)
        in.peakClass = peakClass.empty() ? StatArray{} : classStatsOf(peakClass);
    in.growthRates = growth.rates;
    in.spreads = row.spreads;
    in.levelRule = row.levelRule;
    return in;
}

}  // namespace orvane::core
