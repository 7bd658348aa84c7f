// The operating system's files as the core sees them, the same on every system it is built for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/journal/Journal.h"
#include "core/platform/Files.h"
#include "core/platform/Process.h"
#include "support/TestImage.h"

using namespace orvane::core::platform;
using namespace orvane::test;

namespace {

OpenOptions options(Access access, Disposition disposition, bool exclusive = false,
                    bool regularOnly = false) {
    OpenOptions o;
    o.access = access;
    o.disposition = disposition;
    o.exclusive = exclusive;
    o.regularOnly = regularOnly;
    return o;
}

}  // namespace

TEST(Files, CreatingNewNeverTouchesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.file("list.txt");
    writeAll(path, "the user's own");
    Failure why = Failure::None;
    EXPECT_FALSE(File::open(path, options(Access::Write, Disposition::CreateNew), &why));
    EXPECT_EQ(why, Failure::Exists);
    EXPECT_EQ(readAll(path), "the user's own");

    auto made = File::open(dir.file("new.txt"), options(Access::Write, Disposition::CreateNew));
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->writeAt(3, "xy", 2));
    ASSERT_TRUE(made->close());
    EXPECT_EQ(readAll(dir.file("new.txt")), std::string("\0\0\0xy", 5));

    auto replaced = File::open(path, options(Access::Write, Disposition::Replace));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), 0u);
}

TEST(Files, OnlyRegularFilesAreOpenedWhenAskedAndNothingWaits) {
    TempDir dir;
    makeSpecialFile(dir.file("special"));
    std::filesystem::create_directory(dir.file("dir"));
    for (const std::string& path : {dir.file("special"), dir.file("dir"), nullDevice()}) {
        Failure why = Failure::None;
        EXPECT_FALSE(
            File::open(path, options(Access::Read, Disposition::Existing, false, true), &why))
            << path;
        EXPECT_EQ(why, Failure::NotRegular) << path;
        EXPECT_FALSE(inspect(path).regular) << path;
    }
    Failure why = Failure::None;
    EXPECT_FALSE(File::open(dir.file("none"), {}, &why));
    EXPECT_EQ(why, Failure::Missing);
    EXPECT_EQ(inspect(dir.file("none")).failure, Failure::Missing);
    EXPECT_EQ(inspect(dir.file("none/deeper")).failure, Failure::Missing);
}

TEST(Files, AnExclusiveHandleKeepsEveryOtherOpenOut) {
    TestImage image;
    const OpenOptions exclusive = options(Access::ReadWrite, Disposition::Existing, true);
    for (auto kind : {ForeignLock::Editor, ForeignLock::OtherProgram}) {
        ForeignLock lock(image.path(), kind);
        Failure why = Failure::None;
        EXPECT_FALSE(File::open(image.path(), exclusive, &why)) << kind;
        EXPECT_EQ(why, Failure::Locked) << kind;
        // Asking about the file is still allowed.
        EXPECT_TRUE(inspect(image.path()).regular);
        EXPECT_EQ(inspect(image.path()).size, TestImage::kSmall);
    }
    auto held = File::open(image.path(), exclusive);
    ASSERT_TRUE(held);
    Failure why = Failure::None;
    EXPECT_FALSE(File::open(image.path(), exclusive, &why));
    EXPECT_EQ(why, Failure::Locked);
    EXPECT_TRUE(sameFile(image.path(), image.path()));
}

// The undo journal is found by the image's full path: every way of naming one image must lead to
// its one journal, and two images never share one.
TEST(Files, EverySpellingOfAnImageNamesItsOneJournal) {
    TestImage image;
    TempDir home;
    const std::string journal = orvane::core::journal::journalPath(home.path(), image.path());
    const std::string dir = image.dir().path();
    std::filesystem::create_directory(image.dir().file("sub"));
    std::vector<std::string> spellings = otherSpellings(image.path());
    spellings.push_back(dir + "/./image.iso");
    spellings.push_back(dir + "/sub/../image.iso");
    for (const std::string& spelling : spellings) {
        EXPECT_TRUE(sameFile(spelling, image.path())) << spelling;
        EXPECT_EQ(absolutePath(spelling), absolutePath(image.path())) << spelling;
        EXPECT_EQ(orvane::core::journal::journalPath(home.path(), spelling), journal) << spelling;
    }
    TestImage other;
    EXPECT_FALSE(sameFile(other.path(), image.path()));
    EXPECT_NE(orvane::core::journal::journalPath(home.path(), other.path()), journal);
}

// Folders nested deeper than Windows' old 260-character limit on paths.
TEST(Files, PathsLongerThanTheOldWindowsLimitWork) {
    TempDir dir;
    std::string deep = dir.path();
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'd') + "镜像";
        ASSERT_TRUE(makeDirectory(deep)) << deep;
    }
    const std::string path = deep + "/image.iso";
    auto made = File::open(path, options(Access::ReadWrite, Disposition::CreateNew, true));
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->writeAt(0, "long", 4));
    ASSERT_TRUE(made->close());
    EXPECT_TRUE(inspect(path).regular);
    EXPECT_TRUE(sameFile(path, deep + "/../" + deep.substr(deep.rfind('/') + 1) + "/image.iso"));
    ASSERT_TRUE(replaceFile(path, path + ".2"));
    std::FILE* f = openStream(path + ".2", "rb");
    ASSERT_TRUE(f);
    char got[4] = {};
    EXPECT_EQ(std::fread(got, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(got, 4), "long");
    EXPECT_TRUE(removeFile(path + ".2"));
    EXPECT_EQ(inspect(path + ".2").failure, Failure::Missing);
}

// Text for a console goes out as UTF-16 only where the stream is a Windows console; a file or a
// pipe gets the UTF-8 bytes unchanged, so that a redirected dump is the same file everywhere.
TEST(Files, TextToAFileOrAPipeIsTheBytesAsWritten) {
    TempDir dir;
    const std::string path = dir.file("out.txt");
    std::FILE* file = openStream(path, "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(isWideConsole(file));
    const std::string text = "items 45 サンダーソード: base_attack 15 → 10\n";
    EXPECT_TRUE(writeText(file, text));
    std::fclose(file);
    EXPECT_EQ(readAll(path), text);
    // The test's own standard output is a pipe or a file under ctest.
    EXPECT_FALSE(isWideConsole(stdout));
}

// What the removal of a killed command's private files relies on: the names in a directory,
// Chinese ones too, and whether a process is running.
TEST(Files, TheNamesInADirectoryAndWhetherAProcessRuns) {
    TempDir dir;
    writeAll(dir.file("a.tsv"), "x");
    writeAll(dir.file(".a.tsv.part-1-0"), "x");
    writeAll(dir.file("第1章.tsv"), "x");
    std::filesystem::create_directory(dir.path() + "/sub");
    for (const std::string& spelling : {dir.path(), dir.path() + "/"}) {
        std::vector<std::string> names = namesIn(spelling);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".a.tsv.part-1-0", "a.tsv", "sub", "第1章.tsv"}))
            << spelling;
    }
    EXPECT_TRUE(namesIn(dir.file("none")).empty());
    EXPECT_TRUE(processRunning(processId()));
}
