#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/lists/NameLists.h"
#include "core/records/BitField.h"
#include "core/records/FieldDef.h"

namespace orvane::core {

// The item table: 642 records of 56 bytes for items 1–642; record n − 1 is item n.
namespace itemtable {
inline constexpr std::uint64_t kOffset = 0xD4BC04;
inline constexpr std::uint64_t kBackupDistance = 0x81DC2D4;
inline constexpr std::uint64_t kBackupOffset = kOffset + kBackupDistance;  // 0x8F27ED8
inline constexpr int kCount = 642;
inline constexpr int kStride = 56;
// "Restore all" copies 662 records: 20 beyond the last item come back with the others.
inline constexpr int kRestoreAllBytes = 37'072;
}  // namespace itemtable

using ItemBytes = std::array<std::uint8_t, itemtable::kStride>;

// The fields, in bits of the record.
namespace itemfield {
inline constexpr BitField kType{0, 5};
inline constexpr BitField kBaseAttack{5, 6};
inline constexpr BitField kExtraAttack{11, 4};
inline constexpr BitField kAccuracy{15, 7};
inline constexpr BitField kWeight{22, 5};
inline constexpr BitField kMaxRange{27, 5};  // 31: unlimited
inline constexpr BitField kMinRange{32, 4};
inline constexpr BitField kCritical{40, 7};
inline constexpr BitField kQuantity{47, 7};
inline constexpr BitField kLevel{54, 6};
inline constexpr BitField kPrice{64, 16};
inline constexpr BitField kDefence{96, 6, true};
inline constexpr BitField kMagicDefence{102, 5, true};
inline constexpr BitField kAgility{107, 5, true};
inline constexpr BitField kEvasion{112, 8, true};
inline constexpr BitField kHit{120, 8, true};
inline constexpr BitField kSpirit{128, 5, true};
inline constexpr BitField kStrength{133, 5, true};
inline constexpr BitField kFollowUps{138, 4};
inline constexpr BitField kFireDefence{142, 6, true};
inline constexpr BitField kThunderDefence{148, 6, true};
inline constexpr BitField kWindDefence{154, 6, true};
inline constexpr BitField kDarkDefence{160, 6, true};
inline constexpr BitField kHolyDefence{166, 6, true};
inline constexpr BitField kRank{172, 3};  // 0 = S … 6 = F; 7 has no name
inline constexpr BitField kCriticalTaken{175, 7};
inline constexpr BitField kBits182{182, 2};          // written as 0
inline constexpr BitField kEffectParameter{208, 8};  // byte 26
inline constexpr BitField kEffectCode{216, 8};       // byte 27
inline constexpr BitField kByte28{224, 8};  // women only (bit 1), attack count (bits 2–7)
inline constexpr int kFlagByte = 29;        // 80 flags in bytes 29–38
inline constexpr int kFlagBytes = 10;

// The numeric fields the page shows in edit boxes, in bit order.
inline constexpr std::array<BitField, 26> kNumeric = {
    kBaseAttack,      kExtraAttack,    kAccuracy,    kWeight,      kMaxRange,    kMinRange,
    kCritical,        kQuantity,       kLevel,       kPrice,       kDefence,     kMagicDefence,
    kAgility,         kEvasion,        kHit,         kSpirit,      kStrength,    kFollowUps,
    kFireDefence,     kThunderDefence, kWindDefence, kDarkDefence, kHolyDefence, kCriticalTaken,
    kEffectParameter, kEffectCode};
static_assert(fieldsFit(kNumeric, itemtable::kStride));
static_assert(kByte28.end() == kFlagByte * 8);

inline constexpr int kRankFreeFlag = 11;  // byte 30 bit 3, "实数武器/道具": no rank

// A number the page shows in an edit box: its field, the range the page accepts and its name
// on the command line. The attack count has no plain field (width 0); the effect code is chosen
// from the effect lists, not typed (no name).
struct Number {
    BitField field;
    int min, max;
    std::string_view name;
};
// In the order the page checks them: down "基本数值", then "能力加成", then the effect.
inline constexpr std::array<Number, 27> kNumbers = {{
    {kBaseAttack, 0, 60, "base_attack"},
    {kExtraAttack, 0, 15, "extra_attack"},
    {kAccuracy, 0, 120, "accuracy"},
    {kCritical, 0, 120, "critical"},
    {kWeight, 0, 30, "weight"},
    {kLevel, 0, 60, "level"},
    {kQuantity, 0, 101, "quantity"},
    {kMinRange, 0, 15, "min_range"},
    {kMaxRange, 0, 30, "max_range"},
    {kFollowUps, 0, 15, "follow_ups"},
    {BitField{0, 0}, 1, 7, "attack_count"},
    {kPrice, 0, 65535, "price"},
    {kStrength, -15, 15, "strength"},
    {kDefence, -30, 30, "defence"},
    {kAgility, -15, 15, "agility"},
    {kSpirit, -15, 15, "spirit"},
    {kMagicDefence, -15, 15, "magic_defence"},
    {kHit, -120, 120, "hit"},
    {kEvasion, -120, 120, "evasion"},
    {kFireDefence, -30, 30, "fire_defence"},
    {kWindDefence, -30, 30, "wind_defence"},
    {kThunderDefence, -30, 30, "thunder_defence"},
    {kHolyDefence, -30, 30, "holy_defence"},
    {kDarkDefence, -30, 30, "dark_defence"},
    {kCriticalTaken, 0, 120, "critical_taken"},
    {kEffectParameter, 0, 100, "effect_parameter"},
    {kEffectCode, 0, 255, {}},
}};
}  // namespace itemfield

// The effect code of byte 27 as the page shows it: an entry of the weapon effect list or of the
// accessory effect list. Code 104 stands in both.
namespace itemeffect {
inline constexpr std::array<int, 18> kWeaponCodes = {0,   100, 102, 104, 108, 110, 111, 113, 114,
                                                     121, 131, 130, 106, 105, 107, 124, 123, 125};
inline constexpr std::array<int, 11> kAccessoryCodes = {0,   117, 119, 104, 116, 118,
                                                        126, 128, 127, 133, 132};
inline constexpr int kAccessoryType = 23;  // "饰品"

enum class Combo { Weapon, Accessory, None };
// Which effect list an item type shows: weapons 0–17, 21, 22; shields 18–20 and accessories.
Combo comboForType(int type);

struct Selection {
    int weapon = 0;     // entry of the weapon list (0: no effect)
    int accessory = 0;  // entry of the accessory list
};
// Entries for `code`; a code of neither list shows no effect. 104 goes to the accessory list
// for accessories, to the weapon list otherwise.
Selection decode(int code, int type);
// The code of the two entries; an entry of −1 (no selection) counts as no effect.
int encode(Selection selection);
}  // namespace itemeffect

// An item record decoded into plain values.
// What the item page and the command line accept for the fields chosen from lists and ticked;
// the typed numbers are itemfield::kNumbers.
namespace itemdefs {
inline constexpr FieldDef kType{"type", 0, 0, &weaponTypeNames};
inline constexpr FieldDef kUnlimitedRange = flagDef("unlimited_range");
inline constexpr FieldDef kRank{"rank", 0, 0, &weaponRankNames};
inline constexpr FieldDef kWomenOnly = flagDef("women_only");
inline constexpr FieldDef kWeaponEffect{"weapon_effect", 0, 0, &weaponEffectNames};
inline constexpr FieldDef kAccessoryEffect{"accessory_effect", 0, 0, &accessoryEffectNames};
inline constexpr FieldDef kFlag = flagDef({});  // flag_0 … flag_N, bit n of the flag bytes
}  // namespace itemdefs

struct ItemValues {
    int type = 0;  // 0–31; the type list has entries 0–24
    // Numeric fields, in the order of itemfield::kNumeric.
    std::array<int, itemfield::kNumeric.size()> numeric{};
    bool unlimitedRange = false;  // max range 31; the box then shows 30
    int rank = 0;                 // 0–7
    int attackCount = 1;          // 1–7
    bool womenOnly = false;
    std::array<std::uint8_t, itemfield::kFlagBytes> flags{};

    int& field(const BitField& f);  // the numeric value of field f
    int field(const BitField& f) const;
};

ItemValues decodeItem(std::span<const std::uint8_t, itemtable::kStride> record);

struct ItemEncodeOptions {
    bool keepType = false;  // no type selected: bits 0–4 as read
};

// Writes `values` into `record`, which holds the record as read: the carried nibbles of bytes 4
// and 7 and the bytes the editor never touches stay; bits 182–183 and byte 28 bit 0 become 0.
// The rank is written as given (0 when no rank applies); unlimited range writes 31.
void encodeItem(const ItemValues& values, std::span<std::uint8_t, itemtable::kStride> record,
                ItemEncodeOptions options = {});

}  // namespace orvane::core
