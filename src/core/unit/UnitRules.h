#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/unit/Stats.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core {

// The rules both unit pages compute from values they hold: abilities, the peak estimate, what a
// unit may equip and which slots are equipped. They keep no state.

// The stats of a class: its class stat word (bytes 0–3 of the class record).
StatArray classStatsOf(std::span<const std::uint8_t> classRecord);

// Class stat + personal modifier; strength, agility, defence and magic below 0 count as 0.
StatArray abilities(const StatArray& classStats, const StatArray& personal);

struct PeakRange {
    int low = 0, high = 0;
    bool operator==(const PeakRange&) const = default;
};
struct PeakInputs {
    int ally = 0;  // ally character number
    int level = 0;
    StatArray abilities{};
    StatArray currentClass{};
    std::optional<StatArray> peakClass;  // none when the ally's peak class is 0
    StatArray growthRates{};
    StatArray spreads{};
    bool levelRule = false;
};
// How far a stat may grow above its class's value, and HP above the class's HP: the class's
// limit, which the class page shows beside each stat.
inline constexpr int kStatHeadroom = 15, kHitPointsHeadroom = 50;
// What each stat is expected to reach by level 30, capped at the class's limit (stat + 15,
// HP + 50) of the class aimed at.
std::array<PeakRange, kStatCount> peakRanges(const PeakInputs& in);
// The same rule with another level in the place of 30.
std::array<PeakRange, kStatCount> peakRangesAt(const PeakInputs& in, int target);
// The class's limit of each stat (of the class aimed at).
StatArray peakCaps(const PeakInputs& in);

// The estimate level by level: one row for each level from the unit's (at most 30) to 30, the
// rule applied as if that level were the one aimed at; the last row is peakRanges exactly.
struct ProjectionRow {
    int level = 0;
    std::array<PeakRange, kStatCount> range{};
    StatArray cap{};
};
std::vector<ProjectionRow> projection(const PeakInputs& in);
// "%2d-%2d": " 7-12".
std::string peakText(const PeakRange& range);
// "%2d": the ability as its box shows it.
std::string abilityText(int ability);

// Item types 0–23 a unit may equip.
using EquippableSet = std::bitset<24>;
inline constexpr int kEquippableTypes = 24;
// The unit's own share of the three skills that widen the set.
struct GrantSkills {
    bool lance = false;       // skill 59 "ランス": type 5
    bool greatSword = false;  // skill 60 "大剑": type 2
    bool fork = false;        // skill 72 "フォーク": type 6
};
GrantSkills grantSkillsOf(const SkillFlags::Field& skills);
// From the class record (at least 28 bytes). A unit without a class (class byte 0 or above 244)
// has no record to read: the caller passes an empty span and nothing is equippable, whatever
// the unit's own skills.
EquippableSet equippableSet(std::span<const std::uint8_t> classRecord, GrantSkills unit);

enum class EquipCategory { Weapon, ShieldOrAccessory, Arrows, Other };
EquipCategory equipCategory(int itemType);

// A slot as the equip rules see it: empty, or holding an item of a type, and ticked or not.
struct SlotState {
    bool ticked = false;
    std::optional<int> itemType;  // none for an empty slot
};
// Ticking slot `ticked` unticks every other slot holding an item of the same category.
void untickSameCategory(std::span<SlotState> slots, std::size_t ticked);
// The four equipped-slot fields from the ticked slots; a later slot wins over an earlier one.
EquippedSlots equippedSlots(std::span<const SlotState> slots);

}  // namespace orvane::core
