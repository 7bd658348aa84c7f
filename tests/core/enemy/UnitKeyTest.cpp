/*
 * Checks that unitKey and parseUnitKey agree on one spelling: the key prints the zero-based
 * chapter plus one, while block and unit stay zero-based. Parsing accepts lower case but no other
 * deviation.
 */
#include <gtest/gtest.h>

#include "core/enemy/UnitKey.h"

using orvane::core::parseUnitKey;
using orvane::core::unitKey;

TEST(UnitKey, OnlyTheKeysOwnSpellingNamesAUnit) {
    EXPECT_EQ(unitKey({9, 3, 0}), "C10-B3-U00");
    // Chapter and unit need two digits, so U0 is refused. An overlong number must give no key
    // instead of wrapping into a valid chapter.
    const struct {
        const char* text;
        int chapter, block, unit;  // chapter −1: no key
    } cases[] = {
        {"C10-B3-U00", 9, 3, 0},     {"c01-b0-u12", 0, 0, 12},
        {"C41-B12-U99", 40, 12, 99}, {"C4-B3-U0", -1, 0, 0},  // not as the tables print it
        {"C42-B0-U00", -1, 0, 0},                             // no such chapter
        {"C00-B0-U00", -1, 0, 0},    {"C10-B3-U00x", -1, 0, 0},
        {"C10-B-1-U00", -1, 0, 0},   {"C99999999999999999999-B0-U00", -1, 0, 0},
        {"9.3.2", -1, 0, 0},         {"", -1, 0, 0},
    };
    for (const auto& c : cases) {
        const auto a = parseUnitKey(c.text);
        ASSERT_EQ(a.has_value(), c.chapter >= 0) << c.text;
        if (!a) continue;
        EXPECT_EQ(a->chapter, c.chapter) << c.text;
        EXPECT_EQ(a->block, c.block) << c.text;
        EXPECT_EQ(a->unit, c.unit) << c.text;
    }
}
