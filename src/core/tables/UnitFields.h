#pragma once

// The fields the allies and enemies tables share, as the unit record shares them: identity,
// personal modifiers, equipped slots, horse, proficiencies (weapon levels) and skills.
#include <string>
#include <vector>

#include "core/lists/NameLists.h"
#include "core/lists/SkillFlags.h"
#include "core/tables/Table.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core::tables::unit {

inline std::int64_t lastEntry(const std::vector<std::string>& list) {
    return static_cast<std::int64_t>(list.size()) - 1;
}

// name_index, portrait, class.
inline void appendIdentity(std::vector<Field>& out) {
    out.push_back({"name_index", 0, 1565});
    out.push_back({"portrait", 0, 686});
    out.push_back({"class", 0, lastEntry(classNames()), &classNames()});
}

// strength … magic, the four equipped slots, horse, horse_hp, horse_max_hp.
inline void appendModifiersSlotsAndHorse(std::vector<Field>& out) {
    for (const char* m : {"strength", "defence", "agility", "magic"}) out.push_back({m, -15, 15});
    for (const char* s : {"shield_slot", "weapon_slot", "arrow_slot", "accessory_slot"}) out.push_back({s, 0, 8});
    out.push_back({"horse", 0, lastEntry(horseNames()), &horseNames()});
    out.push_back({"horse_hp", 0, 1010});
    out.push_back({"horse_max_hp", 0, 1010});
}

// The 14 proficiencies (weapon levels) 0–600, then skill_1 … skill_90.
inline void appendProficienciesAndSkills(std::vector<Field>& out) {
    for (const char* p : {"dagger", "sword", "spear", "axe", "bow", "crossbow", "fire", "thunder", "wind", "holy",
                          "dark", "small_shield", "medium_shield", "large_shield"})
        out.push_back({p, 0, 600});
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill) out.push_back({"skill_" + std::to_string(skill), 0, 1});
}

// The values of those fields, in the same order, and back into a unit's values.
inline void appendModifiersSlotsAndHorse(Values& out, const UnitValues& v) {
    out.insert(out.end(), {v.strength, v.defence, v.agility, v.magic, v.equipped.shield, v.equipped.weapon,
                           v.equipped.arrow, v.equipped.accessory, horseEntryOf(v.horseItem), v.horseHitPoints,
                           v.horseMaxHitPoints});
}
inline void takeModifiersSlotsAndHorse(UnitValues& v, const Values& values, std::size_t at) {
    auto next = [&] { return static_cast<int>(values[at++]); };
    v.strength = next();
    v.defence = next();
    v.agility = next();
    v.magic = next();
    v.equipped.shield = next();
    v.equipped.weapon = next();
    v.equipped.arrow = next();
    v.equipped.accessory = next();
    // A horse number the list has no entry for stays as read until another horse is chosen.
    if (const int horse = next(); horse != horseEntryOf(v.horseItem)) v.horseItem = horseItemOf(horse);
    v.horseHitPoints = next();
    v.horseMaxHitPoints = next();
}
inline void appendProficienciesAndSkills(Values& out, const UnitValues& v) {
    out.insert(out.end(), v.proficiencies.begin(), v.proficiencies.end());
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        out.push_back(SkillFlags::test(v.skills, SkillFlags::bitOfSkill(skill)));
}
inline void takeProficienciesAndSkills(UnitValues& v, const Values& values, std::size_t at) {
    for (int& p : v.proficiencies) p = static_cast<int>(values[at++]);
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        SkillFlags::set(v.skills, SkillFlags::bitOfSkill(skill), values[at++] != 0);
}

}  // namespace orvane::core::tables::unit
