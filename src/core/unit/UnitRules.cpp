/*
 * Computes what a unit's values amount to: its stats, their estimated growth, the item types it
 * may equip and the slots that end up equipped. Results of classStatsOf and abilities are the kind
 * of input PeakInputs holds, and peakRanges and projection both go through peakRangesAt, so they
 * cannot disagree. For equipping, equippableSet joins the class record with the unit's own skills
 * from grantSkillsOf. untickSameCategory thins out the ticks that equippedSlots turns into slot
 * numbers.
 */
#include "core/unit/UnitRules.h"

#include <algorithm>
#include <cstdio>

#include "core/class/ClassRecord.h"
#include "core/item/ItemRecord.h"

namespace orvane::core {

namespace {
constexpr int kLanceSkill = 59, kGreatSwordSkill = 60, kForkSkill = 72;
constexpr int kLanceType = 5, kGreatSwordType = 2, kForkType = 6;
constexpr int kBowType = classfield::kBowType, kCrossbowType = classfield::kCrossbowType,
              kBallistaType = 10;
constexpr int kArrowType = 21, kBallistaArrowType = 22, kAccessoryType = itemeffect::kAccessoryType;
constexpr int kPeakLevel = 30;

// Skill bits are numbered from the start of the skill field, so the field's byte offset times 8
// turns them into bits of the whole record.
bool classHasSkill(std::span<const std::uint8_t> record, int skill) {
    const int bit = classfield::kSkillByte * 8 + SkillFlags::bitOfSkill(skill);
    return BitField{bit, 1}.read(record) != 0;
}
}  // namespace

StatArray classStatsOf(std::span<const std::uint8_t> record) {
    using namespace classfield;
    auto get = [&](const BitField& f) { return static_cast<int>(f.read(record)); };
    return {get(kHitPoints), get(kStrength), get(kAgility), get(kDefence), get(kMagic)};
}

StatArray abilities(const StatArray& classStats, const StatArray& personal) {
    StatArray out{};
    for (std::size_t s = 0; s < out.size(); ++s) {
        out[s] = classStats[s] + personal[s];
        // Hit points alone may stay negative; a strength of 3 with a modifier of −5 becomes 0.
        if (s != static_cast<std::size_t>(kHitPointsStat)) out[s] = std::max(out[s], 0);
    }
    return out;
}

std::array<PeakRange, kStatCount> peakRangesAt(const PeakInputs& in, int target) {
    std::array<PeakRange, kStatCount> out{};
    const StatArray cap = peakCaps(in);
    for (std::size_t s = 0; s < out.size(); ++s) {
        // The abilities already contain the current class's stats, so a change of class adds only
        // the difference: class strength 8 to 12 lifts an ability of 10 to 14.
        const int difference = in.peakClass ? (*in.peakClass)[s] - in.currentClass[s] : 0;
        const int base = in.abilities[s] + difference;
        PeakRange& r = out[s];
        // The level rule ignores growth rates: the stat gains between nothing and one point per
        // level, so base 5 at level 10 gives 5 to 25 at target 30, before the cap.
        if (in.levelRule) {
            r.low = std::min(base, cap[s]);
            r.high = std::min(base + target - in.level, cap[s]);
            continue;
        }
        // Integer division truncates towards zero, also for levels above the target.
        const int gain = (target - in.level) * in.growthRates[s] / 100;
        // The cap comes before the floor: a base above the cap shows base, then cap.
        r.low = std::max(std::min(base + gain - in.spreads[s], cap[s]), base);
        r.high = std::min(base + gain + in.spreads[s], cap[s]);
    }
    return out;
}

StatArray peakCaps(const PeakInputs& in) {
    StatArray cap{};
    for (std::size_t s = 0; s < cap.size(); ++s) {
        const int headroom =
            s == static_cast<std::size_t>(kHitPointsStat) ? kHitPointsHeadroom : kStatHeadroom;
        cap[s] = (in.peakClass ? (*in.peakClass)[s] : in.currentClass[s]) + headroom;
    }
    return cap;
}

std::array<PeakRange, kStatCount> peakRanges(const PeakInputs& in) {
    return peakRangesAt(in, kPeakLevel);
}

std::vector<ProjectionRow> projection(const PeakInputs& in) {
    std::vector<ProjectionRow> rows;
    const StatArray cap = peakCaps(in);
    // A unit above level 30 starts at 30 too, so there is at least one row.
    for (int level = std::min(in.level, kPeakLevel); level <= kPeakLevel; ++level)
        rows.push_back({level, peakRangesAt(in, level), cap});
    return rows;
}

std::string peakText(const PeakRange& range) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d-%2d", range.low, range.high);
    return text;
}

