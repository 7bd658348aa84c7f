#pragma once

// The fields the allies and enemies tables share, as the unit record shares them: identity,
// personal modifiers, equipped slots, horse, proficiencies (weapon levels) and skills.
#include "core/tables/FieldWalk.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core::tables::unit {

// name_index, portrait, class.
inline void walkIdentity(FieldWalk& w, UnitValues& v) {
    w(unitdefs::kNameIndex, v.nameIndex);
    w(unitdefs::kPortrait, v.portrait);
    w(unitdefs::kClass, v.classIndex);
}

// strength … magic, the four equipped slots, horse, horse_hp, horse_max_hp.
inline void walkModifiersSlotsAndHorse(FieldWalk& w, UnitValues& v) {
    w(unitdefs::kStrength, v.strength);
    w(unitdefs::kDefence, v.defence);
    w(unitdefs::kAgility, v.agility);
    w(unitdefs::kMagic, v.magic);
    w(unitdefs::kShieldSlot, v.equipped.shield);
    w(unitdefs::kWeaponSlot, v.equipped.weapon);
    w(unitdefs::kArrowSlot, v.equipped.arrow);
    w(unitdefs::kAccessorySlot, v.equipped.accessory);
    // A horse number the list has no entry for stays as read until another horse is chosen.
    int horse = horseEntryOf(v.horseItem);
    w(unitdefs::kHorse, horse);
    if (horse != horseEntryOf(v.horseItem)) v.horseItem = horseItemOf(horse);
    w(unitdefs::kHorseHitPoints, v.horseHitPoints);
    w(unitdefs::kHorseMaxHitPoints, v.horseMaxHitPoints);
}

// The 14 proficiencies (weapon levels), then skill_1 … skill_90.
inline void walkProficienciesAndSkills(FieldWalk& w, UnitValues& v) {
    for (std::size_t i = 0; i < unitdefs::kProficiencies.size(); ++i)
        w(unitdefs::kProficiencies[i], v.proficiencies[i]);
    w.skills(v.skills, unitrecord::kSkillByte);
}

}  // namespace orvane::core::tables::unit
