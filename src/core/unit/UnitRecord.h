#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "core/lists/NameLists.h"
#include "core/lists/SkillFlags.h"
#include "core/records/BitField.h"
#include "core/records/FieldDef.h"
#include "core/records/Proficiencies.h"

namespace orvane::core {

// The 66-byte unit record that ally characters and enemy units share. Most of the layout is the
// same for both; the character record and the enemy record each add what differs (the bits
// around the level, byte 23, byte 43, the slot entries) and the bits they clear on writing.
namespace unitrecord {
inline constexpr int kBytes = 66;
inline constexpr int kSlotCount = 8;
inline constexpr int kSlotsAt = 176;   // slot k's entry at record + 176 + 8k
inline constexpr int kSlotStride = 8;  // of which the first five bytes are read and written
inline constexpr int kSlotBytes = 5;
inline constexpr int kProficiencyCount = 14;
inline constexpr int kSkillByte = 44;        // 12 bytes of skill flags
inline constexpr int kFirstHorseItem = 517;  // items 517–528 are the horses of the horse list
inline constexpr int kLastHorseItem = 528;
}  // namespace unitrecord

using UnitBytes = std::span<const std::uint8_t, unitrecord::kBytes>;
using MutableUnitBytes = std::span<std::uint8_t, unitrecord::kBytes>;

// The fields both records hold, in bits of the record (bit b is bit b mod 8 of byte b div 8).
namespace unitfield {
inline constexpr BitField kNameIndex{16, 16};  // line of CharList.txt
inline constexpr BitField kPortrait{32, 16};
inline constexpr BitField kClassByte{56, 8};  // class index + 1; 0 stands for no class
inline constexpr BitField kLevel{64, 6};
inline constexpr BitField kExperience{77, 7};
inline constexpr BitField kPersonalHitPoints{84, 7};  // the enemy's maximum-HP modifier
inline constexpr BitField kStrength{91, 5, true};
inline constexpr BitField kAgility{96, 5, true};      // written as the whole byte 12
inline constexpr BitField kAgilityByte{96, 8, true};  // the byte it is written as
inline constexpr BitField kByte13Low{104, 2};         // becomes 0
inline constexpr BitField kDefence{106, 5, true};
inline constexpr BitField kMagic{111, 5, true};
inline constexpr BitField kShieldSlot{116, 4};  // equipped slots: 1–8, 0 for none
inline constexpr BitField kWeaponSlot{120, 4};
inline constexpr BitField kArrowSlot{124, 4};
inline constexpr BitField kHorseHitPoints{128, 10};
inline constexpr BitField kHorseMaxHitPoints{138, 10};
inline constexpr BitField kByte18High{148, 4};  // becomes 0
inline constexpr BitField kByte19Low{152, 4};   // becomes 0
inline constexpr BitField kAccessorySlot{156, 4};
inline constexpr BitField kHorseItem{512, 16};
// Weapon proficiencies (levels on the enemy page): dagger, sword, spear, axe, bow, crossbow,
// fire, thunder, wind, holy, dark, small, medium and large shield, three to a 32-bit word.
inline constexpr std::array<BitField, unitrecord::kProficiencyCount> kProficiencies = {
    wordField(24, 0, 10),  wordField(24, 10, 10), wordField(24, 20, 10), wordField(28, 0, 10),
    wordField(28, 10, 10), wordField(28, 20, 10), wordField(32, 0, 10),  wordField(32, 10, 10),
    wordField(32, 20, 10), wordField(36, 0, 10),  wordField(36, 10, 10), wordField(36, 20, 10),
    wordField(40, 0, 10),  wordField(40, 10, 10)};
// What writing the proficiencies clears: bits 30–31 of the first four words (each third value
// is written as a whole byte) and bits 4–7 of byte 42 (the large shield, written likewise).
inline constexpr std::array<BitField, 5> kProficiencyPadding = {
    wordField(24, 30, 2), wordField(28, 30, 2), wordField(32, 30, 2), wordField(36, 30, 2),
    wordField(40, 20, 4)};
inline constexpr std::array<BitField, 15> kShared = {
    kNameIndex,      kPortrait,          kClassByte, kLevel,
    kStrength,       kAgility,           kDefence,   kMagic,
    kShieldSlot,     kWeaponSlot,        kArrowSlot, kAccessorySlot,
    kHorseHitPoints, kHorseMaxHitPoints, kHorseItem};
static_assert(fieldsFit(kShared, unitrecord::kBytes));
static_assert(fieldsFit(kProficiencies, unitrecord::kBytes));
static_assert(unitrecord::kSkillByte + SkillFlags::kFieldBytes <= 56);
}  // namespace unitfield

// The item and uses shared by every slot entry (ally slots, inventory entries, enemy slots):
// the item number in bytes 0–1 (0 = empty), the uses in bits 4–11 of the word at byte 2. An
// ally's uses word is written whole as uses × 16; the enemy's keeps its drop flag in bit 15.
namespace slotfield {
inline constexpr BitField kItem{0, 16};
inline constexpr BitField kUses{20, 8};
inline constexpr BitField kUsesWord{16, 16};
}  // namespace slotfield

// What the unit pages and the command line accept for the fields both records hold.
namespace unitdefs {
inline constexpr FieldDef kNameIndex{"name_index", unitfield::kNameIndex, 0,
                                     1565};  // lines of CharList.txt
inline constexpr FieldDef kPortrait{"portrait", unitfield::kPortrait, 0, 686, nullptr, "人物头像"};
inline constexpr FieldDef kClass{"class", unitfield::kClassByte, 0, 0, &classNames};
inline constexpr FieldDef kStrength{"strength", unitfield::kStrength, -15, 15, nullptr, "筋力"};
inline constexpr FieldDef kDefence{"defence", unitfield::kDefence, -15, 15, nullptr, "守备"};
inline constexpr FieldDef kAgility{"agility", unitfield::kAgility, -15, 15, nullptr, "俊敏"};
inline constexpr FieldDef kMagic{"magic", unitfield::kMagic, -15, 15, nullptr, "魔力"};
inline constexpr FieldDef kShieldSlot{"shield_slot", unitfield::kShieldSlot, 0, 8};
inline constexpr FieldDef kWeaponSlot{"weapon_slot", unitfield::kWeaponSlot, 0, 8};
inline constexpr FieldDef kArrowSlot{"arrow_slot", unitfield::kArrowSlot, 0, 8};
inline constexpr FieldDef kAccessorySlot{"accessory_slot", unitfield::kAccessorySlot, 0, 8};
inline constexpr FieldDef kHorse{"horse", unitfield::kHorseItem, 0, 0, &horseNames, "骑乘马匹"};
inline constexpr FieldDef kHorseHitPoints{"horse_hp", unitfield::kHorseHitPoints, 0, 1010};
inline constexpr FieldDef kHorseMaxHitPoints{"horse_max_hp", unitfield::kHorseMaxHitPoints, 0,
                                             1010};
// Weapon levels, in the order of unitfield::kProficiencies.
template <std::size_t... I>
consteval std::array<FieldDef, sizeof...(I)> levels(std::index_sequence<I...>) {
    return {{FieldDef{core::kProficiencyNames[I].name, unitfield::kProficiencies[I], 0, 600,
                      nullptr, core::kProficiencyNames[I].caption}...}};
}
inline constexpr auto kProficiencies =
    levels(std::make_index_sequence<unitrecord::kProficiencyCount>{});
static_assert(core::kProficiencyNames.size() == unitrecord::kProficiencyCount);
inline constexpr FieldDef kSlotItem{"item", slotfield::kItem, 0, 0, &itemNames};
}  // namespace unitdefs

// The four equipped-slot fields: slot numbers 1–8, 0 for none (9–15 may be stored; they equip
// nothing).
struct EquippedSlots {
    int shield = 0, weapon = 0, arrow = 0, accessory = 0;
    bool operator==(const EquippedSlots&) const = default;
};

// The shared fields decoded into plain values.
struct UnitValues {
    int nameIndex = 0;
    int portrait = 0;
    int classIndex = -1;  // class byte − 1: −1 for byte 0, up to 254; classes are 0–243
    int level = 0;
    int strength = 0, agility = 0, defence = 0, magic = 0;  // personal modifiers, −16..15
    EquippedSlots equipped;
    int horseHitPoints = 0, horseMaxHitPoints = 0;
    int horseItem = 0;  // as stored; see horseEntryOf
    SkillFlags::Field skills{};
    std::array<int, unitrecord::kProficiencyCount> proficiencies{};
};

UnitValues decodeUnit(UnitBytes record);

// Writes the shared fields into `record` (the record as read), with the clearing both records
// share: bits 5–7 of byte 12 (agility is written as a whole signed byte), bits 0–1 of byte 13,
// bits 4–7 of byte 18, bits 0–3 of byte 19 and the proficiency padding. The skill field is
// copied as it is; each record decides about the bits without a skill. The level's neighbours
// are left to each record.
void encodeUnit(const UnitValues& values, MutableUnitBytes record);

// The horse list entry of a horse item number: 1–12 for items 517–528, else 0 (no horse).
constexpr int horseEntryOf(int horseItem) {
    return horseItem >= unitrecord::kFirstHorseItem && horseItem <= unitrecord::kLastHorseItem
               ? horseItem - (unitrecord::kFirstHorseItem - 1)
               : 0;
}
// The item number written for a horse list entry: 0 for entry 0, else 516 + entry.
constexpr int horseItemOf(int entry) {
    return entry == 0 ? 0 : entry + unitrecord::kFirstHorseItem - 1;
}

}  // namespace orvane::core
