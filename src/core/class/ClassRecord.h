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

// The class table: 244 records of 100 bytes; the editor shows and writes the first 41 bytes of
// a record, the restore commands copy whole records from the backup table.
namespace classtable {
inline constexpr std::uint64_t kOffset = 0xD395CC;           // live table, from the image base
inline constexpr std::uint64_t kBackupDistance = 0x81DC2D4;  // backup table lies this far after it
inline constexpr std::uint64_t kBackupOffset = kOffset + kBackupDistance;  // 0x8F158A0
inline constexpr int kCount = 244;
inline constexpr int kStride = 100;
inline constexpr int kEditedBytes = 41;
inline constexpr int kTableBytes = kCount * kStride;  // 24,400
}  // namespace classtable

using ClassBytes = std::array<std::uint8_t, classtable::kEditedBytes>;

// The fields, in bits of the record (word k bit j is bit 8k + j).
namespace classfield {
inline constexpr BitField kStrength = wordField(0, 0, 5);
inline constexpr BitField kAgility = wordField(0, 5, 5);
inline constexpr BitField kDefence = wordField(0, 10, 6);
inline constexpr BitField kMagic = wordField(0, 16, 5);
inline constexpr BitField kHitPoints = wordField(0, 21, 7);
inline constexpr BitField kMoveMode = wordField(0, 28, 4);  // 0 walking, 1 riding, 2 flying
inline constexpr BitField kExperience = wordField(4, 0, 7);
inline constexpr BitField kRidingFlag = wordField(4, 7, 1);
inline constexpr BitField kByte6Bit0 = wordField(6, 0, 1);  // written as 0
inline constexpr BitField kMoveType = wordField(6, 1, 7);   // entry of the movement type list
inline constexpr BitField kMovement = wordField(8, 0, 4);
inline constexpr BitField kWeaponTypes = wordField(8, 4, 16);  // bit t: item type t usable
inline constexpr BitField kShields = wordField(27, 4, 3);      // small, medium, large
inline constexpr BitField kByte27Bit7 = wordField(27, 7, 1);   // written as 0
inline constexpr int kSkillByte = 12;                          // 12 bytes of skill flags
// Maximum proficiencies, in the order of the page: dagger, sword, spear, axe, bow, crossbow,
// fire, thunder, wind, holy, dark, small, medium and large shield.
inline constexpr std::array<BitField, 14> kProficiencies = {
    wordField(28, 7, 6),  wordField(28, 13, 6), wordField(28, 19, 6), wordField(28, 25, 6),
    wordField(32, 0, 6),  wordField(32, 6, 6),  wordField(32, 12, 6), wordField(32, 18, 6),
    wordField(32, 24, 6), wordField(36, 0, 6),  wordField(36, 6, 6),  wordField(36, 12, 6),
    wordField(36, 18, 6), wordField(36, 24, 6),
};
inline constexpr std::array<BitField, 13> kAll = {
    kStrength,   kAgility,   kDefence,  kMagic,    kHitPoints,   kMoveMode, kExperience,
    kRidingFlag, kByte6Bit0, kMoveType, kMovement, kWeaponTypes, kShields};
static_assert(fieldsFit(kAll, classtable::kEditedBytes));
static_assert(fieldsFit(kProficiencies, classtable::kEditedBytes));
inline constexpr int kBowType = 8;
inline constexpr int kCrossbowType = 9;

}  // namespace classfield

const std::vector<std::string>& moveModeNames();  // "步行", "骑马", "飞行"

