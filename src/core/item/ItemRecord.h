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

// A number the page shows in an edit box, with the range the page accepts and its name on the
// command line. The attack count has no plain field (width 0); the effect code is chosen from
// the effect lists, not typed (no name). The caption is the page's, before the range it shows:
// "基础攻击力[0,60]".
inline constexpr std::array<FieldDef, 27> kNumbers = {{
    {"base_attack", kBaseAttack, 0, 60, nullptr, "基础攻击力"},
    {"extra_attack", kExtraAttack, 0, 15, nullptr, "追加攻击力"},
    {"accuracy", kAccuracy, 0, 120, nullptr, "精度"},
    {"critical", kCritical, 0, 120, nullptr, "必杀"},
    {"weight", kWeight, 0, 30, nullptr, "重量"},
    {"level", kLevel, 0, 60, nullptr, "等级"},
    {"quantity", kQuantity, 0, 101, nullptr, "数量"},
    {"min_range", kMinRange, 0, 15, nullptr, "最小射程"},
    {"max_range", kMaxRange, 0, 30, nullptr, "最大射程"},
    {"follow_ups", kFollowUps, 0, 15, nullptr, "追击次数"},
    {"attack_count", BitField{0, 0}, 1, 7, nullptr, "攻击回数"},
    {"price", kPrice, 0, 65535, nullptr, "价格"},
    {"strength", kStrength, -15, 15, nullptr, "力量"},
    {"defence", kDefence, -30, 30, nullptr, "守备"},
    {"agility", kAgility, -15, 15, nullptr, "俊敏"},
    {"spirit", kSpirit, -15, 15, nullptr, "精神"},
    {"magic_defence", kMagicDefence, -15, 15, nullptr, "魔防"},
    {"hit", kHit, -120, 120, nullptr, "命中"},
    {"evasion", kEvasion, -120, 120, nullptr, "回避"},
    {"fire_defence", kFireDefence, -30, 30, nullptr, "炎防御"},
    {"wind_defence", kWindDefence, -30, 30, nullptr, "风防御"},
    {"thunder_defence", kThunderDefence, -30, 30, nullptr, "雷防御"},
    {"holy_defence", kHolyDefence, -30, 30, nullptr, "圣防御"},
    {"dark_defence", kDarkDefence, -30, 30, nullptr, "暗防御"},
    {"critical_taken", kCriticalTaken, 0, 120, nullptr, "被致命"},
    {"effect_parameter", kEffectParameter, 0, 100, nullptr, "参数"},
    {{}, kEffectCode, 0, 255, nullptr},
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
inline constexpr FieldDef kType{"type", itemfield::kType, 0, 0, &weaponTypeNames, "种类"};
inline constexpr FieldDef kUnlimitedRange = flagDef("unlimited_range", "无限射程");
inline constexpr FieldDef kRank{"rank", itemfield::kRank, 0, 0, &weaponRankNames, "强度"};
inline constexpr FieldDef kWomenOnly = flagDef("women_only");
inline constexpr FieldDef kWeaponEffect{"weapon_effect", 0, 0, &weaponEffectNames};
inline constexpr FieldDef kAccessoryEffect{"accessory_effect", 0, 0, &accessoryEffectNames};
inline constexpr FieldDef kFlag = flagDef({});  // flag_0 … flag_79, bit n of the flag bytes
// The captions of the flags' check boxes, flag n first; the hidden ones are captioned by their
// place: byte, then bit mask.
inline constexpr std::array<std::string_view, itemfield::kFlagBytes* 8> kFlagCaptions = {
    "2901",
    "2902",
    "全防御无效化",
    "2908",
    "盾无效化",
    "重甲特效",
    "无视防御给予马伤害",
    "2980",
    "代替死亡",
    "治愈效果",
    "重伤确率2倍",
    "实数武器/道具",
    "无法反击",
    "バリスタ",
    "3040",
    "飞行系攻击可能",
    "遭到攻击时33%的几率DEF+10",
    "随临接的ファラクス数目提升命中和防御",
    "ギガースナイト专用",
    "HP吸收",
    "命中经验值下降",
    "ジェネラル专用",
    "歩兵专用",
    "试作スコーピオン",
    "ＲＡ属性",
    "3202",
    "损坏的1",
    "无法装入携带袋",
    "アイテム予备",
    "3220",
    "过关消失",
    "LM无法同时携带多件",
    "入手时变为ダガー",
    "入手时变为木の矢",
    "入手时变为メイスソード",
    "入手时变为金钱",
    "被致命攻击无效",
    "附加潜む特技",
    "附加先制射击特技",
    "附加受け流し特技",
    "无法获得、破坏",
    "3402",
    "全体命中回避+65%，伤害-65%",
    "3408",
    "伤害减少66%",
    "ヴァジラ特效无效化",
    "ベリアオンベリア无效化",
    "ラーズオンラーズ无效化",
    "无法击倒对手",
    "攻击后必定捕获对手",
    "以对手的LV计算攻击力",
    "スコーピオン",
    "投掷武器",
    "3520",
    "携带袋",
    "专用的1",
    "普通马",
    "名马",
    "移动力+1[马专用效果]",
    "3608",
    "3610",
    "パラディン专用",
    "专用的2",
    "3680",
    "アサシン专用",
    "遭到弓系武器的攻击后必定发动",
    "龙吐息1",
    "龙吐息2",
    "3710",
    "轻伤几率+33%",
    "3740",
    "ブラックナイト专用",
    "巫女专用",
    "ティコ",
    "（50-武器熟练度）%对自己造成伤害",
    "ホーリー",
    "パウクラッシュ",
    "神剣ヴァジラ2",
    "回复耐久",
    "3880"};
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

// An item's edit, the one of the weapon and item page's confirm and of the items table:
// `values`, with the effect code chosen as the entries of the two effect lists, written over
// the record as read. No rank for "实数武器/道具" nor for a rank without a name (−1: none
// chosen); a type without an entry (a value past the type list, as read) stays as read.
void encodeItemEdit(ItemValues values, itemeffect::Selection effect,
                    std::span<std::uint8_t, itemtable::kStride> record);

}  // namespace orvane::core
