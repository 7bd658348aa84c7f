// orvane-cli run as a process: exit status, what it prints, the files it makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/Process.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {
ProcessResult cli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ORVANE_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv);
}
}  // namespace

TEST(CliInfo, AcceptedImagesGiveTheirBaseOffset) {
    TestImage small;
    auto r = cli({"info", small.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("size: 1079601152 bytes (accepted)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("base offset: 0x0\n"), std::string::npos) << r.out;

    TestImage large(TestImage::kLarge);
    r = cli({"info", large.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("base offset: 0xC0000000\n"), std::string::npos) << r.out;
}

TEST(CliInfo, RefusedImagesExitNonZeroWithOneLine) {
    TestImage odd(12345);
    TestImage locked;
    ForeignLock lock(locked.path());
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {odd.path(), "12345 bytes is not an accepted image size"},
        {odd.dir().file("missing.iso"), "no such file"},
        {locked.path(), "in use by another process"},
    };
    for (const auto& c : cases) {
        const auto r = cli({"info", c.path});
        EXPECT_NE(r.status, 0) << c.path;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(CliDemo, MakesASparseImageOfTheSmallerSize) {
    TempDir dir;
    const std::string path = dir.file("demo.iso");
    const auto r = cli({"demo", path});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), TestImage::kSmall);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 64ull << 20);  // sparse
    EXPECT_EQ(cli({"info", path}).status, 0);

    // The class table and its backup hold the same plausible records.
    const std::string live = readRange(path, 0xD395CC, 24400),
                      backup = readRange(path, 0x8F158A0, 24400);
    EXPECT_EQ(live, backup);
    for (int i = 0; i < 244; ++i) {
        const auto hp = ((static_cast<std::uint8_t>(live[i * 100 + 2]) >> 5) |
                         (static_cast<std::uint8_t>(live[i * 100 + 3]) & 0x0F) << 3);
        EXPECT_GE(hp, 20) << i;
        EXPECT_LE(hp, 50) << i;
        EXPECT_LE(static_cast<std::uint8_t>(live[i * 100 + 3]) >> 4, 2)
            << i;  // walking, riding or flying
    }
    // Items: the table and its backup, types that match the item groups.
    const std::string items = readRange(path, 0xD4BC04, 37072);
    EXPECT_EQ(items, readRange(path, 0x8F27ED8, 37072));
    auto typeOf = [&](int item) {
        return static_cast<std::uint8_t>(items[static_cast<std::size_t>(item - 1) * 56]) & 0x1F;
    };
    EXPECT_EQ(typeOf(1), 0);     // ダガー: dagger
    EXPECT_EQ(typeOf(35), 1);    // ロングソード: sword
    EXPECT_EQ(typeOf(195), 8);   // ロングボウ: bow
    EXPECT_EQ(typeOf(331), 18);  // バックラー: small shield
    EXPECT_EQ(typeOf(461), 24);  // ポーションⅠ: item
}

TEST(Cli, UnknownCommandAndMissingArgumentsAreUsageErrors) {
    EXPECT_EQ(cli({"frobnicate"}).status, 2);
    EXPECT_EQ(cli({"info"}).status, 2);
    EXPECT_EQ(cli({}).status, 2);
}

TEST(CliLzw, CompressThenDecompressRestoresTheFile) {
    TempDir dir;
    writeAll(dir.file("in"), "abc");
    auto r = cli({"lzw", "compress", dir.file("in"), dir.file("in.z")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "compress size  9\n");
    EXPECT_EQ(readAll(dir.file("in.z")), std::string("\x06\x00\xC3\x88\x19\x13\x10", 7));
    r = cli({"lzw", "decompress", dir.file("in.z"), dir.file("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "decompress size  9\nPremature end of file!\n");
    EXPECT_EQ(readAll(dir.file("out")), "abc");
}

TEST(CliLzw, MissingSourceFailsAndCreatesNothing) {
    TempDir dir;
    const auto r = cli({"lzw", "decompress", dir.file("none"), dir.file("out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(exists(dir.file("out")));
    EXPECT_EQ(cli({"lzw", "squash", "a", "b"}).status, 2);
}

TEST(CliPatch, ExportAndImportThroughFiles) {
    TempDir home;
    TestImage source, target;
    source.put(0xD395CC, {1, 2, 3, 4});  // a class record inside the fixed block
    source.put(19'005'528, {9, 8, 7});   // the first region
    const std::string patch = home.file("mod.dat");
    auto r = runProcess({ORVANE_CLI_PATH, "patch", "export", source.path(), patch},
                        {"ORVANE_HOME=" + home.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(patch));
    EXPECT_FALSE(exists(home.file("Backup.dat")));
    EXPECT_FALSE(exists(home.file("Temp.dat")));
    r = runProcess({ORVANE_CLI_PATH, "patch", "import", target.path(), patch},
                   {"ORVANE_HOME=" + home.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(target.get(0xD395CC, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(target.get(19'005'528, 3), (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST(CliPatch, FailuresExitNonZeroWithTheMessage) {
    TempDir home;
    TestImage target;
    writeAll(home.file("bad.dat"), "not a patch");
    auto r = runProcess({ORVANE_CLI_PATH, "patch", "import", target.path(), home.file("bad.dat")},
                        {"ORVANE_HOME=" + home.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Patch file damaged or incomplete"), std::string::npos) << r.err;
    r = runProcess({ORVANE_CLI_PATH, "patch", "export", home.file("none.iso")},
                   {"ORVANE_HOME=" + home.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Open iso error"), std::string::npos) << r.err;
    EXPECT_EQ(cli({"patch", "import", target.path()}).status, 2);
}
