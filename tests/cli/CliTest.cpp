// orvane-cli run as a process: exit status, what it prints, the files it makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "CliRun.h"
#include "core/patch/AddressList.h"
#include "core/patch/Lzw.h"
#include "core/platform/Files.h"
#include "support/Process.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {}  // namespace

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
    EXPECT_EQ(std::filesystem::file_size(path), TestImage::kSmall);
    if (const auto taken = allocatedBytes(path)) {
        EXPECT_LT(*taken, 64ull << 20);  // sparse
    }
    EXPECT_EQ(cli({"info", path}).status, 0);

    // The class table and its backup hold the same plausible records.
    const std::string live = readRange(path, 0xD395CC, 24400),
                      backup = readRange(path, 0x8F158A0, 24400);
    EXPECT_EQ(live, backup);
    for (std::size_t i = 0; i < 244; ++i) {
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

// An option no command has is named as an unknown option wherever it stands, before what the
// line then lacks; a word after "--" is a positional, and is not called an option.
TEST(Cli, AnUnknownOptionIsNamedWhereverItStands) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frob"}, "orvane-cli: unknown option '--frob'\n"},
        {{"--frob=1"}, "orvane-cli: unknown option '--frob'\n"},
        {{"-x", "info", "a.iso"}, "orvane-cli: unknown option '-x'\n"},
        {{"--help-all"}, "orvane-cli: unknown option '--help-all'\n"},
        {{"patch", "--frob"}, "orvane-cli: unknown option '--frob'\n"},
        {{"patch", "export", "--frob", "a.iso"}, "orvane-cli: unknown option '--frob'\n"},
        {{"dump", "--frob", "items", "a.iso"}, "orvane-cli: unknown option '--frob'\n"},
        {{"dump", "items", "a.iso", "--", "-file"},
         "orvane-cli: The following argument was not expected: -file\n"},
    };
    for (const auto& [args, firstLine] : cases) {
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.status, 2) << args.front();
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), firstLine) << r.err;
        EXPECT_EQ(r.out, "");
    }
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

