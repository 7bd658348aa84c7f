/*
 * Pins the byte layout of class records from two sides: random records decoded and encoded again
 * may change only in the bits the encoder sets by rule, and hand-built records show where single
 * fields lie. encodeClass writes into a record that already holds bytes, so whatever it does not
 * set must survive. The movement mode also decides the riding flag in byte 4, unless keepMoveMode
 * leaves both as read.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/class/ClassRecord.h"

using namespace orvane::core;

namespace {
ClassBytes randomRecord(std::mt19937& rng) {
    ClassBytes r;
    for (auto& b : r) b = static_cast<std::uint8_t>(rng());
    return r;
}
}  // namespace

TEST(ClassRecord, DecodeThenEncodeChangesOnlyTheBitsWrittenByRule) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 2000; ++round) {
        const ClassBytes original = randomRecord(rng);
        const ClassValues v = decodeClass(original);
        ClassBytes encoded = original;
        // The mode is a four-bit field, so 13 of its 16 values count as unknown. About 375 of the
        // 2000 rounds therefore take the path that rewrites the riding flag.
        const bool unknownMode = v.moveMode > 2;
        encodeClass(v, encoded, {.keepMoveMode = unknownMode});

        ClassBytes expected = original;
        expected[6] &= 0xFE;                            // byte 6 bit 0 → 0
        // Decoding ticks no shield when bit 7 is set, so bits 4–6 are lost along with bit 7
        // itself: 0xF3 becomes 0x03.
        if (original[27] & 0x80) expected[27] &= 0x0F;  // bit 7 set: no shields kept
        if (!unknownMode) {                             // riding flag follows the mode
            expected[4] =
                static_cast<std::uint8_t>((expected[4] & 0x7F) | (v.moveMode == 1 ? 0x80 : 0));
        }
        ASSERT_EQ(encoded, expected) << "round " << round;
    }
}

TEST(ClassRecord, FieldsLieWhereTheTableSays) {
    ClassBytes r{};
    ClassValues v;
    v.hitPoints = 50;                            // word 0 bits 21–27
    v.strength = 30;                             // bits 0–4
    v.moveMode = 2;                              // bits 28–31
    v.experience = 99;                           // byte 4 bits 0–6
    v.moveType = 14;                             // byte 6 bits 1–7
    v.movement = 15;                             // word 8 bits 0–3
    v.weaponTypes = 1u << classfield::kBowType;  // word 8 bit 12 = byte 9 bit 4
    v.largeShield = true;                        // byte 27 bit 6
    v.proficiencies[0] = 60;                     // word 28 bits 7–12
    v.proficiencies[13] = 60;                    // word 36 bits 24–29
    SkillFlags::set(v.skills, SkillFlags::bitOfSkill(90), true);
    encodeClass(v, r);
    EXPECT_EQ(r[0], 30);
    // Hit points straddle two bytes: the low three bits of 50 give 0x40 here, and the remaining 6
    // shares byte 3 with mode 2, giving 0x26.
    EXPECT_EQ(r[2], static_cast<std::uint8_t>((50 << 5) & 0xFF));
    EXPECT_EQ(r[3], static_cast<std::uint8_t>((50 >> 3) | 0x20));
    EXPECT_EQ(r[4], 99);
    EXPECT_EQ(r[6], 28);
    EXPECT_EQ(r[8], 0x0F);
    EXPECT_EQ(r[9], 0x10);
    EXPECT_EQ(r[23], 0x20);  // skill 90: bit 93
    EXPECT_EQ(r[27], 0x40);
    // The field's lowest bit is the top bit of byte 28 and its other five are in byte 29: 0 | 30
    // << 1 = 60.
    EXPECT_EQ(r[28] >> 7 | (r[29] & 0x1F) << 1, 60);
    EXPECT_EQ(r[39] & 0x3F, 60);
    EXPECT_EQ(decodeClass(r).proficiencies[13], 60);
}

TEST(ClassRecord, RidingFlagFollowsTheMovementMode) {
    ClassBytes r{};
    r[3] = 0x10;  // mode 1, riding flag clear as read
    ClassValues v = decodeClass(r);
    EXPECT_EQ(v.moveMode, 1);
    encodeClass(v, r);
    EXPECT_EQ(r[4] & 0x80, 0x80);
    v.moveMode = 2;
    encodeClass(v, r);
    EXPECT_EQ(r[3] >> 4, 2);
    EXPECT_EQ(r[4] & 0x80, 0);
}

TEST(ClassRecord, BraceletAndShieldsOnLoad) {
    // Shield bits 4, 5 and 6 are small, medium and large. Bit 7 unticks them all yet still rules
    // out the bracelet, so the last row has neither.
    const struct {
        std::uint8_t byte9, byte27;
        bool bracelet, s, m, l;
    } cases[] = {
        {0x00, 0x00, true, false, false, false},   // no bow, crossbow or shield
        {0x10, 0x00, false, false, false, false},  // bow
        {0x20, 0x00, false, false, false, false},  // crossbow
        {0x00, 0x0F, true, false, false, false},   // only kept bits in byte 27
        {0x00, 0x50, false, true, false, true},
        {0x00, 0xF0, false, false, false, false},  // bit 7: no shield ticked
        {0x00, 0x80, false, false, false, false},
    };
    for (const auto& c : cases) {
        ClassBytes r{};
        r[9] = c.byte9;
        r[27] = c.byte27;
        const ClassValues v = decodeClass(r);
        EXPECT_EQ(v.bracelet, c.bracelet) << int(c.byte9) << "/" << int(c.byte27);
        EXPECT_EQ(v.smallShield, c.s);
        EXPECT_EQ(v.mediumShield, c.m);
        EXPECT_EQ(v.largeShield, c.l);
    }
}

TEST(ClassRecord, KeptModeAndTypeStayAsRead) {
    ClassBytes r{};
    r[3] = 0x5F;  // mode 5, top bits of 生命 set
    r[4] = 0x80;  // riding flag
    r[6] = 0xF1;  // movement type 120, bit 0 set
    ClassValues v = decodeClass(r);
    v.hitPoints = 3;
    v.experience = 7;
    // Keeping the type still clears bit 0 of byte 6: 0xF1 becomes 0xF0, which is type 120 as
    // before.
    encodeClass(v, r, {.keepMoveMode = true, .keepMoveType = true});
    EXPECT_EQ(r[3] >> 4, 5);
    EXPECT_EQ(classfield::kHitPoints.read(r), 3);  // 生命 written in full
    EXPECT_EQ(r[4], 0x87);
    EXPECT_EQ(r[6], 0xF0);
}
