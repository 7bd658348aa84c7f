// Mods: diff between two images, changesets written and applied, two mods merged with their
// conflicts settled, patch inspect, and a mod sent as a whole-image delta.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/UnitSearch.h"
#include "core/tables/Table.h"
#include "support/Process.h"
#include "support/TestImage.h"

using namespace orvane::test;
namespace core = orvane::core;
namespace tables = orvane::core::tables;

namespace {

constexpr std::uint64_t kShift = 0xC0000000;  // the game data of a 4 GB image lies further on

// The demo image in a temp dir, and copies of it.
struct Images {
    TempDir dir;
    std::string plain = dir.file("plain.iso");
    Images() { EXPECT_EQ(cli({"demo", plain}).status, 0); }
    // Another demo image: the same bytes, made sparse as the first (a plain file copy would
    // write the whole gigabyte).
    std::string copy(const std::string& name) const {
        const std::string to = dir.file(name);
        EXPECT_EQ(cli({"demo", to}).status, 0);
        return to;
    }
    // The same tables in a 4 GB image, where the game data lies kShift further on.
    std::string large(const std::string& name) const {
        const std::string to = dir.file(name);
        makeSparseFile(to, TestImage::kLarge);
        for (const tables::Table* t : tables::allTables()) {
            std::vector<tables::Region> runs = t->restoreAll;
            for (int i = 0; i < t->count; ++i) {
                for (const tables::Region& g : t->regions(i)) runs.push_back(g);
            }
            // With what follows each run: a unit block is searched a little past its end.
            for (const tables::Region& g : runs) {
                for (const std::uint64_t at : {g.offset, g.backupOffset})
                    writeRange(to, kShift + at, readRange(plain, at, g.length + 4096));
            }
        }
        return to;
    }
    // Applies a small TSV (its first line the header) to `image`.
    void edit(const std::string& image, const std::string& tsv) const {
        const std::string path = dir.file("edit.tsv");
        writeAll(path, tsv);
        const ProcessResult r = cli({"apply", image, path});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

// Mod A and mod B: one field in common (items 1 base_attack), the rest their own.
const char* const kModA[] = {"items\tbase_attack\tweight\n1\t20\t8\n", "classes\tstrength\n0\t15\n",
                             "enemies\tlevel\nC01-B0-U00\t33\n"};
const char* const kModB[] = {"items\tbase_attack\n1\t25\n2\t9\n", "allies\tlevel\n0\t12\n",
                             "growth\thp_growth\n0\t90\n"};

std::int64_t stamp(const std::string& path) {
    return std::filesystem::last_write_time(path).time_since_epoch().count();
}

// The table bytes of an image, live and reference copies, whatever its size: each table's runs
// read at the image's own base.
std::string tableBytes(const std::string& image, std::uint64_t base) {
    std::string out;
    for (const tables::Table* t : tables::allTables()) {
        for (const tables::Region& r : t->restoreAll) {
            out += readRange(image, base + r.offset, r.length);
            out += readRange(image, base + r.backupOffset, r.length);
        }
    }
    return out;
}

// The value of a "key: value" line of info's output; empty where there is none.
std::string infoLine(const std::string& out, const std::string& key) {
    const auto at = out.find("\n" + key + ": ");
    if (at == std::string::npos) return "";
    const auto from = at + key.size() + 3;
    return out.substr(from, out.find('\n', from) - from);
}

#ifndef _WIN32
// The first word a sum tool prints for `path`.
std::string sumOf(const char* tool, const std::string& path) {
    const ProcessResult r = runProcess({tool, path});
    EXPECT_EQ(r.status, 0) << tool << r.err;
    // The digest is the first word: crc32 goes on with a tab and "BAD" or "OK" where the file's
    // path holds eight hex digits in a row (as a temporary directory's name may), which it takes
    // for a CRC to check against.
    return r.out.substr(0, r.out.find_first_of(" \t\n"));
}
#endif

}  // namespace

#ifndef _WIN32
TEST(ImageIdentity, TheDigestsAreWhatDebiansSumToolsPrint) {
    Images images;
    const std::string large = images.large("large.iso");
    struct Tool {
        const char* key;
        const char* program;
    };
    const Tool all[] = {{"crc32", "/usr/bin/crc32"},
                        {"md5", "/usr/bin/md5sum"},
                        {"sha1", "/usr/bin/sha1sum"},
                        {"sha256", "/usr/bin/sha256sum"}};
    for (const Tool& tool : all)
        ASSERT_TRUE(std::filesystem::exists(tool.program))
            << tool.program << " is missing (scripts/setup-deps.sh installs it)";
    // Every digest of the 1 GB image; of the sparse 4 GB one, the SHA-256 (the others take the
    // same path through the same pieces). The programs run at the same time, orvane-cli once on
    // each image.
    struct Check {
        std::string image;
        const Tool* tool;
        std::future<std::string> sum;
    };
    std::vector<Check> checks;
    for (const Tool& tool : all) checks.push_back({images.plain, &tool, {}});
    checks.push_back({large, &all[3], {}});
    for (Check& c : checks)
        c.sum = std::async(std::launch::async, [&c] { return sumOf(c.tool->program, c.image); });
    auto small = std::async(std::launch::async, [&] {
        return cli({"info", images.plain, "--hash"});
    });
    auto big = std::async(std::launch::async, [&] { return cli({"info", large, "--hash"}); });
    const ProcessResult ofSmall = small.get(), ofBig = big.get();
    for (const ProcessResult* r : {&ofSmall, &ofBig}) {
        ASSERT_EQ(r->status, 0) << r->err;
        EXPECT_EQ(r->err, "");  // no progress bar where standard error is no terminal
    }
    for (Check& c : checks)
        EXPECT_EQ(infoLine(c.image == large ? ofBig.out : ofSmall.out, c.tool->key), c.sum.get())
            << c.image << " " << c.tool->program;
    // On a terminal (util-linux's script gives it one), a bar that ends at 100% and is wiped
    // before the digests are printed. (Not while another command holds the image.)
    const ProcessResult t = runProcess(
        {"/usr/bin/script", "-qec",
         std::string(ORVANE_CLI_PATH) + " info '" + images.plain + "' --hash", "/dev/null"});
    ASSERT_EQ(t.status, 0) << t.err;
    const auto bar = t.out.find("\rhashing [");
    const auto full = t.out.find("] 100%");
    const auto wiped = t.out.find("\r\033[K");
    EXPECT_NE(bar, std::string::npos) << t.out;
    EXPECT_NE(full, std::string::npos) << t.out;
    EXPECT_TRUE(bar < full && full < wiped && wiped < t.out.find("crc32: ")) << t.out;
    EXPECT_EQ(t.out.find("] 101%"), std::string::npos);
    EXPECT_EQ(infoLine(t.out, "md5").substr(0, 32), infoLine(ofSmall.out, "md5"));
}
#endif

// The tables fingerprint: the same for the same tables in either size, whatever lies around
// them; another one after any edit of a table, the first again once it is undone.
TEST(ImageIdentity, TheTablesFingerprintFollowsTheTablesOnly) {
    Images images;
    const std::string large = images.large("large.iso");
    auto fingerprint = [](const std::string& image) {
        const ProcessResult r = cli({"info", image, "--fingerprint"});
        EXPECT_EQ(r.status, 0) << r.err;
        return infoLine(r.out, "tables");
    };
    const std::string base = fingerprint(images.plain);
    ASSERT_EQ(base.size(), 64u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos) << base;
    EXPECT_EQ(fingerprint(large), base);
    // Bytes outside every table: the whole image's digests change, the fingerprint does not.
    const std::string other = images.copy("other.iso");
    writeRange(other, 0x8000, "not the game's data");
    EXPECT_EQ(fingerprint(other), base);
    const ProcessResult hashed = cli({"info", images.plain, "--hash"});
    EXPECT_NE(infoLine(cli({"info", other, "--hash"}).out, "md5"), infoLine(hashed.out, "md5"));
    // --hash prints the same fingerprint.
    EXPECT_EQ(infoLine(hashed.out, "tables"), base);
    for (const char* edit : {"items\tweight\n3\t11\n", "enemies\tlevel\nC04-B0-U00\t9\n",
                             "personal-weapons\towner\n1\t133\n"}) {
        images.edit(large, edit);
        EXPECT_NE(fingerprint(large), base) << edit;
        ASSERT_EQ(cli({"undo", large}).status, 0);
        EXPECT_EQ(fingerprint(large), base) << edit;
    }
}

TEST(ImageDiff, AnImageWithItselfOrWithTheSameTablesInTheOtherSizeShowsNothing) {
    Images images;
    ProcessResult r = cli({"diff", images.plain, images.plain, "--exit-code"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string large = images.large("large.iso");
    ASSERT_TRUE(tableBytes(images.plain, 0) == tableBytes(large, kShift));
    for (const auto& pair : {std::pair{images.plain, large}, std::pair{large, images.plain}}) {
        r = cli({"diff", pair.first, pair.second, "--exit-code"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    // One field changed in the large one: exactly it, in every form.
    images.edit(large, "items\tweight\n3\t11\n");
    r = cli({"diff", images.plain, large, "--exit-code"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("items 3 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": weight "), std::string::npos) << r.out;
    struct Form {
        const char* format;
        const char* row;
    } forms[] = {{"tsv", "3\titems\t"},
                 {"csv", "3,items,"},
                 {"json", "\"record\": 3,\n\t\t\t\"table\": \"items\""}};
    for (const Form& f : forms) {
        r = cli({"diff", images.plain, large, "--table", "items", "--format", f.format});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(f.row), std::string::npos) << f.format << "\n" << r.out;
        EXPECT_NE(r.out.find("weight"), std::string::npos) << r.out;
    }
    // A changeset never goes over an input: either image, under any name.
    std::filesystem::create_directory(images.dir.file("sub"));
    for (const std::string& target : {large, images.plain, images.dir.file("sub/../plain.iso")}) {
        const auto time = stamp(target);
        r = cli({"diff", images.plain, large, "-o", target, "--format", "json", "--force"});
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_EQ(stamp(target), time) << target;
    }
    // A table named, and a table that is no table.
    r = cli({"diff", images.plain, large, "classes", "--exit-code"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    r = cli({"diff", images.plain, large, "--table", "weapons"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no table 'weapons'"), std::string::npos) << r.err;
}

// Units are found by a search that stops at a block's end tag; where a block has lost it, the
// search goes on past the block, and what it finds there counts even when the blocks are equal.
TEST(ImageDiff, UnitsFoundPastABlockWithoutItsEndTagAreCompared) {
    Images images;
    const std::string b = images.copy("b.iso");
    const core::UnitBlock& block = core::kUnitBlocks[0];
    const std::string bytes = readRange(images.plain, block.working, block.length + 8);
    std::size_t tag = std::string::npos;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        if (bytes.compare(i, 4, "team") == 0) {
            tag = i;
            break;
        }
    }
    ASSERT_NE(tag, std::string::npos);
    for (const std::string& image : {images.plain, b})
        writeRange(image, block.working + tag, "xxxx");
    EXPECT_EQ(cli({"diff", images.plain, b, "--exit-code"}).status, 0);
    // A unit tag beyond everything the blocks hold, in one image only.
    const std::uint64_t past =
        (block.working + block.length + 8 + core::kUnitSpan + 64) & ~std::uint64_t{3};
    writeRange(b, past, "UNIT");
    const ProcessResult r = cli({"diff", images.plain, b, "--table", "enemies"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("only in " + b), std::string::npos) << r.out;
}

// Two mods made from the plain image, each as a changeset; applied one after the other to a
// copy of the plain image, the field both change is a conflict, settled either way.
TEST(Changesets, TwoModsMergeFieldByField) {
    Images images;
    const std::string a = images.copy("a.iso"), b = images.copy("b.iso");
    for (const char* tsv : kModA) images.edit(a, tsv);
    for (const char* tsv : kModB) images.edit(b, tsv);
    const std::string modA = images.dir.file("a.json"), modB = images.dir.file("b.csv");
    ASSERT_EQ(cli({"diff", images.plain, a, "-o", modA}).status, 0);
    ASSERT_EQ(cli({"diff", images.plain, b, "-o", modB}).status, 0);

    // What each way of settling must give: all of A, then all of B but the common field.
    const std::string ours = images.copy("ours.iso"), theirs = images.copy("theirs.iso");
    for (const char* tsv : kModA) {
        images.edit(ours, tsv);
        images.edit(theirs, tsv);
    }
    images.edit(ours, "items\tbase_attack\n2\t9\n");
    for (const char* tsv : kModB) {
        if (std::string(tsv).rfind("items", 0) != 0) images.edit(ours, tsv);
        images.edit(theirs, tsv);
    }

    const std::string target = images.copy("target.iso");
    ProcessResult r = cli({"apply", target, modA});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli({"diff", a, target, "--exit-code"}).status, 0);
    // A again: already there, nothing written.
    auto before = stamp(target);
    r = cli({"apply", target, modA});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("nothing to change"), std::string::npos) << r.out;
    EXPECT_EQ(stamp(target), before);

    // B: the common field is named, nothing is written.
    const std::string onlyA = tableBytes(target, 0);
    r = cli({"apply", target, modB});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("conflict: line 2: items 1 ダガー, base_attack: the image holds 20, the "
                         "changeset changes 18 → 25"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 conflict(s): nothing was written"), std::string::npos) << r.err;
    EXPECT_TRUE(tableBytes(target, 0) == onlyA);
    r = cli({"apply", target, modB, "--dry-run", "--theirs"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(tableBytes(target, 0) == onlyA);

    const std::string second = images.copy("second.iso");
    ASSERT_EQ(cli({"apply", second, modA}).status, 0);
    r = cli({"apply", target, modB, "--ours"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("(kept: --ours)"), std::string::npos) << r.err;
    r = cli({"diff", ours, target, "--exit-code"});
    EXPECT_EQ(r.status, 0) << r.out;
    r = cli({"apply", second, modB, "--theirs"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli({"diff", theirs, second, "--exit-code"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(tableBytes(theirs, 0) == tableBytes(second, 0));
    EXPECT_TRUE(tableBytes(ours, 0) == tableBytes(target, 0));

    // Each applied changeset is one edit that undo takes back.
    r = cli({"undo", second});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli({"diff", a, second, "--exit-code"}).status, 0);
}

// An empty item slot reads "" on both sides of a changeset: filling it is no conflict, and
// emptying it is a change like any other, in each format (JSON writes an empty cell not at all).
TEST(Changesets, AFieldThatHoldsNoTextIsFilledAndEmptiedWithoutConflict) {
    Images images;
    const std::string filled = images.copy("filled.iso");
    images.edit(filled, "allies\tslot8_item\n6\tつるはし (506)\n");
    for (const char* format : {"tsv", "json", "csv"}) {
        SCOPED_TRACE(format);
        const std::string fill = images.dir.file(std::string("fill.") + format);
        const std::string empty = images.dir.file(std::string("empty.") + format);
        ASSERT_EQ(cli({"diff", images.plain, filled, "-o", fill}).status, 0);
        ASSERT_EQ(cli({"diff", filled, images.plain, "-o", empty}).status, 0);
        const std::string target = images.copy(std::string("t.") + format);
        ProcessResult r = cli({"apply", target, fill});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("0 conflicts"), std::string::npos) << r.out;
        EXPECT_EQ(cli({"diff", filled, target, "--exit-code"}).status, 0);
        r = cli({"apply", target, empty});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(cli({"diff", images.plain, target, "--exit-code"}).status, 0);
        // Applied again: already so, nothing to change; and filling an image that holds
        // another item is still a conflict.
        r = cli({"apply", target, empty});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("nothing to change"), std::string::npos) << r.out;
        images.edit(target, "allies\tslot8_item\n6\t1\n");
        r = cli({"apply", target, fill});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("slot8_item: the image holds"), std::string::npos) << r.err;
    }
}

TEST(Changesets, WrongOrHostileChangesetsAreRefusedWithNothingWritten) {
    Images images;
    const std::string target = images.copy("target.iso");
    const std::string head = "changeset\ttable\tname\tfield\tbefore\tafter\n";
    const struct {
        std::string text, said;
    } cases[] = {
        {head + "1\tweapons\t\tweight\t7\t8\n",
         "line 2, table: \"weapons\": a table: classes, items"},
        {head + "1\titems\t\tsharpness\t7\t8\n", "line 2, field: \"sharpness\": a field of items"},
        {head + "999\titems\t\tweight\t7\t8\n",
         "line 2, record: \"999\": a record number 1–642 of items"},
        {head + "C99-B0-U00\tenemies\t\tlevel\t1\t2\n", "line 2, record: \"C99-B0-U00\""},
        {head + "1\titems\t\tweight\t7\t300\n", "line 2, weight: \"300\": a whole number"},
        {head + "1\titems\t\tweight\t7\t8\n1\titems\t\tweight\t7\t9\n",
         "line 3, field: \"weight\": each field of a record once"},
        {"changeset\ttable\tfield\tbefore\n1\titems\tweight\t7\n",
         "a changeset needs the column \"after\""},
        {"changeset\ttable\tfield\tafter\tcolour\n1\titems\tweight\t8\tred\n",
         "colour: \"\": no such column in a changeset"},
        {"{\"table\": \"changeset\", \"records\": [{\"record\": 1, \"table\": \"items\", "
         "\"field\": \"weight\", \"after\": [8]}]}",
         "\"after\" is no value"},
    };
    const auto before = tableBytes(target, 0);
    const auto time = stamp(target);
    for (const auto& c : cases) {
        const std::string path = images.dir.file(c.text.front() == '{' ? "mod.json" : "mod.tsv");
        writeAll(path, c.text);
        const ProcessResult r = cli({"apply", target, path, "--theirs"});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.text << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.text;
    }
    EXPECT_TRUE(tableBytes(target, 0) == before);
    EXPECT_EQ(stamp(target), time);
    // --theirs and --ours belong to changesets.
    writeAll(images.dir.file("dump.tsv"), "items\tweight\n1\t8\n");
    const ProcessResult r = cli({"apply", target, images.dir.file("dump.tsv"), "--ours"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("settle the conflicts of a changeset"), std::string::npos) << r.err;
}

TEST(PatchInspect, ShowsWhatAnImportWouldChangeAndWritesNothing) {
    Images images;
    const std::string a = images.copy("a.iso");
    for (const char* tsv : kModA) images.edit(a, tsv);
    const std::string patch = images.dir.file("a.dat");
    ASSERT_EQ(cli({"patch", "export", a, patch}).status, 0);
    const auto time = stamp(images.plain);
    const ProcessResult inspected = cli({"patch", "inspect", patch, images.plain, "--exit-code"});
    EXPECT_EQ(inspected.status, 1) << inspected.err;
    const ProcessResult diffed = cli({"diff", images.plain, a});
    // The same lines as the diff, and what they add up to: the plain image has no edits of its
    // own for the patch to replace.
    EXPECT_EQ(inspected.out, diffed.out +
                                 "the patch changes 4 field(s) of 3 record(s); none of them is an "
                                 "edit of the image's own (each holds what its reference copy "
                                 "holds)\n");
    EXPECT_NE(inspected.out.find("enemies C01-B0-U00: level"), std::string::npos) << inspected.out;
    EXPECT_EQ(stamp(images.plain), time);
    // As a changeset, which makes the same image as the import.
    const std::string mod = images.dir.file("a.tsv");
    ASSERT_EQ(cli({"patch", "inspect", patch, images.plain, "-o", mod}).status, 0);
    const std::string target = images.copy("target.iso");
    ASSERT_EQ(cli({"apply", target, mod}).status, 0);
    EXPECT_EQ(cli({"diff", a, target, "--exit-code"}).status, 0);
    // Into the image it came from: nothing.
    EXPECT_EQ(cli({"patch", "inspect", patch, a, "--exit-code"}).out, "");
    // A damaged patch, or two joined, is refused as an import refuses it.
    const std::string whole = readAll(patch);
    std::string bytes = whole;
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    for (const std::string& damaged : {bytes, whole + whole}) {
        writeAll(patch, damaged);
        const std::vector<std::string> inspect{"patch", "inspect", patch, images.plain},
            import{"patch", "import", images.plain, patch};
        for (const auto& args : {inspect, import}) {
            const ProcessResult r = cli(args);
            EXPECT_EQ(r.status, 1) << args[1];
            EXPECT_EQ(r.err, "orvane-cli: " + patch +
                                 ": patch file damaged or incomplete: nothing was written\n");
        }
    }
    EXPECT_EQ(stamp(images.plain), time);
}

// A mod sent as a whole-image delta: the modded image made with xdelta3, then read by field.
TEST(Xdelta, AModSentAsAWholeImageDeltaIsReadFieldByField) {
#ifndef ORVANE_XDELTA3
    GTEST_SKIP() << "xdelta3 is not installed";
#else
    Images images;
    const std::string a = images.copy("a.iso");
    for (const char* tsv : kModA) images.edit(a, tsv);
    const std::string delta = images.dir.file("a.vcdiff"), made = images.dir.file("made.iso");
    ProcessResult r = runProcess({ORVANE_XDELTA3, "-e", "-f", "-s", images.plain, a, delta}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(std::filesystem::file_size(delta), 64u * 1024);
    // Decoded through a sparse copy: the holes of the image stay holes.
    r = runProcess({"/bin/sh", "-c",
                    std::string(ORVANE_XDELTA3) +
                        " -d -c -s \"$1\" \"$2\" | cp --sparse=always /dev/stdin \"$3\"",
                    "sh", images.plain, delta, made},
                   {});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli({"diff", images.plain, made});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, cli({"diff", images.plain, a}).out);
    EXPECT_NE(r.out.find("items 1 ダガー: base_attack 18 → 20, weight 7 → 8"), std::string::npos)
        << r.out;
#endif
}

// An ally's growth record is a record of the growth table too: a changeset that changes it
// through both tables lands when both say the same, and is refused whole when they differ
// (the one written last would take back the other's change).
TEST(Changesets, BytesTwoTablesShareLandOnlyWhenBothRowsAgree) {
    Images images;
    const std::string modded = images.copy("modded.iso"), target = images.copy("target.iso");
    images.edit(modded, "allies\thp_growth\n0\t90\n");
    const std::string changeset = images.dir.file("mod.tsv");
    ASSERT_EQ(cli({"diff", images.plain, modded, "-o", changeset}).status, 0);
    const std::string text = readAll(changeset);
    ASSERT_NE(text.find("\tallies\t"), std::string::npos) << text;
    ASSERT_NE(text.find("\tgrowth\t"), std::string::npos) << text;
    ProcessResult r = cli({"apply", target, changeset});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli({"diff", target, modded}).out, "");

    // The growth row now says another value than the ally's row.
    const std::string fresh = images.copy("fresh.iso");
    const std::size_t growthRow = text.find("\tgrowth\t");
    const std::size_t lineEnd = text.find('\n', growthRow);
    const std::string differing = text.substr(0, text.rfind("90", lineEnd)) + "91" +
                                  text.substr(text.rfind("90", lineEnd) + 2);
    writeAll(changeset, differing);
    // The dry run says the refusal the write would meet.
    for (const char* settle : {"", "--theirs", "--dry-run"}) {
        std::vector<std::string> args{"apply", fresh, changeset};
        if (*settle) args.push_back(settle);
        r = cli(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("orvane-cli: allies 0 "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" hold the same bytes of the image, changed differently: change them "
                             "through one of the two tables; nothing was written"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(tableBytes(fresh, 0) == tableBytes(images.plain, 0));
    }
    // The same through two dumps applied as one edit.
    const std::size_t lineStart = text.rfind('\n', growthRow) + 1;
    const std::string growthKey = text.substr(lineStart, growthRow - lineStart);
    const std::string allies = images.dir.file("allies.tsv"),
                      growth = images.dir.file("growth.tsv");
    writeAll(allies, "allies\thp_growth\n0\t92\n");
    writeAll(growth, "growth\thp_growth\n" + growthKey + "\t93\n");
    for (const char* dry : {"", "--dry-run"}) {
        std::vector<std::string> args{"apply", fresh, allies, growth};
        if (*dry) args.push_back(dry);
        r = cli(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(" hold the same bytes of the image, changed differently"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(tableBytes(fresh, 0) == tableBytes(images.plain, 0));
    }
    writeAll(growth, "growth\thp_growth\n" + growthKey + "\t92\n");
    r = cli({"apply", fresh, allies, growth});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A changeset made from two images carries where it came from; applied, it first says how the
// target stands to that base: the base itself, or which fields it has changed already.
TEST(Provenance, AChangesetNamesItsBaseAndApplyExplainsTheTarget) {
    Images images;
    const std::string a = images.copy("a.iso");
    for (const char* tsv : kModA) images.edit(a, tsv);
    const std::string mod = images.dir.file("a.json");
    const std::string title = "難易度 \"β\"\tplus", author = "アン\\Ann",
                      note = "line one\nline two";
    ProcessResult r =
        runProcess({ORVANE_CLI_PATH, "diff", images.plain, a, "-o", mod, "--title", title,
                    "--author", author, "--note", note},
                   {"ORVANE_HOME=" + images.dir.path(), "SOURCE_DATE_EPOCH=1800000000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(readAll(mod));
    const std::string base = infoLine(cli({"info", images.plain, "--fingerprint"}).out, "tables");
    EXPECT_EQ(json["base"], base);
    EXPECT_EQ(json["from"], images.plain);
    EXPECT_EQ(json["to"], a);
    EXPECT_EQ(json["date"], "2027-01-15T08:00:00Z");
    EXPECT_EQ(json["title"], title);
    EXPECT_EQ(json["author"], author);
    EXPECT_EQ(json["note"], note);
    EXPECT_EQ(json["version"].get<std::string>().rfind("orvane-cli 2.0", 0), 0u) << json["version"];
    // Of an image's own edits, the base is what its reference copies hold: the plain image's.
    const std::string own = images.dir.file("own.json");
    ASSERT_EQ(cli({"diff", a, "-o", own}).status, 0);
    EXPECT_EQ(nlohmann::json::parse(readAll(own))["base"], base);

    // On the base itself.
    const std::string onBase = images.copy("base.iso");
    r = cli({"apply", onBase, mod});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\nclasses")),
              onBase +
                  ": the mod's base (its tables are those the mod was made from)\n"
                  "4 of 4 fields as the mod's base had them; 0 changed already; 0 conflicts");
    // On an image that has made two of the mod's changes and another of its own to a third field.
    const std::string changed = images.copy("changed.iso");
    images.edit(changed, "items\tweight\tbase_attack\n1\t8\t17\n");
    images.edit(changed, "classes\tstrength\n0\t15\n");
    const std::string bytes = tableBytes(changed, 0);
    r = cli({"apply", changed, mod});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, changed +
                         ": not the mod's base (its tables differ from those the mod was made "
                         "from)\n"
                         "1 of 4 fields as the mod's base had them; 2 changed already: classes 0 "
                         "ロード strength, items 1 ダガー weight; 1 conflict\n");
    EXPECT_NE(r.err.find("items 1 ダガー, base_attack: the image holds 17"), std::string::npos)
        << r.err;
    EXPECT_TRUE(tableBytes(changed, 0) == bytes);

    // A changeset without a base (TSV, or JSON from before) is still explained, without the
    // first line; a base that is no text, or a head of many keys, is no base.
    const std::string tsv = images.dir.file("a.tsv");
    ASSERT_EQ(cli({"diff", images.plain, a, "-o", tsv}).status, 0);
    std::string noBase = readAll(mod);
    noBase.replace(noBase.find("\"base\""), 6, "\"base\": 7, \"x\"");
    std::string many = "{\"table\": \"changeset\"";
    for (int i = 0; i < 40; ++i)
        many += ", \"k" + std::to_string(i) + "\": \"" + std::string(5000, 'v') + "\"";
    many += readAll(mod).substr(readAll(mod).find(",\n\t\"records\""));
    const std::string manyPath = images.dir.file("many.json"),
                      noBasePath = images.dir.file("nobase.json");
    writeAll(manyPath, many);
    writeAll(noBasePath, noBase);
    for (const std::string& file : {tsv, noBasePath, manyPath}) {
        r = cli({"apply", images.copy("t.iso"), file, "--dry-run"});
        EXPECT_EQ(r.status, 0) << file << r.err;
        EXPECT_EQ(r.out.rfind("4 of 4 fields as the mod's base had them; 0 changed already; 0 "
                              "conflicts\n",
                              0),
                  0u)
            << file << "\n"
            << r.out;
    }
    // The maker's words where they would be lost: refused, nothing written.
    for (const char* format : {"tsv", "csv"}) {
        const std::string out = images.dir.file(std::string("t.") + format);
        r = cli({"diff", images.plain, a, "-o", out, "--title", "x"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(
            r.err.find(
                "--title, --author and --note are carried by a JSON changeset (-o FILE.json or "
                "--format json) or a changelog (--format markdown) only"),
            std::string::npos)
            << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(cli({"diff", images.plain, a, "--note", "x"}).status, 1);
}

// A patch carries no base: patch inspect names the fields it would change that the target has
// edited itself (against its reference copies), which importing would replace.
TEST(Provenance, PatchInspectNamesTheTargetsOwnEditsItWouldReplace) {
    Images images;
    const std::string a = images.copy("a.iso");
    for (const char* tsv : kModA) images.edit(a, tsv);
    const std::string patch = images.dir.file("a.dat");
    ASSERT_EQ(cli({"patch", "export", a, patch}).status, 0);
    const std::string target = images.copy("target.iso");
    // One field the mod changes edited before (base_attack), one the patch leaves as it is
    // (weight, made what the mod makes it), and a record the mod does not change (items 5),
    // which the patch puts back all the same: it carries whole regions of the image it was
    // made from.
    images.edit(target, "items\tbase_attack\tweight\n1\t17\t8\n5\t1\t1\n");
    ProcessResult r = cli({"patch", "inspect", patch, target});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string summary =
        "the patch changes 5 field(s) of 4 record(s); 3 of them the image's own edits, which "
        "importing would replace:\n"
        "  items 1 ダガー base_attack (reference copy 18, image 17, after 20)\n"
        "  items 5 クロタロス base_attack (reference copy 10, image 1, after 10)\n"
        "  items 5 クロタロス weight (reference copy 6, image 1, after 6)\n";
    ASSERT_GE(r.out.size(), summary.size());
    EXPECT_EQ(r.out.substr(r.out.size() - summary.size()), summary) << r.out;
    // As a changeset on standard output, the summary goes to standard error.
    r = cli({"patch", "inspect", patch, target, "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, summary);
    EXPECT_EQ(nlohmann::json::parse(r.out)["base"],
              infoLine(cli({"info", target, "--fingerprint"}).out, "tables"));
}

// A changelog for people: by table, a heading per record (the enemy units under their chapter),
// a line per field with list fields by their text, the sums at the top; the maker's words and
// the game's texts never read as markup.
TEST(Changelog, DiffWritesMarkdownGroupedByTableAndChapter) {
    Images images;
    const std::string a = images.copy("a.iso");
    for (const char* tsv : kModA) images.edit(a, tsv);
    images.edit(a, "enemies\tclass\tlevel\nC04-B0-U00\t3\t9\n");
    ProcessResult r = cli({"diff", images.plain, a, "--format", "markdown"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string base = infoLine(cli({"info", images.plain, "--fingerprint"}).out, "tables");
    const std::string body =
        "| Table | Records | Fields |\n"
        "| --- | ---: | ---: |\n"
        "| classes | 1 | 1 |\n"
        "| items | 1 | 2 |\n"
        "| enemies | 2 | 3 |\n"
        "| all | 4 | 6 |\n"
        "\n## classes\n\n### 0 ロード\n\n- `strength`: 14 → 15\n"
        "\n## items\n\n### 1 ダガー\n\n- `base_attack`: 18 → 20\n- `weight`: 7 → 8\n"
        "\n## enemies\n"
        "\n### 第1章 戦う理由\n\n#### C01-B0-U00\n\n- `level`: 22 → 33\n"
        "\n### 第2章 山賊討伐\n\n#### C04-B0-U00\n\n- `class`: 僧兵 → ハイロード↓\n- `level`: 7 → "
        "9\n";
    // A path as the changelog writes it: a backslash (Windows) escaped, as all punctuation
    // that could be markup.
    auto shown = [](std::string path) {
        for (std::size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2)
            path.insert(at, 1, '\\');
        return path;
    };
    EXPECT_EQ(r.out, "# Changes from " + shown(images.plain) + " to " + shown(a) +
                         "\n\nFor the image whose tables fingerprint is `" + base + "` (" +
                         shown(images.plain) + ").\n\n" + body);
    // By the name of the file, whatever its case; the maker's words at the top, escaped.
    const std::string md = images.dir.file("CHANGES.MD");
    r = cli({"diff", images.plain, a, "-o", md, "--title", "*Hard* <b>mode</b> [x](y)", "--author",
             "_Ann_ & co", "--note", "# not a heading\n1. not a list\n- nor this\n> nor a quote"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string written = readAll(md);
    EXPECT_EQ(written.substr(0, written.find("For the image")),
              "# \\*Hard\\* \\<b\\>mode\\</b\\> \\[x\\](y)\n\nBy \\_Ann\\_ \\& co.\n\n"
              "\\# not a heading  \n1\\. not a list  \n\\- nor this  \n\\> nor a quote  \n\n");
    EXPECT_EQ(written.substr(written.size() - body.size()), body);
#ifndef _WIN32
    // As GitHub's renderer reads it: the texts come out as written, no markup made of them.
    if (std::filesystem::exists("/usr/bin/cmark-gfm")) {
        const ProcessResult html = runProcess({"/usr/bin/cmark-gfm", "-e", "table", md});
        ASSERT_EQ(html.status, 0) << html.err;
        EXPECT_NE(html.out.find("<h1>*Hard* &lt;b&gt;mode&lt;/b&gt; [x](y)</h1>"),
                  std::string::npos)
            << html.out;
        EXPECT_NE(html.out.find("<p>By _Ann_ &amp; co.</p>"), std::string::npos) << html.out;
        EXPECT_NE(html.out.find("<p># not a heading<br />\n1. not a list<br />\n- nor this<br />\n"
                                "&gt; nor a quote</p>"),
                  std::string::npos)
            << html.out;
        EXPECT_NE(html.out.find("<th align=\"right\">Fields</th>"), std::string::npos);
        EXPECT_EQ(html.out.find("<em>"), std::string::npos);
        EXPECT_EQ(html.out.find("<ol>"), std::string::npos);
        EXPECT_EQ(html.out.find("<blockquote>"), std::string::npos);
    } else {
        ADD_FAILURE() << "cmark-gfm is missing (scripts/setup-deps.sh installs it)";
    }
#endif
    // A patch's changelog: the same changes, and the summary on standard error.
    const std::string patch = images.dir.file("a.dat");
    ASSERT_EQ(cli({"patch", "export", a, patch}).status, 0);
    r = cli({"patch", "inspect", patch, images.plain, "--format", "markdown"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.size() - body.size()), body);
    EXPECT_NE(r.err.find("the patch changes 6 field(s) of 4 record(s); none of them"),
              std::string::npos)
        << r.err;
    // Nothing changed: said so.
    r = cli({"diff", images.plain, images.plain, "--format", "markdown"});
    EXPECT_EQ(r.out.substr(r.out.size() - 12), "No changes.\n");
}