// What the class page and the command line accept for a class's fields.
namespace classdefs {
inline constexpr FieldDef kHitPoints{"hit_points", classfield::kHitPoints, 0, 50, nullptr, "生命"};
inline constexpr FieldDef kStrength{"strength", classfield::kStrength, 0, 30, nullptr, "筋力"};
inline constexpr FieldDef kDefence{"defence", classfield::kDefence, 0, 60, nullptr, "守备"};
inline constexpr FieldDef kAgility{"agility", classfield::kAgility, 0, 30, nullptr, "俊敏"};
inline constexpr FieldDef kMagic{"magic", classfield::kMagic, 0, 30, nullptr, "魔力"};
inline constexpr FieldDef kMovement{"movement", classfield::kMovement, 0, 15, nullptr, "移动"};
inline constexpr FieldDef kExperience{"experience", classfield::kExperience, 0, 99, nullptr,
                                      "经验"};  // on the page only
inline constexpr FieldDef kMoveMode{"move_mode", classfield::kMoveMode, 0,
                                    0,           &moveModeNames,        "移动方式"};
inline constexpr FieldDef kMoveType{"move_type", classfield::kMoveType, 0,
                                    0,           &moveTypeNames,        "属性"};
// The weapon type bits 0–15, in the order of the types; written "weapon_dagger".
// Captioned as their boxes on the page.
inline constexpr std::array<FieldDef, 16> kWeaponTypes = {
    {flagDef("dagger", classfield::kWeaponTypes.bit(0), "短剑"),
     flagDef("sword", classfield::kWeaponTypes.bit(1), "剑"),
     flagDef("great_sword", classfield::kWeaponTypes.bit(2), "大剑"),
     flagDef("sceptre", classfield::kWeaponTypes.bit(3), "权杖"),
     flagDef("spear", classfield::kWeaponTypes.bit(4), "枪"),
     flagDef("lance", classfield::kWeaponTypes.bit(5), "冲枪"),
     flagDef("fork", classfield::kWeaponTypes.bit(6), "叉子"),
     flagDef("axe", classfield::kWeaponTypes.bit(7), "斧"),
     flagDef("bow", classfield::kWeaponTypes.bit(8), "弓"),
     flagDef("crossbow", classfield::kWeaponTypes.bit(9), "石弓"),
     flagDef("ballista", classfield::kWeaponTypes.bit(10), "射击机"),
     flagDef("fire", classfield::kWeaponTypes.bit(11), "炎"),
     flagDef("thunder", classfield::kWeaponTypes.bit(12), "雷"),
     flagDef("wind", classfield::kWeaponTypes.bit(13), "风"),
     flagDef("holy", classfield::kWeaponTypes.bit(14), "圣"),
     flagDef("dark", classfield::kWeaponTypes.bit(15), "暗")}};
inline constexpr FieldDef kSmallShield =
    flagDef("small_shield", classfield::kShields.bit(0), "S盾");
inline constexpr FieldDef kMediumShield =
    flagDef("medium_shield", classfield::kShields.bit(1), "M盾");
inline constexpr FieldDef kLargeShield =
    flagDef("large_shield", classfield::kShields.bit(2), "L盾");
// Maximum proficiencies, in the order of classfield::kProficiencies; written "max_dagger".
template <std::size_t... I>
consteval std::array<FieldDef, sizeof...(I)> maxima(std::index_sequence<I...>) {
    return {{FieldDef{core::kProficiencyNames[I].name, classfield::kProficiencies[I], 0, 60}...}};
}
inline constexpr auto kProficiencies = maxima(std::make_index_sequence<14>{});
static_assert(core::kProficiencyNames.size() == classfield::kProficiencies.size());
}  // namespace classdefs

// A class record decoded into plain values.
struct ClassValues {
    int strength = 0, agility = 0, defence = 0, magic = 0, hitPoints = 0;
    int moveMode = 0;  // as stored, 0–15
    int experience = 0;
    int moveType = 0;  // as stored, 0–127; the list has entries 0–14
    int movement = 0;
    std::uint16_t weaponTypes = 0;
    SkillFlags::Field skills{};
    bool smallShield = false, mediumShield = false, largeShield = false;
    bool bracelet = false;  // no bit of its own: no bow, crossbow or shield bit in the record
    std::array<int, 14> proficiencies{};
};

// Decodes bytes 0–40 of a class record. Byte 27 bit 7 set means no shield at all.
ClassValues decodeClass(std::span<const std::uint8_t, classtable::kEditedBytes> record);

// What the page leaves as read when it has no value for it.
struct ClassEncodeOptions {
    bool keepMoveMode = false;  // no movement button ticked: mode bits and riding flag as read
    bool keepMoveType = false;  // no movement type selected: bits 1–7 of byte 6 as read
};

// Writes `values` into `record`, which holds the record as read: the bits the editor does not
// show stay as they are, byte 6 bit 0 and byte 27 bit 7 become 0, and the riding flag follows
// the movement mode. The values must lie in their fields' ranges.
void encodeClass(const ClassValues& values,
                 std::span<std::uint8_t, classtable::kEditedBytes> record,
                 ClassEncodeOptions options = {});

// A class's edit, the one of the class page's confirm and of the classes table: `values`
// written over the record as read, where a movement mode without a button and a movement type
// without an entry (values past their fields' lists, as read) stay as read.
void encodeClassEdit(const ClassValues& values,
                     std::span<std::uint8_t, classtable::kEditedBytes> record);

}  // namespace orvane::core
