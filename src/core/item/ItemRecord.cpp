/*
 * Turns a 56-byte item record into plain values and back. decodeItem splits the packed bits into
 * numbers, flags and the attack count; encodeItem lays them over the record as read, so bits it
 * has no field for survive. encodeItemEdit first settles the effect code, rank and type, then
 * hands over to encodeItem.
 */
#include "core/item/ItemRecord.h"

#include <algorithm>

namespace orvane::core {

using namespace itemfield;

namespace itemeffect {

Combo comboForType(int type) {
    if ((type >= 0 && type <= 17) || type == 21 || type == 22) return Combo::Weapon;
    if ((type >= 18 && type <= 20) || type == kAccessoryType) return Combo::Accessory;
    return Combo::None;
}

Selection decode(int code, int type) {
    // Code 104 is entry 3 of both lists, so the type must decide before the searches: the weapon
    // loop would otherwise take it for accessories too.
    if (code == 104) return type == kAccessoryType ? Selection{0, 3} : Selection{3, 0};
    for (std::size_t i = 1; i < kWeaponCodes.size(); ++i) {
        if (kWeaponCodes[i] == code) return {static_cast<int>(i), 0};
    }
    for (std::size_t i = 1; i < kAccessoryCodes.size(); ++i) {
        if (kAccessoryCodes[i] == code) return {0, static_cast<int>(i)};
    }
    return {};
}

int encode(Selection s) {
    const int weapon = s.weapon > 0 && s.weapon < static_cast<int>(kWeaponCodes.size())
                           ? kWeaponCodes[static_cast<std::size_t>(s.weapon)]
                           : 0;
    const int accessory = s.accessory > 0 && s.accessory < static_cast<int>(kAccessoryCodes.size())
                              ? kAccessoryCodes[static_cast<std::size_t>(s.accessory)]
                              : 0;
    // With one entry at 0 the sum is the other's code: {0, 3} gives 0 + 104.
    return weapon + accessory;
}

}  // namespace itemeffect

namespace {
// Fields are matched by their start bit alone. One outside kNumeric yields its size, on which at()
// in field() throws.
std::size_t indexOf(const BitField& f) {
    for (std::size_t i = 0; i < kNumeric.size(); ++i) {
        if (kNumeric[i].start == f.start) return i;
    }
    return kNumeric.size();  // not a numeric field: a programming error caught by the tests
}
}  // namespace

int& ItemValues::field(const BitField& f) { return numeric.at(indexOf(f)); }
int ItemValues::field(const BitField& f) const { return numeric.at(indexOf(f)); }

ItemValues decodeItem(std::span<const std::uint8_t, itemtable::kStride> record) {
    ItemValues v;
    v.type = static_cast<int>(kType.read(record));
    for (std::size_t i = 0; i < kNumeric.size(); ++i)
        v.numeric[i] = static_cast<int>(kNumeric[i].read(record));
    // A stored 31 becomes the flag plus 30, the top of the box's range; a stored 30 leaves the
    // flag false.
    if (v.field(kMaxRange) == 31) {
        v.unlimitedRange = true;
        v.field(kMaxRange) = 30;
    }
    v.rank = static_cast<int>(kRank.read(record));
    const int byte28 = static_cast<int>(kByte28.read(record));
    v.attackCount = 1;
    // The highest set bit from 7 down to 2 wins: 20 (bits 4 and 2) gives 4.
    for (int count = 7; count >= 2; --count) {
        if (byte28 >> count) {
            v.attackCount = count;
            break;
        }
    }
    // Women only counts when nothing but that bit and one attack bit is set.
    v.womenOnly = byte28 == 2 || byte28 == 6 || byte28 == 10 || byte28 == 18 || byte28 == 34 ||
                  byte28 == 66 || byte28 == 130;
    std::copy_n(record.begin() + kFlagByte, kFlagBytes, v.flags.begin());
    return v;
}

void encodeItem(const ItemValues& v, std::span<std::uint8_t, itemtable::kStride> record,
                ItemEncodeOptions options) {
    if (!options.keepType) kType.write(record, v.type);
    for (std::size_t i = 0; i < kNumeric.size(); ++i) kNumeric[i].write(record, v.numeric[i]);
    // Must follow the loop, which has just written the plain number into these bits.
    if (v.unlimitedRange) kMaxRange.write(record, 31);
    kRank.write(record, v.rank);
    kBits182.write(record, 0);
    // A count of 1 sets no bit; 4 with women only writes 16 | 2 = 18, which decodeItem reads back
    // as both.
    const int attackBit = v.attackCount >= 2 && v.attackCount <= 7 ? 1 << v.attackCount : 0;
    kByte28.write(record, attackBit | (v.womenOnly ? 2 : 0));
    std::copy(v.flags.begin(), v.flags.end(), record.begin() + kFlagByte);
}

void encodeItemEdit(ItemValues v, itemeffect::Selection effect,
                    std::span<std::uint8_t, itemtable::kStride> record) {
    v.field(itemfield::kEffectCode) = itemeffect::encode(effect);
    const int rankFree =
        (v.flags[itemfield::kRankFreeFlag / 8] >> (itemfield::kRankFreeFlag % 8)) & 1;
    if (rankFree || v.rank < 0 || v.rank > itemdefs::kRank.last()) v.rank = 0;
    encodeItem(v, record, {.keepType = v.type > itemdefs::kType.last()});
}

}  // namespace orvane::core
