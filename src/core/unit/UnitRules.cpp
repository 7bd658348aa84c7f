#include "core/unit/UnitRules.h"

#include <algorithm>
#include <cstdio>

#include "core/class/ClassRecord.h"

namespace orvane::core {

namespace {
constexpr int kLanceSkill = 59, kGreatSwordSkill = 60, kForkSkill = 72;
constexpr int kLanceType = 5, kGreatSwordType = 2, kForkType = 6;
constexpr int kBowType = 8, kCrossbowType = 9, kBallistaType = 10;
constexpr int kArrowType = 21, kBallistaArrowType = 22, kAccessoryType = 23;
constexpr int kPeakLevel = 30;
constexpr int kStatHeadroom = 15, kHitPointsHeadroom = 50;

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
    for (int s = 0; s < kStatCount; ++s) {
        out[s] = classStats[s] + personal[s];
        if (s != kHitPointsStat) out[s] = std::max(out[s], 0);
    }
    return out;
}

std::array<PeakRange, kStatCount> peakRangesAt(const PeakInputs& in, int target) {
    std::array<PeakRange, kStatCount> out{};
    const StatArray cap = peakCaps(in);
    for (int s = 0; s < kStatCount; ++s) {
        const int difference = in.peakClass ? (*in.peakClass)[s] - in.currentClass[s] : 0;
        const int base = in.abilities[s] + difference;
        PeakRange& r = out[s];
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
    for (int s = 0; s < kStatCount; ++s) {
        const int headroom = s == kHitPointsStat ? kHitPointsHeadroom : kStatHeadroom;
        cap[s] = (in.peakClass ? (*in.peakClass)[s] : in.currentClass[s]) + headroom;
    }
    return cap;
}

std::array<PeakRange, kStatCount> peakRanges(const PeakInputs& in) { return peakRangesAt(in, kPeakLevel); }

std::vector<ProjectionRow> projection(const PeakInputs& in) {
    std::vector<ProjectionRow> rows;
    const StatArray cap = peakCaps(in);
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
    const int byte8 = record[8], byte9 = record[9], byte10 = record[10], byte27 = record[27];
    for (int t = 0; t <= 3; ++t) set[t] = (byte8 >> (4 + t)) & 1;
    for (int t = 4; t <= 11; ++t) set[t] = (byte9 >> (t - 4)) & 1;
    for (int t = 12; t <= 15; ++t) set[t] = (byte10 >> (t - 12)) & 1;
    set[16] = (byte10 >> 2) & 1;
    set[17] = (byte10 >> 3) & 1;
    for (int t = 18; t <= 20; ++t) set[t] = (byte27 >> (t - 14)) & 1;
    set[kArrowType] = set[kBowType] || set[kCrossbowType];
    set[kBallistaArrowType] = set[kBallistaType];
    set[kAccessoryType] = !set[kBowType] && !set[kCrossbowType] && (byte27 & 0xF0) == 0;
    if (unit.lance || classHasSkill(record, kLanceSkill)) set[kLanceType] = true;
    if (unit.greatSword || classHasSkill(record, kGreatSwordSkill)) set[kGreatSwordType] = true;
    if (unit.fork || classHasSkill(record, kForkSkill)) set[kForkType] = true;
    return set;
}

EquipCategory equipCategory(int type) {
    if (type >= 0 && type <= 17) return EquipCategory::Weapon;
    if ((type >= 18 && type <= 20) || type == kAccessoryType)
        return EquipCategory::ShieldOrAccessory;
    if (type == kArrowType || type == kBallistaArrowType) return EquipCategory::Arrows;
    return EquipCategory::Other;
}

void untickSameCategory(std::span<SlotState> slots, std::size_t ticked) {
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