std::string abilityText(int ability) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", ability);
    return text;
}

GrantSkills grantSkillsOf(const SkillFlags::Field& skills) {
    auto has = [&](int skill) { return SkillFlags::test(skills, SkillFlags::bitOfSkill(skill)); };
    return {has(kLanceSkill), has(kGreatSwordSkill), has(kForkSkill)};
}

EquippableSet equippableSet(std::span<const std::uint8_t> record, GrantSkills unit) {
    EquippableSet set;
    // No class record, no permissions: the unit's own skills widen nothing on their own.
    if (record.size() < static_cast<std::size_t>(classtable::kEditedBytes)) return set;
    namespace f = classfield;
    const std::int64_t weapons = f::kWeaponTypes.read(record), shields = f::kShields.read(record);
    // A mask of 0x0005 permits types 0 and 2.
    for (std::size_t t = 0; t < 16; ++t) set[t] = (weapons >> t) & 1;
    // Types 16 and 17 have no bits of their own: they follow the bits of types 14 and 15.
    set[16] = set[14];
    set[17] = set[15];
    for (std::size_t s = 0; s < 3; ++s) set[18 + s] = (shields >> s) & 1;
    // Both arrow types depend on the launcher bits copied above, so these lines must follow that
    // loop.
    set[kArrowType] = set[kBowType] || set[kCrossbowType];
    set[kBallistaArrowType] = set[kBallistaType];
    // An accessory needs no bow, no crossbow, no shield, and byte 27 bit 7 clear.
    set[kAccessoryType] =
        !set[kBowType] && !set[kCrossbowType] && shields == 0 && f::kByte27Bit7.read(record) == 0;
    // The grants only add types. They come after the accessory test, which therefore sees the
    // class's own bits alone.
    if (unit.lance || classHasSkill(record, kLanceSkill)) set[kLanceType] = true;
    if (unit.greatSword || classHasSkill(record, kGreatSwordSkill)) set[kGreatSwordType] = true;
    if (unit.fork || classHasSkill(record, kForkSkill)) set[kForkType] = true;
    return set;
}

EquipCategory equipCategory(int type) {
    if (type >= 0 && type <= 17) return EquipCategory::Weapon;
    // Shields and the accessory share a category although each has its own slot field, so ticking
    // one unticks the other.
    if ((type >= 18 && type <= 20) || type == kAccessoryType)
        return EquipCategory::ShieldOrAccessory;
    if (type == kArrowType || type == kBallistaArrowType) return EquipCategory::Arrows;
    return EquipCategory::Other;
}

void untickSameCategory(std::span<SlotState> slots, std::size_t ticked) {
    // An empty slot has no type to compare, so ticking it changes no other slot.
    if (ticked >= slots.size() || !slots[ticked].itemType) return;
    const EquipCategory category = equipCategory(*slots[ticked].itemType);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (k != ticked && slots[k].itemType && equipCategory(*slots[k].itemType) == category)
            slots[k].ticked = false;
    }
}

EquippedSlots equippedSlots(std::span<const SlotState> slots) {
    EquippedSlots out;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (!slots[k].ticked || !slots[k].itemType) continue;
        const int type = *slots[k].itemType;
        // Slot numbers count from 1 because 0 means nothing equipped; ticked weapons in the second
        // and fifth slots give 5.
        const int slot = static_cast<int>(k) + 1;
        if (type >= 0 && type <= 17)
            out.weapon = slot;
        else if (type >= 18 && type <= 20)
            out.shield = slot;
        else if (type == kArrowType || type == kBallistaArrowType)
            out.arrow = slot;
        else if (type == kAccessoryType)
            out.accessory = slot;
    }
    return out;
}

}  // namespace orvane::core
