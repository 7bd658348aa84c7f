/*
 * Pins the mapping between skill numbers, bits of the stored field, check box ids and captions.
 * Each direction is tested against literal numbers at the edges, then over all skills by a round
 * trip. Bits without a skill are tested apart, since they still have boxes and can still be set.
 * The last test fixes where a bit lies in the bytes of the field.
 */
#include <gtest/gtest.h>

#include "core/lists/NameLists.h"
#include "core/lists/SkillFlags.h"

using namespace orvane::core;

// Two bits are skipped after every 30 skills: skill 30 is bit 29, skill 31 bit 32, skill 61 bit
// 64. Box ids jump after the first eight bits: bit 7 is 1013 + 7 = 1020, bit 8 is 1021 + 8 = 1029.
TEST(SkillFlags, SkillBitBoxAndCaptionAtTheEdges) {
    const struct {
        int skill, bit, box;
        const char* caption;
    } cases[] = {
        {1, 0, 1013, "开锁"},      {8, 7, 1020, "手加减"},     {9, 8, 1029, "连续"},
        {18, 17, 1038, "指挥官 "}, {21, 20, 1041, "シャトウ"}, {30, 29, 1050, "全力回避"},
        {31, 32, 1053, "斧防御"},  {60, 61, 1082, "大剑"},     {61, 64, 1085, "名马骑乘"},
        {85, 88, 1109, "强健II"},  {90, 93, 1114, "峰打"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkillFlags::bitOfSkill(c.skill), c.bit) << c.skill;
        EXPECT_EQ(SkillFlags::skillOfBit(c.bit), c.skill) << c.bit;
        EXPECT_EQ(SkillFlags::checkBoxOfBit(c.bit), c.box) << c.bit;
        EXPECT_EQ(SkillFlags::bitOfCheckBox(c.box), c.bit) << c.box;
        EXPECT_EQ(SkillFlags::caption(c.bit), c.caption) << c.bit;
    }
    EXPECT_EQ(skillNames()[21], "影");  // the box caption differs from the list name
}

TEST(SkillFlags, SixBitsHoldNoSkillAndHaveHiddenBoxes) {
    int hidden = 0;
    for (int bit = 0; bit < SkillFlags::kBits; ++bit) {
        if (!SkillFlags::isHiddenBit(bit)) continue;
        ++hidden;
        EXPECT_EQ(SkillFlags::skillOfBit(bit), 0) << bit;
        EXPECT_EQ(SkillFlags::caption(bit), "??") << bit;
    }
    EXPECT_EQ(hidden, 6);
    for (int bit : {30, 31, 62, 63, 94, 95}) EXPECT_TRUE(SkillFlags::isHiddenBit(bit)) << bit;
    EXPECT_EQ(SkillFlags::checkBoxOfBit(95), 1116);
    // One id before the first box, both ends of the gap between 1020 and 1029, and one past the
    // last box.
    for (int id : {1012, 1021, 1028, 1117}) EXPECT_EQ(SkillFlags::bitOfCheckBox(id), -1) << id;
    EXPECT_EQ(SkillFlags::bitOfSkill(0), -1);
    EXPECT_EQ(SkillFlags::bitOfSkill(91), -1);
}

TEST(SkillFlags, EverySkillMapsToOneBitAndBack) {
    // Coming back to the same number also proves that no two skills share a bit.
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill) {
        EXPECT_EQ(SkillFlags::skillOfBit(SkillFlags::bitOfSkill(skill)), skill);
    }
}

TEST(SkillFlags, BitsLieInTheirByteOfTheField) {
    SkillFlags::Field field{};
    SkillFlags::set(field, 93, true);  // skill 90: byte 11, bit 5
    SkillFlags::set(field, 32, true);  // skill 31: byte 4, bit 0
    SkillFlags::set(field, 31, true);  // a hidden bit
    // Bit 31 is byte 3, bit 7, hence 0x80: set stores a hidden bit like any other.
    EXPECT_EQ(field, (SkillFlags::Field{0, 0, 0, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0x20}));
    EXPECT_TRUE(SkillFlags::test(field, 93));
    SkillFlags::set(field, 93, false);
    EXPECT_FALSE(SkillFlags::test(field, 93));
    EXPECT_EQ(field[11], 0);
}
