#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/Gbk.h"
#include "core/text/LocationIni.h"
#include "support/TestImage.h"

using namespace orvane::core;
using orvane::test::makeSparseFile;
using orvane::test::makeSpecialFile;
using orvane::test::nullDevice;
using orvane::test::readAll;
using orvane::test::TempDir;
using orvane::test::writeAll;
using orvane::test::writeRange;

TEST(Gbk, ConvertsChineseAndKanaBothWays) {
    // "ナルコーゼ 镜像" in code page 936: kana of row 5, the long vowel mark A960, hanzi.
    const std::string gbk = "\xA5\xCA\xA5\xEB\xA5\xB3\xA9\x60\xA5\xBC \xBE\xB5\xCF\xF1";
    EXPECT_EQ(gbkToUtf8(gbk), "ナルコーゼ 镜像");
    EXPECT_EQ(utf8ToGbk("ナルコーゼ 镜像"), gbk);
}

TEST(Gbk, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(gbkToUtf8("a\xFF"
                        "b"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(gbkToUtf8("\xBE\xB5\x81"), "镜\uFFFD");  // a lead byte cut off at the end
    EXPECT_EQ(gbkToUtf8(std::string("\xFF\x00x", 3)), std::string("\uFFFD\0x", 5));
}

TEST(Gbk, TextWithoutGbkFormIsRefused) {
    EXPECT_FALSE(utf8ToGbk("image 🎮.iso"));
    EXPECT_FALSE(utf8ToGbk("\xC3"));  // not UTF-8
}

TEST(Gbk, SplitsLinesEndedByCrLfOrLf) {
    EXPECT_EQ(splitGbkLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(splitGbkLines("only"), (std::vector<std::string>{"only"}));
    EXPECT_EQ(splitGbkLines("x\r\n"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(splitGbkLines("\n\nz"), (std::vector<std::string>{"", "", "z"}));
    EXPECT_TRUE(splitGbkLines("").empty());
}

TEST(LocationIni, MissingFileGivesNothing) {
    TempDir dir;
    EXPECT_FALSE(readLocationIni(dir.path()));
}

TEST(LocationIni, ChinesePathRoundTripsInCodePage936WithoutLineEnd) {
    TempDir dir;
    const std::string path = "/home/玩家/游戏/镜像.iso";
    ASSERT_TRUE(writeLocationIni(dir.path(), path));
    EXPECT_EQ(readAll(dir.file("Location.ini")),
              "/home/\xCD\xE6\xBC\xD2/\xD3\xCE\xCF\xB7/\xBE\xB5\xCF\xF1.iso");
    EXPECT_EQ(readLocationIni(dir.path()), path);
}

TEST(LocationIni, OnlyTheFirstLineIsUsed) {
    TempDir dir;
    writeAll(dir.file("Location.ini"), "D:\\a.iso\r\nD:\\b.iso\r\n");
    EXPECT_EQ(readLocationIni(dir.path()), "D:\\a.iso");
    writeAll(dir.file("Location.ini"), "");
    EXPECT_EQ(readLocationIni(dir.path()), "");
}

TEST(LocationIni, EmptyPathWritesEmptyFile) {
    TempDir dir;
    ASSERT_TRUE(writeLocationIni(dir.path(), ""));
    EXPECT_EQ(readAll(dir.file("Location.ini")), "");
    EXPECT_EQ(readLocationIni(dir.path()), "");
}

TEST(LocationIni, PathsWithoutAGbkFormAreKeptAsUtf8AfterAMark) {
    TempDir dir;
    for (const std::string path : {"/home/게임/이미지.iso", "/d/🎮.iso"}) {
        writeAll(dir.file("Location.ini"), "old.iso");
        ASSERT_TRUE(writeLocationIni(dir.path(), path));
        EXPECT_EQ(readAll(dir.file("Location.ini")), "\xEF\xBB\xBF" + path);
        EXPECT_EQ(readLocationIni(dir.path()), path);
    }
    // A marked file of another program, with a line end, gives its first line.
    writeAll(dir.file("Location.ini"), "\xEF\xBB\xBF/a/b.iso\r\n/c.iso");
    EXPECT_EQ(readLocationIni(dir.path()), "/a/b.iso");
}

// Whatever stands at Location.ini's path, the editor's start reads a few bytes at most and
// never waits: a pipe, a huge file, a link to a device that never ends. Writing it never
// waits on a pipe either.
TEST(LocationIni, OddFilesAreReadBoundedAndNeverWaitedFor) {
    TempDir dir;
    const std::string ini = dir.file("Location.ini");
    makeSpecialFile(ini);
    EXPECT_FALSE(readLocationIni(dir.path()));
    EXPECT_FALSE(writeLocationIni(dir.path(), "/a.iso"));
    std::filesystem::remove_all(ini);
    std::error_code linked;
    std::filesystem::create_symlink(nullDevice(), ini, linked);
    if (!linked) {
        EXPECT_FALSE(readLocationIni(dir.path()));
    }
    std::filesystem::remove_all(ini);
    // A gigabyte whose first line is a path: that path, from the first bytes only.
    makeSparseFile(ini, 1ull << 30);
    writeRange(ini, 0, "/games/x.iso\r\n");
    EXPECT_EQ(readLocationIni(dir.path()), "/games/x.iso");
}
