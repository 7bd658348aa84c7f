// Mods: diff between two images, changesets written and applied, two mods merged with their
// conflicts settled, patch inspect, and a mod sent as a whole-image delta.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace

TEST(ImageDiff, AnImageWithItselfOrWithTheSameTablesInTheOtherSizeShowsNothing) {
    Images images;
    ProcessResult r = cli({"diff", images.plain, images.plain, "--exit-code"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The same tables in a 4 GB image, where the game data lies 0xC0000000 further on.
    const std::string large = images.dir.file("large.iso");
    makeSparseFile(large, TestImage::kLarge);
    constexpr std::uint64_t kShift = 0xC0000000;
    for (const tables::Table* t : tables::allTables()) {
        std::vector<tables::Region> runs = t->restoreAll;
        for (int i = 0; i < t->count; ++i) {
            for (const tables::Region& g : t->regions(i)) runs.push_back(g);
        }
        // With what follows each run: a unit block is searched a little past its end.
        for (const tables::Region& g : runs) {
            for (const std::uint64_t at : {g.offset, g.backupOffset})
                writeRange(large, kShift + at, readRange(images.plain, at, g.length + 4096));
        }
    }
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
    EXPECT_EQ(inspected.out, diffed.out);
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
    // A damaged patch is refused as an import refuses it.
    std::string bytes = readAll(patch);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    writeAll(patch, bytes);
    const ProcessResult r = cli({"patch", "inspect", patch, images.plain});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Patch file damaged or incomplete"), std::string::npos) << r.err;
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
    for (const char* settle : {"", "--theirs"}) {
        std::vector<std::string> args{"apply", fresh, changeset};
        if (*settle) args.push_back(settle);
        r = cli(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("mod.tsv: allies 0 "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" hold the same bytes of the image, changed differently: change them "
                             "through one of the two tables; nothing was written"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(tableBytes(fresh, 0) == tableBytes(images.plain, 0));
    }
}
