#pragma once

// The fields the allies and enemies tables share, as the unit record shares them: identity,
// personal modifiers, equipped slots, horse, proficiencies (weapon levels) and skills.
#include "core/tables/FieldWalk.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core::tables::unit {

// name_index, portrait, class.
inline void walkIdentity(FieldWalk& w, UnitValues& v) {
    w(unitspec::kNameIndex, v.nameIndex);
    w(unitspec::kPortrait, v.portrait);
    w(unitspec::kClass, v.classIndex);
}

// strength … magic, the four equipped slots, horse, horse_hp, horse_max_hp.
inline void walkModifiersSlotsAndHorse(FieldWalk& w, UnitValues& v) {
    w(unitspec::kStrength, v.strength);
    w(unitspec::kDefence, v.defence);
    w(unitspec::kAgility, v.agility);
    w(unitspec::kMagic, v.magic);
    w(unitspec::kShieldSlot, v.equipped.shield);
    w(unitspec::kWeaponSlot, v.equipped.weapon);
    w(unitspec::kArrowSlot, v.equipped.arrow);
    w(unitspec::kAccessorySlot, v.equipped.accessory);
    // A horse number the list has no entry for stays as read until another horse is chosen.
    int horse = horseEntryOf(v.horseItem);
    w(unitspec::kHorse, horse);
    if (horse != horseEntryOf(v.horseItem)) v.horseItem = horseItemOf(horse);
    w(unitspec::kHorseHitPoints, v.horseHitPoints);
    w(unitspec::kHorseMaxHitPoints, v.horseMaxHitPoints);
}

// The 14 proficiencies (weapon levels), then skill_1 … skill_90.
inline void walkProficienciesAndSkills(FieldWalk& w, UnitValues& v) {
    for (std::size_t i = 0; i < unitspec::kProficiencies.size(); ++i)
        w(unitspec::kProficiencies[i], v.proficiencies[i]);
    w.skills(v.skills);
}

}  // namespace orvane::core::tables::unit
