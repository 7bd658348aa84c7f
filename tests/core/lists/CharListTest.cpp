#include <gtest/gtest.h>

#include "core/enemy/EnemyList.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/text/Gbk.h"
#include "support/TestImage.h"

using namespace orvane::core;
using orvane::test::TempDir;

TEST(CharList, LinesAreReadInCodePage936AndPaddedToTheCount) {
    TempDir dir;
    EXPECT_FALSE(readCharList(dir.path(), kCharListNames));
    ASSERT_TRUE(writeGbkText(dir.file("CharList.txt"), "（无）\r\nリース\nクリス\r\n"));
    const auto names = readCharList(dir.path(), kCharListNames);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 1566u);
    EXPECT_EQ((*names)[0], "（无）");
    EXPECT_EQ((*names)[1], "リース");
    EXPECT_EQ((*names)[2], "クリス");
    EXPECT_EQ((*names)[3], "");
    EXPECT_EQ(readCharList(dir.path(), kCharListOwners)->size(), 1567u);
}

// Files that are no name list cannot make the editor hang or fill its memory: a pipe is not
// opened, a huge file without line ends is read no further than the wanted lines could take.
TEST(CharList, HostileFilesAreBounded) {
    TempDir dir;
    orvane::test::makeSpecialFile(dir.file("CharList.txt"));
    orvane::test::makeSpecialFile(dir.file("EnemyList.txt"));
    EXPECT_FALSE(readCharList(dir.path(), kCharListNames));
    EXPECT_FALSE(readEnemySection(dir.path(), chapterNames()[0]));

    TempDir big;
    orvane::test::makeSparseFile(big.file("CharList.txt"), 1ull << 34);  // 16 GiB of zeros
    orvane::test::makeSparseFile(big.file("EnemyList.txt"), 1ull << 34);
    const auto names = readCharList(big.path(), kCharListNames);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 1566u);
    EXPECT_LE((*names)[0].size(), 4096u * 3);  // cut, and made UTF-8
    EXPECT_FALSE(readEnemySection(big.path(), chapterNames()[0]));
}