TEST(CliLzw, AStreamThatExpandsWithoutEndRunsInBoundedMemory) {
    TempDir dir;
    // Each code is the previous string plus one byte: 1 MB of codes expands to about 1.4 GB.
    std::vector<std::uint16_t> codes;
    while (codes.size() < 720'000) {
        codes.push_back(0);
        for (std::uint16_t c = 258; c < 4096; ++c) codes.push_back(c);
        codes.push_back(256);
    }
    codes.push_back(257);
    const auto stream = orvane::core::lzw::packCodes(codes);
    ASSERT_GT(stream.size(), 1'000'000u);
    writeAll(dir.file("bomb"), std::string(stream.begin(), stream.end()));
    // What the program holds for a stream of a few bytes (more under the sanitizers): the bomb
    // may take no more than that and the stream's own buffers on top.
    const std::vector<std::uint16_t> few{'a', 'b', 257};
    const auto small = orvane::core::lzw::packCodes(few);
    writeAll(dir.file("small"), std::string(small.begin(), small.end()));
    const long baselineKb = cli({"lzw", "decompress", dir.file("small"), nullDevice()}).maxRssKb;
    const auto r = cli({"lzw", "decompress", dir.file("bomb"), nullDevice()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.maxRssKb, 64 * 1024 + baselineKb) << "memory grew with the output";
}

TEST(CliLzw, RepairedOrUnendedStreamsAreNotASuccess) {
    TempDir dir;
    using orvane::core::lzw::packCodes;
    const struct {
        std::vector<std::uint16_t> codes;
        const char* message;
    } cases[] = {
        {{'a', 300, 'b', 257}, "codes were invalid"},   // 300 is beyond the table
        {{'a', 'b', 'c'}, "ends before its end code"},  // no end code
    };
    for (const auto& c : cases) {
        const auto stream = packCodes(c.codes);
        writeAll(dir.file("z"), std::string(stream.begin(), stream.end()));
        const auto r = cli({"lzw", "decompress", dir.file("z"), dir.file("out")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(exists(dir.file("out")));  // what was decoded is kept
    }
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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1);
    r = runProcess({ORVANE_CLI_PATH, "patch", "import", target.path(), patch},
                   {"ORVANE_HOME=" + home.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // it carried its checksum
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
    EXPECT_EQ(r.err, "orvane-cli: " + home.file("bad.dat") +
                         ": patch file damaged or incomplete: nothing was written\n");
    r = runProcess({ORVANE_CLI_PATH, "patch", "export", home.file("none.iso")},
                   {"ORVANE_HOME=" + home.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.iso: no such file"), std::string::npos) << r.err;
    EXPECT_EQ(cli({"patch", "import", target.path()}).status, 2);
    // Every patch file is named, in the words every command uses for files; a patch from
    // standard input as such, never by the private copy it is kept in.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"patch", "import", target.path(), home.file("none.dat")},
         home.file("none.dat") + ": no such file"},
        {{"patch", "inspect", home.file("none.dat"), target.path()},
         home.file("none.dat") + ": no such file"},
        {{"patch", "import", target.path(), home.path()}, home.path() + ": is a directory"},
        {{"patch", "import", target.path(), target.path()},
         target.path() + ": the patch and the image are the same file: nothing was written"},
    };
    for (const auto& [args, message] : cases) {
        r = runProcess(
            [&] {
                std::vector<std::string> argv{ORVANE_CLI_PATH};
                argv.insert(argv.end(), args.begin(), args.end());
                return argv;
            }(),
            {"ORVANE_HOME=" + home.path()});
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_EQ(r.err, "orvane-cli: " + message + "\n");
    }
    r = runProcess({ORVANE_CLI_PATH, "patch", "import", target.path(), "-"},
                   {"ORVANE_HOME=" + home.path()}, home.file("bad.dat"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "orvane-cli: (standard input): patch file damaged or incomplete: nothing was written\n");
}

TEST(CliPatch, AnExportOnAFullDiskNamesThePatchAndTheReason) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << "no file size limit on this system";
    TempDir home;
    TestImage source;
    std::vector<std::string> argv = FileSizeLimit::commandPrefix(2000);
    argv.insert(argv.end(), {ORVANE_CLI_PATH, "patch", "export", source.path(), home.file("p")});
    const auto r = runProcess(argv, {"ORVANE_HOME=" + home.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("orvane-cli: " + home.file("p") + ": cannot be written ("))
        << r.err;
    EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(home.file("p")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 0);
}

TEST(CliPatch, SwappedArgumentsLeaveBothFilesAlone) {
    TempDir home;
    TestImage image;
    image.put(19'005'528, {9, 8, 7});
    const std::string patch = home.file("good.patch");
    ASSERT_EQ(cli({"patch", "export", image.path(), patch}).status, 0);
    const std::string patchBytes = readAll(patch);
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"patch", "export", patch, image.path()}, "is not an accepted image size"},
        {{"patch", "export", image.path(), image.path()},
         "is also an input of the command; it was not overwritten"},
        {{"patch", "import", patch, image.path()}, "is not an accepted image size"},
        {{"patch", "import", image.path(), image.path()}, "the same file"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(readAll(patch), patchBytes);
        EXPECT_EQ(std::filesystem::file_size(image.path()), TestImage::kSmall);
        EXPECT_EQ(image.get(19'005'528, 3), (std::vector<std::uint8_t>{9, 8, 7}));
    }
}

TEST(CliPatch, ParallelExportsWithOneProgramDirectoryNeverMix) {
    TempDir home;
    // Four images, as an image is held by one operation at a time.
    TestImage a, b, a2, b2;
    // Marks at the start of every 25th region, and what an image holds there.
    std::vector<std::uint64_t> marks;
    const auto entries =
        *orvane::core::patch::parseAddressList(orvane::core::patch::addressListResource());
    for (std::size_t i = 0; i < entries.size(); i += 25) marks.push_back(entries[i].imageStart);
    for (std::uint64_t at : marks) {
        for (const TestImage* image : {&a, &a2}) image->put(at, {0xAA, 0xAA});
        for (const TestImage* image : {&b, &b2}) image->put(at, {0xBB, 0xBB});
    }
    auto marked = [&marks](const TestImage& image) {
        std::vector<std::uint8_t> all;
        for (std::uint64_t at : marks) {
            const auto two = image.get(at, 2);
            all.insert(all.end(), two.begin(), two.end());
        }
        return all;
    };
    const std::vector<std::string> env{"ORVANE_HOME=" + home.path()};
    for (int round = 0; round < 6; ++round) {
        // Two to their own patches, and two more to the shared default patch.
        auto run = [&](const TestImage& image, std::vector<std::string> extra) {
            std::vector<std::string> argv{ORVANE_CLI_PATH, "patch", "export", image.path()};
            argv.insert(argv.end(), extra.begin(), extra.end());
            return std::async(std::launch::async, [argv, env] { return runProcess(argv, env); });
        };
        auto ra = run(a, {home.file("a.patch")}), rb = run(b, {home.file("b.patch")});
        auto rc = run(a2, {}), rd = run(b2, {});
        for (auto* f : {&ra, &rb, &rc, &rd}) ASSERT_EQ(f->get().status, 0);
        for (const auto& [file, image] : {std::pair{home.file("a.patch"), &a},
                                          {home.file("b.patch"), &b},
                                          {home.file("OrvanePatch.dat"), &a}}) {
            TestImage into;
            const auto r = cli({"patch", "import", into.path(), file});
            ASSERT_EQ(r.status, 0) << r.err;
            const auto got = marked(into);
            if (file.ends_with("OrvanePatch.dat")) {
                EXPECT_TRUE(got == marked(a) || got == marked(b));
            } else {
                EXPECT_EQ(got, marked(*image)) << file;
            }
        }
    }
    // Nothing but the three patches is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 3);
}

TEST(CliPatch, AFailedWriteIsReportedAndTakenBack) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << "no file size limit on this system";
    TempDir home;
    TestImage source, target;
    source.put(149'313'584, {1, 2, 3});  // the last region
    target.put(149'313'584, {7, 7, 7});
    target.put(19'005'528, {7, 7, 7});
    ASSERT_EQ(cli({"patch", "export", source.path(), home.file("p")}).status, 0);
    // As on a disk that fills up: writes beyond 100 MB fail.
    std::vector<std::string> argv = FileSizeLimit::commandPrefix(100'000'000);
    argv.insert(argv.end(), {ORVANE_CLI_PATH, "patch", "import", target.path(), home.file("p")});
    const auto r = runProcess(argv, {"ORVANE_HOME=" + home.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the image was restored to what it held before"), std::string::npos)
        << r.err;
    EXPECT_EQ(target.get(19'005'528, 3), (std::vector<std::uint8_t>{7, 7, 7}));
    EXPECT_EQ(target.get(149'313'584, 3), (std::vector<std::uint8_t>{7, 7, 7}));
}

TEST(CliPatch, APatchWithoutChecksumIsTakenOnlyWithUncheckedAndANote) {
    TempDir dir;
    TestImage image;
    // The work file of an older export: its stream alone, without the trailer.
    writeAll(dir.file("work"), std::string(2'548'976, '\x11'));
    ASSERT_EQ(cli({"lzw", "compress", dir.file("work"), dir.file("old.patch")}).status, 0);
    auto r = cli({"patch", "import", image.path(), dir.file("old.patch")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("carries no checksum and cannot be verified"), std::string::npos) << r.err;
    EXPECT_EQ(image.get(19'005'528, 2), (std::vector<std::uint8_t>{0, 0}));
    r = cli({"patch", "import", image.path(), dir.file("old.patch"), "--unchecked"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("carried no checksum"), std::string::npos) << r.err;
    EXPECT_EQ(image.get(19'005'528, 2), (std::vector<std::uint8_t>{0x11, 0x11}));
}

// Every path the user gives may hold characters outside the system's narrow code page (on
// Windows the ANSI one): images, patches, dumps and the program directory alike.
TEST(Cli, ImagesPatchesDumpsAndJournalsOnChinesePaths) {
    TempDir dir;
    const std::string folder = dir.file("游戏 镜像"), home = folder + "/程序";
    ASSERT_TRUE(orvane::core::platform::makeDirectory(folder));
    ASSERT_TRUE(orvane::core::platform::makeDirectory(home));
    const std::string image = folder + "/镜像.iso", other = folder + "/另一个.iso",
                      patch = folder + "/补丁.dat", dump = folder + "/职业.tsv";
    auto run = [&home](const std::vector<std::string>& args) {
        std::vector<std::string> argv{ORVANE_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, {"ORVANE_HOME=" + home});
    };
    for (const std::string& path : {image, other}) ASSERT_EQ(run({"demo", path}).status, 0);
    // The name lists of the program directory, read back in code page 936.
    ASSERT_EQ(run({"demo", "--lists", home}).status, 0);
    EXPECT_NE(run({"dump", "allies", image}).out.find("\tリース\t"), std::string::npos);
    auto r = run({"info", image});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("image: " + image + "\n"), std::string::npos) << r.out;

    // One class's hit points raised through a dump.
    ASSERT_EQ(run({"dump", "classes", image, "-o", dump}).status, 0);
    std::string tsv = readAll(dump);
    const std::size_t row = tsv.find('\n') + 1;
    const std::size_t hp = tsv.find('\t', tsv.find('\t', row) + 1) + 1;
    const std::size_t end = tsv.find('\t', hp);
    const int value = std::stoi(tsv.substr(hp, end - hp));
    tsv.replace(hp, end - hp, std::to_string(value + 1));
    writeAll(dump, tsv);
    r = run({"apply", image, dump});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string changed =
        "hit_points " + std::to_string(value) + " → " + std::to_string(value + 1) + "\n";
    EXPECT_NE(run({"diff", image}).out.find(changed), std::string::npos);

    // Carried to the other image by a patch, and undone in the first through its journal.
    ASSERT_EQ(run({"patch", "export", image, patch}).status, 0);
    r = run({"patch", "import", other, patch});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(run({"diff", other}).out.find(changed), std::string::npos);
    r = run({"history", image});
    EXPECT_NE(r.out.find("apply 职业.tsv: 1 class "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(home), std::string::npos) << r.out;
    ASSERT_EQ(run({"undo", image}).status, 0);
    EXPECT_EQ(run({"diff", image}).out, "");
    // And in the other image, by the class's reference copy.
    r = run({"restore", "classes", other, "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run({"diff", other}).out, "");
}

// Several editors on one image at once: each is let in alone or refused with its message, the
// image never holds a mix of two edits, and the journal can undo every edit made, in order.
TEST(Cli, EditorsOnOneImageAtOnceAreLetInOneAtATime) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    ASSERT_EQ(cli({"dump", "classes", image, "-o", dir.file("base.tsv")}).status, 0);
    const std::string base = readAll(dir.file("base.tsv"));
    // The hit points (third column) of classes 0 and 1, and a dump that raises both by `k`.
    auto hitPoints = [](const std::string& tsv, int row) {
        std::size_t at = 0;
        for (int line = 0; line <= row; ++line) at = tsv.find('\n', at) + 1;
        const std::size_t hp = tsv.find('\t', tsv.find('\t', at) + 1) + 1;
        return std::pair{hp, tsv.find('\t', hp)};
    };
    auto valueAt = [&](const std::string& tsv, int row) {
        const auto [from, to] = hitPoints(tsv, row);
        return std::stoi(tsv.substr(from, to - from));
    };
    const int hp0 = valueAt(base, 0), hp1 = valueAt(base, 1);
    for (int k = 1; k <= 4; ++k) {
        std::string tsv = base;
        for (int row : {1, 0}) {  // the later row first, so that the earlier positions hold
            const auto [from, to] = hitPoints(tsv, row);
            tsv.replace(from, to - from, std::to_string((row ? hp1 : hp0) + k));
        }
        writeAll(dir.file(std::to_string(k) + ".tsv"), tsv);
    }
    int applied = 0, refused = 0;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::future<ProcessResult>> runs;
        for (int k = 1; k <= 4; ++k) {
            // Each dump was taken before the others were applied: its changes meet theirs.
            const std::vector<std::string> args{"apply", image,
                                                dir.file(std::to_string(k) + ".tsv"), "--theirs"};
            runs.push_back(std::async(std::launch::async, [args] { return cli(args); }));
        }
        for (auto& run : runs) {
            const ProcessResult r = run.get();
            if (r.status == 0) {
                ++applied;
                continue;
            }
            ++refused;
            EXPECT_NE(r.err.find("in use by another process"), std::string::npos) << r.err;
        }
        ASSERT_EQ(cli({"dump", "classes", image, "-o", dir.file("now.tsv")}).status, 0);
        const std::string now = readAll(dir.file("now.tsv"));
        const int k = valueAt(now, 0) - hp0;
        EXPECT_TRUE(k >= 1 && k <= 4) << k;
        EXPECT_EQ(valueAt(now, 1) - hp1, k) << "two edits mixed";
    }
    EXPECT_GE(applied, 5);
    RecordProperty("refused", refused);
    // Every journaled edit is undone in turn, back to the image as it was made.
    int undone = 0;
    while (cli({"undo", image}).status == 0) ++undone;
    EXPECT_GE(undone, 1);
    EXPECT_EQ(cli({"diff", image}).out, "");
    ASSERT_EQ(cli({"dump", "classes", image, "-o", dir.file("end.tsv")}).status, 0);
    EXPECT_EQ(readAll(dir.file("end.tsv")), base);
}
