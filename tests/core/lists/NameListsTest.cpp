/*
 * Checks the name lists against fixed facts: their sizes, sample entries and how they relate to
 * one another. The two parameterised tests run once for each row of kLists, one against the row's
 * size and samples, the other taking the whole list through GBK and back. The plain tests compare
 * the item lists index by index and ask for entries outside a list. Samples are compared as exact
 * text, so a trailing space in an entry counts.
 */
#include <gtest/gtest.h>

#include "core/lists/NameLists.h"
#include "core/text/Gbk.h"

using namespace orvane::core;

namespace {

struct ListCase {
    const char* name;
    // A function and not the list itself, so filling kLists at start-up builds no list; the tests
    // call it when they run.
    const std::vector<std::string>& (*list)();
    std::size_t size;
    // Samples at the start, the middle and the end: entry number and exact text.
    std::vector<std::pair<int, const char*>> samples;
};

// googletest finds this by argument type and prints the row's name in messages instead of its raw
// bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

const ListCase kLists[] = {
    {"ItemNames",
     itemNames,
     643,
     {{0, ""},
      {1, "ダガー"},
      {6, "ナルコーゼ "},
      {284, "暗予备2 暗 "},
      {441, "太阳の护符 "},
      {613, "やせた马(LM)"},
      {642, "スリーブライアー"}}},
    {"ItemNamesWithoutEmpty",
     itemNamesWithoutEmpty,
     642,
     {{0, "ダガー"}, {5, "ナルコーゼ "}, {640, "魔神の指轮"}, {641, "スリーブライアー"}}},
    {"ItemNamesWithGroupLetters",
     itemNamesWithGroupLetters,
     643,
     {{0, ""},
      {1, "Bダガー"},
      {2, "ポイズンダガー"},
      {33, "Jショートソード"},
      {97, "Qピラム"},
      {145, "Fハンドアクス"},
      {193, "Gライトボウ"},
      {253, "Mファイヤー"},
      {329, "D王国兵丸盾"},
      {401, "S木の矢"},
      {429, "W精度の腕轮"},
      {461, "YポーションⅠ"},
      {487, "A金货"},
      {517, "Hやせた马"},
      {518, "普通の马"},
      {642, "スリーブライアー"}}},
    {"ClassNames",
     classNames,
     244,
     {{0, "ロード"}, {4, "アポステル【女】"}, {16, "——"}, {164, "NULL"}, {243, "宫廷司祭"}}},
    {"SkillNames", skillNames, 91, {{0, ""}, {1, "开锁"}, {29, "自在移动 "}, {90, "峰打ち"}}},
    {"AllyNames", allyNames, 35, {{0, "リース"}, {1, "ウォード"}, {34, "パラミティース"}}},
    {"AllyAndSkillNames",
     allyAndSkillNames,
     125,
     {{0, "リース"}, {34, "パラミティース"}, {35, "开锁"}, {124, "峰打ち"}}},
    {"ChapterNames",
     chapterNames,
     41,
     {{0, "第1章 戦う理由"},
      {20, "古の宝珠"},
      {37, "EX1  ラーズの祭壇"},
      {40, "EX4  奪われた宝剣"}}},
    {"WeaponTypeNames", weaponTypeNames, 25, {{0, "短剑"}, {12, "雷"}, {24, "道具等"}}},
    {"WeaponEffectNames",
     weaponEffectNames,
     18,
     {{0, ""}, {1, "伤害减半（几率）"}, {17, "未知效果"}}},
    {"AccessoryEffectNames",
     accessoryEffectNames,
     11,
     {{0, ""}, {5, "物理伤害反弹（几率）"}, {10, "暗反击伤害（反击值）"}}},
    {"EnemyActionNames", enemyActionNames, 16, {{0, "0无"}, {9, "9逃跑"}, {15, "15射击机"}}},
    {"MoveTypeNames", moveTypeNames, 15, {{0, "骑马"}, {7, "一般"}, {14, "NULL"}}},
    {"HorseNames", horseNames, 13, {{0, ""}, {1, "せた马"}, {12, "ティコ"}}},
    {"WeaponRankNames", weaponRankNames, 7, {{0, "S"}, {3, "C"}, {6, "F"}}},
};

class NameLists : public testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(NameLists, HasItsSizeAndExactEntries) {
    const ListCase& c = GetParam();
    const auto& list = c.list();
    EXPECT_EQ(list.size(), c.size);
    for (const auto& [n, text] : c.samples) EXPECT_EQ(nameAt(list, n), text) << "entry " << n;
}

TEST_P(NameLists, EveryEntryHasAGbkForm) {
    const auto& list = GetParam().list();
    for (std::size_t n = 0; n < list.size(); ++n) {
        // The result is empty when a character has no GBK form; ASSERT stops there because the
        // next line dereferences it.
        const auto gbk = utf8ToGbk(list[n]);
        ASSERT_TRUE(gbk) << "entry " << n << " \"" << list[n] << "\"";
        EXPECT_EQ(gbkToUtf8(*gbk), list[n]) << "entry " << n;  // and comes back unchanged
    }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, NameLists, testing::ValuesIn(kLists),
                         [](const auto& test) { return std::string(test.param.name); });

// Entry 0 of itemNames is the empty one the other list leaves out: item 642 is at 642 here and at
// 641 there, the last index of both.
TEST(NameLists, ItemListsNameTheSameItemOneIndexApart) {
    for (std::size_t item = 1; item <= 642; ++item) {
        ASSERT_EQ(itemNames()[item], itemNamesWithoutEmpty()[item - 1]) << item;
    }
}

TEST(NameLists, OnlyTwelveEntriesCarryAGroupLetter) {
    int lettered = 0;
    for (std::size_t n = 0; n < 643; ++n) {
        if (itemNamesWithGroupLetters()[n] != itemNames()[n]) {
            ++lettered;
            // The letter is a single byte, so cutting one byte off "Bダガー" leaves "ダガー".
            EXPECT_EQ(itemNamesWithGroupLetters()[n].substr(1), itemNames()[n]);
        }
    }
    // These are the twelve samples in kLists that begin with a letter, from entry 1 to entry 517.
    EXPECT_EQ(lettered, 12);
}

// The list has entries 0 to 6, so 7 is the first index past its end.
TEST(NameLists, OutOfRangeEntryIsEmpty) {
    EXPECT_EQ(nameAt(weaponRankNames(), 7), "");
    EXPECT_EQ(nameAt(weaponRankNames(), -1), "");
}
