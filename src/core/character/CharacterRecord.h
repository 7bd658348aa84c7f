#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/unit/Stats.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core {

// The ally character record: the shared unit layout with experience and personal HP beside the
// level. Writing it clears the level byte's bits 6–7 and byte 9's bits 0–4 (the level and the
// experience's low bits are written as whole bytes) and the skill words' bits 30–31; everything
// the editor does not show is carried.
namespace characterfield {
inline constexpr BitField kRecordWord0{0, 16};   // shown in a hidden box, carried
inline constexpr BitField kLevelPadding{70, 7};  // bits 6–7 of byte 8, 0–4 of byte 9: become 0
}  // namespace characterfield

// What the ally page and the command line accept for the ally's own fields, its slots, its
// inventory and its growth record.
namespace allydefs {
inline constexpr FieldDef kLevel{"level", unitfield::kLevel, 1, 30, nullptr, "等级"};
inline constexpr FieldDef kExperience{"experience", unitfield::kExperience, 0, 99, nullptr, "经验"};
inline constexpr FieldDef kPersonalHitPoints{
    "personal_hp", unitfield::kPersonalHitPoints, 0, 50, nullptr, "生命"};
inline constexpr FieldDef kFirstSlotUses{"uses", slotfield::kUses, 0,
                                         255};  // only the first slot holds more
inline constexpr FieldDef kSlotUses{"uses", slotfield::kUses, 0, 101};
inline constexpr FieldDef kLocked = flagDef("locked");
inline constexpr FieldDef kInventoryUses{"uses", slotfield::kUses, 0, 101};
}  // namespace allydefs

struct CharacterValues : UnitValues {
    int experience = 0;         // 0..127
    int personalHitPoints = 0;  // 0..127
};

CharacterValues decodeCharacter(UnitBytes record);
// `record` holds the record as read; only the bits the page writes change.
void encodeCharacter(const CharacterValues& values, MutableUnitBytes record);

// An item slot entry of an ally: item number, uses, lock byte (4 = locked).
struct SlotEntry {
    int item = 0;
    int uses = 0;  // bits 4–11 of the uses word
    bool locked = false;
    bool operator==(const SlotEntry&) const = default;
};
namespace slotfield {
inline constexpr BitField kLockByte{32, 8};
inline constexpr std::uint8_t kLocked = 4;
}  // namespace slotfield
using SlotBytes = std::span<const std::uint8_t, unitrecord::kSlotBytes>;

SlotEntry decodeSlot(SlotBytes entry);
// Writes item, the uses word (uses × 16: its bits 0–3 and 12–15 become 0) and the lock byte (4
// or 0) into `entry`, the entry as read.
void encodeSlot(const SlotEntry& slot, std::span<std::uint8_t, unitrecord::kSlotBytes> entry);

// An entry of an ally's inventory: item and uses as in a slot; bytes 4–7 are carried.
namespace inventory {
inline constexpr int kEntryBytes = 8;
inline constexpr int kMaxEntries = 4;
}  // namespace inventory
struct InventoryEntry {
    int item = 0;
    int uses = 0;
    bool operator==(const InventoryEntry&) const = default;
};
InventoryEntry decodeInventoryEntry(std::span<const std::uint8_t, inventory::kEntryBytes> entry);
void encodeInventoryEntry(const InventoryEntry& value,
                          std::span<std::uint8_t, inventory::kEntryBytes> entry);

// The 32-byte growth record: growth rates in percent per level, sex, proficiency growths and
// the six skills learned with their levels.
namespace growthfield {
inline constexpr int kBytes = 32;
inline constexpr BitField kHitPoints{0, 7};
inline constexpr BitField kStrength{7, 7};
inline constexpr BitField kDefence{14, 7};
inline constexpr BitField kSex{32, 1};        // 0 male, 1 female
inline constexpr BitField kByte4Bit1{33, 1};  // becomes 0
inline constexpr BitField kAgility{34, 7};
inline constexpr BitField kMagic{41, 7};
inline constexpr int kProficiencyGrowths = 12;  // the 11 weapons, then all shields
inline constexpr BitField proficiencyGrowth(int i) { return BitField{64 + 4 * i, 4}; }
inline constexpr int kLearnedSkills = 6;
inline constexpr BitField learnedLevel(int i) { return BitField{(20 + i) * 8, 8}; }
inline constexpr BitField learnedSkill(int i) { return BitField{(26 + i) * 8, 8}; }
inline constexpr int kNoSkill = 0xFF;
}  // namespace growthfield
using GrowthBytes = std::span<const std::uint8_t, growthfield::kBytes>;

struct GrowthValues {
    StatArray rates{};  // HP, strength, agility, defence, magic
    int sex = 0;        // 0 male, 1 female; −1 (neither) keeps the bit as read
    std::array<int, growthfield::kProficiencyGrowths> proficiencies{};
    std::array<int, growthfield::kLearnedSkills> learnedLevels{};
    // Skill numbers: stored value + 1 (1–90, and above for stored bytes 90–254), 0 for 0xFF.
    std::array<int, growthfield::kLearnedSkills> learnedSkills{};
};

const std::vector<std::string>& sexNames();  // "男性", "女性"

// What the ally page and the command line accept for a growth record's fields.
namespace growthdefs {
// In the order of the data: HP, strength, agility, defence, magic.
inline constexpr std::array<FieldDef, kStatCount> kRates = {
    {{"hp_growth", growthfield::kHitPoints, 0, 100},
     {"strength_growth", growthfield::kStrength, 0, 100},
     {"agility_growth", growthfield::kAgility, 0, 100},
     {"defence_growth", growthfield::kDefence, 0, 100},
     {"magic_growth", growthfield::kMagic, 0, 100}}};
inline constexpr FieldDef kSex{"sex", growthfield::kSex, 0, 0, &sexNames};
inline constexpr std::array<FieldDef, growthfield::kProficiencyGrowths> kProficiencies = {
    {{"dagger_growth", growthfield::proficiencyGrowth(0), 0, 10},
     {"sword_growth", growthfield::proficiencyGrowth(1), 0, 10},
     {"spear_growth", growthfield::proficiencyGrowth(2), 0, 10},
     {"axe_growth", growthfield::proficiencyGrowth(3), 0, 10},
     {"bow_growth", growthfield::proficiencyGrowth(4), 0, 10},
     {"crossbow_growth", growthfield::proficiencyGrowth(5), 0, 10},
     {"fire_growth", growthfield::proficiencyGrowth(6), 0, 10},
     {"thunder_growth", growthfield::proficiencyGrowth(7), 0, 10},
     {"wind_growth", growthfield::proficiencyGrowth(8), 0, 10},
     {"holy_growth", growthfield::proficiencyGrowth(9), 0, 10},
     {"dark_growth", growthfield::proficiencyGrowth(10), 0, 10},
     {"shield_growth", growthfield::proficiencyGrowth(11), 0, 10}}};
inline constexpr FieldDef kLearnedLevel{"level", growthfield::learnedLevel(0), 0, 30};
inline constexpr FieldDef kLearnedSkill{"skill", growthfield::learnedSkill(0), 0, 0, &skillNames};
}  // namespace growthdefs

GrowthValues decodeGrowth(GrowthBytes record);
// Starts from the record as read: byte 4 bit 1 becomes 0, the bytes not shown are carried.
void encodeGrowth(const GrowthValues& values, std::span<std::uint8_t, growthfield::kBytes> record);

}  // namespace orvane::core
