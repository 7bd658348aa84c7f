#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/unit/UnitRecord.h"

namespace orvane::core {

// The enemy unit record: the shared unit layout (unit/UnitRecord.h) with HP in the bits an ally
// clears beside the level, the maximum-HP modifier where an ally keeps its personal HP, byte 23
// "unable to fight" and the status byte 43. All 96 skill bits pass through, the six without a
// skill included.
namespace enemyfield {
inline constexpr BitField kHitPoints{70, 7};
inline constexpr BitField kExperience = unitfield::kExperience;
inline constexpr BitField kMaxHitPoints = unitfield::kPersonalHitPoints;
inline constexpr BitField kUnableToFight{184, 8};  // byte 23: 0x10 when set
inline constexpr BitField kStatus{344, 8};         // byte 43: 0x80 light wound, 0x20 "??"
inline constexpr std::uint8_t kUnable = 0x10, kLightWound = 0x80, kUnknownStatus = 0x20;
}  // namespace enemyfield

// What the enemy page and the command line accept for the enemy's own fields and its slots.
namespace enemydefs {
inline constexpr FieldDef kLevel{"level", unitfield::kLevel, 1,
                                 60};  // the game takes levels up to 60
inline constexpr FieldDef kHitPoints{"hp", enemyfield::kHitPoints, 0, 100, nullptr, "HP"};
inline constexpr FieldDef kExperience{"experience", enemyfield::kExperience, 0, 99, nullptr,
                                      "经验"};
inline constexpr FieldDef kMaxHitPoints{"max_hp", enemyfield::kMaxHitPoints, 0, 100, nullptr,
                                        "MHP"};
inline constexpr FieldDef kUnableToFight = flagDef("unable_to_fight");
inline constexpr FieldDef kLightWound = flagDef("light_wound");
inline constexpr FieldDef kUnknownStatus = flagDef("unknown_status");
inline constexpr FieldDef kUses{"uses", slotfield::kUses, 0, 101};
inline constexpr FieldDef kDrop = flagDef("drop");
inline constexpr FieldDef kLocked = flagDef("locked");
inline constexpr FieldDef kSpecial = flagDef("special");
inline constexpr FieldDef kBehaviour{"", 0, 0, &enemyActionNames};
}  // namespace enemydefs

struct EnemyValues : UnitValues {
    int hitPoints = 0;     // 0..127
    int experience = 0;    // 0..127
    int maxHitPoints = 0;  // the maximum-HP modifier, 0..127
    bool unableToFight = false;
    bool lightWound = false;
    bool unknownStatus = false;  // the "??" box
};

EnemyValues decodeEnemy(UnitBytes record);
// `record` holds the record as read; bytes 23 and 43 are written whole.
void encodeEnemy(const EnemyValues& values, MutableUnitBytes record);

// An enemy's item slot: item, uses (bits 4–11 of the uses word), the drop flag (bit 15) and the
// lock byte's "locked" (4) and "special" (8).
struct EnemySlot {
    int item = 0;
    int uses = 0;
    bool drop = false;
    bool locked = false;
    bool special = false;
    bool operator==(const EnemySlot&) const = default;
};
EnemySlot decodeEnemySlot(std::span<const std::uint8_t, unitrecord::kSlotBytes> entry);
// Uses word = uses × 16 + 0x8000 × drop (bits 0–3 and 12–14 become 0); lock byte = 4 × locked
// + 8 × special.
void encodeEnemySlot(const EnemySlot& slot, std::span<std::uint8_t, unitrecord::kSlotBytes> entry);

}  // namespace orvane::core
