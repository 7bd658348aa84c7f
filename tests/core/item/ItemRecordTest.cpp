/*
 * Checks that item records survive decoding and encoding, and that effect codes map to the right
 * list. decodeItem turns the bytes into values, and encodeItem writes them over an existing
 * record, so bits it does not own keep what the record held before. Byte 28 is the exception to a
 * plain round trip, as it is rebuilt from the attack count and the women-only flag.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/item/ItemRecord.h"

using namespace orvane::core;
using namespace orvane::core::itemfield;

namespace {
// Works out byte 28 independently of the encoder. The highest set bit from 7 down to 2 gives the
// count, or 1 if none is set; the flag holds only when bit 1 stands alone or with a single count
// bit. So 6 stays 6 (count 2, flag set), while 0x86 becomes 0x80.
int expectedByte28(std::uint8_t b) {
    int count = 1;
    for (int c = 7; c >= 2; --c) {
        if (b >> c) {
            count = c;
            break;
        }
    }
    const bool women = b == 2 || b == 6 || b == 10 || b == 18 || b == 34 || b == 66 || b == 130;
    return (count >= 2 ? 1 << count : 0) | (women ? 2 : 0);
}
}  // namespace

TEST(ItemRecord, DecodeThenEncodeChangesOnlyTheBitsWrittenByRule) {
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        ItemBytes original;
        for (auto& b : original) b = static_cast<std::uint8_t>(rng());
        // Encoding over a copy of the original exposes any stray write to bits outside the fields.
        ItemBytes encoded = original;
        encodeItem(decodeItem(original), encoded);
        ItemBytes expected = original;
        expected[22] &= 0x3F;  // bits 182–183 → 0
        expected[28] = static_cast<std::uint8_t>(expectedByte28(original[28]));  // one-hot count
        ASSERT_EQ(encoded, expected) << "round " << round;
    }
}

TEST(ItemRecord, SignedFieldsAndAttackCount) {
    ItemBytes r{};
    ItemValues v = decodeItem(r);
    v.field(kDefence) = -30;
    v.field(kPrice) = 65535;
    v.field(kCriticalTaken) = 5;
    v.rank = 2;
    v.attackCount = 7;
    v.womenOnly = true;
    encodeItem(v, r);
    EXPECT_EQ(kDefence.read(r), -30);
    EXPECT_EQ(r[12] & 0x3F, 34);  // −30 as a 6-bit pattern
    EXPECT_EQ(r[8], 0xFF);
    EXPECT_EQ(r[9], 0xFF);
    // Count 7 gives 1 << 7 = 0x80, and the women-only flag adds 2.
    EXPECT_EQ(r[28], 0x82);
    const ItemValues back = decodeItem(r);
    EXPECT_EQ(back.rank, 2);
    EXPECT_EQ(back.field(kCriticalTaken), 5);
    EXPECT_EQ(back.attackCount, 7);
    EXPECT_TRUE(back.womenOnly);

    for (const auto& [count, stored] : {std::pair{1, 0}, {2, 4}, {7, 128}}) {
        v.attackCount = count;
        v.womenOnly = false;
        encodeItem(v, r);
        EXPECT_EQ(r[28], stored) << count;
    }
    // Two count bits are set here: the higher one decides the count, and the flag is not
    // recognised beside both.
    r[28] = 0x86;
    const ItemValues odd = decodeItem(r);
    EXPECT_EQ(odd.attackCount, 7);
    EXPECT_FALSE(odd.womenOnly);
}

TEST(ItemRecord, UnlimitedRangeIsThirtyOneInTheRecord) {
    ItemBytes r{};
    kMaxRange.write(r, 31);
    ItemValues v = decodeItem(r);
    EXPECT_TRUE(v.unlimitedRange);
    // The field stops at 30, so only the flag carries the 31, and encoding writes 31 back because
    // of it.
    EXPECT_EQ(v.field(kMaxRange), 30);
    encodeItem(v, r);
    EXPECT_EQ(kMaxRange.read(r), 31);
    v.unlimitedRange = false;
    v.field(kMaxRange) = 0;
    encodeItem(v, r);
    EXPECT_EQ(kMaxRange.read(r), 0);
}

TEST(ItemRecord, KeptTypeLeavesItsBitsAndTheBaseAttack) {
    ItemBytes r{};
    // 0xFE is 111 11110 in bits: the low five give type 30.
    r[0] = 0xFE;  // type 30, base attack bits 5–7 set
    r[1] = 0x07;
    ItemValues v = decodeItem(r);
    EXPECT_EQ(v.type, 30);
    encodeItem(v, r, {.keepType = true});
    EXPECT_EQ(r[0], 0xFE);
    EXPECT_EQ(r[1] & 0x07, 0x07);
}

TEST(ItemEffect, CodesMapToTheirListsByType) {
    using itemeffect::Selection;
    const struct {
        int code, type, weapon, accessory;
    } cases[] = {
        {0, 1, 0, 0},    {100, 1, 1, 0}, {125, 1, 17, 0}, {117, 23, 0, 1}, {132, 19, 0, 10},
        {104, 23, 0, 3}, {104, 1, 3, 0}, {104, 19, 3, 0}, {101, 1, 0, 0},  {255, 23, 0, 0},
    };
    for (const auto& c : cases) {
        const Selection s = itemeffect::decode(c.code, c.type);
        EXPECT_EQ(s.weapon, c.weapon) << c.code << "/" << c.type;
        EXPECT_EQ(s.accessory, c.accessory) << c.code << "/" << c.type;
        // These two codes decode to no selection, so encoding cannot bring them back.
        if (c.code != 101 && c.code != 255) {
            EXPECT_EQ(itemeffect::encode(s), c.code);
        }
    }
    EXPECT_EQ(itemeffect::encode({-1, -1}), 0);
    EXPECT_EQ(itemeffect::comboForType(0), itemeffect::Combo::Weapon);
    EXPECT_EQ(itemeffect::comboForType(22), itemeffect::Combo::Weapon);
    // Type 18 lies between the weapon types 0 and 22, so the choice is not a single cut-off.
    EXPECT_EQ(itemeffect::comboForType(18), itemeffect::Combo::Accessory);
    EXPECT_EQ(itemeffect::comboForType(23), itemeffect::Combo::Accessory);
    EXPECT_EQ(itemeffect::comboForType(24), itemeffect::Combo::None);
    EXPECT_EQ(itemeffect::comboForType(31), itemeffect::Combo::None);
}
