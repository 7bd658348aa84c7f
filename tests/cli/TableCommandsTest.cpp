// dump, apply, diff and restore on the demo image: both tables, both formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRun.h"
#include "core/class/ClassRecord.h"
#include "core/item/ItemRecord.h"
#include "core/journal/Journal.h"
#include "core/tables/Table.h"
#include "support/Process.h"
#include "support/TestImage.h"

using namespace orvane::test;
using Bytes = std::vector<std::uint8_t>;
namespace core = orvane::core;

namespace {

// Drives the first two tests, one run per table and format. Record n starts at offset + (n -
// firstNumber) * stride. Both edits must differ from what the demo image holds, since diff is
// expected to name each of them.
struct TableCase {
    const char* table;
    std::uint64_t offset;
    int stride;
    // The number of the record at offset: 0 for classes, 1 for items, so item 1 is the table's
    // first record and class 1 its second.
    int firstNumber;
    // Picks the format twice over: the program takes it from the name of the dump file, and the
    // tests compare it with ".json" to choose how setCell edits the text.
    const char* ext;
    // Two cells to change: record number, field, new value as written, and the field's bits.
    struct Edit {
        int record;
        const char* field;
        const char* value;
        // Counted from the start of the record, lowest bit of each byte first, with end() just
        // past the last bit. Bit 8 * 8 + 4 + 7 = 75 is therefore bit 3 of byte 9.
        core::BitField bits;
    } edits[2];
    const char* expectedDiff;
};

// The first, third and fourth cases edit two different records. The second edits record 3 twice,
// which covers two fields of one record sharing a line of diff.
const TableCase kCases[] = {
    {"classes",
     core::classtable::kOffset,
     core::classtable::kStride,
     0,
     ".tsv",
     {{12, "strength", "29", core::classfield::kStrength},
      {40, "move_type", "飞行", core::classfield::kMoveType}},
     nullptr},
    {"classes",
     core::classtable::kOffset,
     core::classtable::kStride,
     0,
     ".json",
     {{3, "max_sword", "51", core::classfield::kProficiencies[1]},
      {3, "weapon_axe", "1", core::BitField{8 * 8 + 4 + 7, 1}}},
     nullptr},
    {"items",
     core::itemtable::kOffset,
     core::itemtable::kStride,
     1,
     ".tsv",
     {{45, "base_attack", "12", core::itemfield::kBaseAttack},
      {100, "hit", "-7", core::itemfield::kHit}},
     nullptr},
    {"items",
     core::itemtable::kOffset,
     core::itemtable::kStride,
     1,
     ".json",
     {{7, "rank", "A", core::itemfield::kRank}, {9, "price", "777", core::itemfield::kPrice}},
     nullptr},
};

// Sets one cell of a dump, in either format.
std::string setCell(const std::string& dump, bool json, int record, const std::string& field,
                    const std::string& value) {
    // The document is parsed and written again rather than patched as text, so layout is not kept,
    // only content. A record number that is not in the dump leaves the document unchanged.
    if (json) {
        auto doc = nlohmann::json::parse(dump);
        for (auto& r : doc["records"]) {
            if (r["record"] == record) {
                // Only the first character decides: "-7" and "777" go in as JSON numbers, "A" and
                // "飞行" as strings. A value that starts with a digit or a minus sign must therefore
                // be one std::stoll can read.
                const bool number =
                    !value.empty() &&
                    (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-');
                r[field] = number ? nlohmann::json(std::stoll(value)) : nlohmann::json(value);
            }
        }
        return doc.dump();
    }
    // The first line is the header, and it is copied through unchanged. Rows are split at bare
    // tabs with no regard for quotes, so this suits only dumps whose cells hold no tab or line
    // break.
    std::istringstream in(dump);
    std::string line, out;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        // std::getline yields no last cell after a trailing tab: "1\t5\t" gives two cells, not
        // three, and the row is written back without that tab.
        for (std::string c; std::getline(cellStream, c, '\t');) cells.push_back(c);
        if (header.empty()) {
            header = cells;
        } else if (cells[0] == std::to_string(record)) {
            // A field's position in the header is also its position in the row. The field must be
            // in the header and the row must reach that column, because the index is not checked.
            cells[static_cast<std::size_t>(std::find(header.begin(), header.end(), field) -
                                           header.begin())] = value;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
        out += "\n";
    }
    return out;
}

// A fresh demo image in a temporary directory of its own, so tests can write to it freely. dir
// must stay declared before path: members are initialised in that order, and path is built from
// dir.
struct DemoImage {
    TempDir dir;
    std::string path = dir.file("demo.iso");
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. A failed demo command is reported, and the test goes on.
    DemoImage() { EXPECT_EQ(cli({"demo", path}).status, 0); }
    // Reads the file anew on each call, so the result shows what the program, running as its own
    // process, has left on disk.
    Bytes get(std::uint64_t at, std::size_t n) const {
        const std::string s = readRange(path, at, n);
        return Bytes(s.begin(), s.end());
    }
    // A bare tick count of the file clock, meant only to be compared with another value from here.
    // It reveals a rewrite even when the same bytes were written.
    std::int64_t mtime() const {
        return std::filesystem::last_write_time(path).time_since_epoch().count();
    }
};

}  // namespace

TEST(TableCommands, DumpApplyAndDiffChangeExactlyTheEditedFields) {
    for (const TableCase& c : kCases) {
        SCOPED_TRACE(std::string(c.table) + c.ext);
        DemoImage image;
        // 244 class records or 642 item records. The comparisons below cover the whole table, so a
        // stray write to a record nobody edited is noticed too.
        const std::size_t tableBytes =
            static_cast<std::size_t>(c.stride) * (c.table == std::string("classes") ? 244 : 642);
        const Bytes before = image.get(c.offset, tableBytes);
        const std::string dumpPath = image.dir.file(std::string("dump") + c.ext);
        ASSERT_EQ(cli({"dump", c.table, image.path, "-o", dumpPath}).status, 0);
        const std::string dump = readAll(dumpPath);
        // A JSON dump opens with a brace and a TSV dump must not, which shows that the extension
        // alone selected the format.
        EXPECT_EQ(dump.front() == '{', std::string(c.ext) == ".json");

        // The unchanged dump writes nothing at all.
        const auto stamp = image.mtime();
        auto r = cli({"apply", image.path, dumpPath});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "nothing to change\n");
        EXPECT_EQ(image.mtime(), stamp);
        EXPECT_EQ(image.get(c.offset, tableBytes), before);
        // With --exit-code, diff reports through its status: 0 here for an image equal to its
        // reference, 1 further down once two cells differ.
        EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);

        // Two cells changed: exactly their bits move, and diff names exactly those two.
        std::string edited = dump;
        // Each call edits the result of the one before, so both changes end up in the same dump.
        for (const auto& e : c.edits)
            edited = setCell(edited, std::string(c.ext) == ".json", e.record, e.field, e.value);
        writeAll(dumpPath, edited);
        r = cli({"apply", image.path, dumpPath, "--dry-run"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The dry run has to accept the dump and still leave the table as it was. The real run
        // after it uses the same file.
        EXPECT_EQ(image.get(c.offset, tableBytes), before);
        r = cli({"apply", image.path, dumpPath});
        ASSERT_EQ(r.status, 0) << r.err;
        const Bytes after = image.get(c.offset, tableBytes);
        // Maps each changed bit back to a record and a bit within it. With a stride of 56 and
        // items counted from 1, byte 59 is byte 3 of record 2, so its bits are 24 to 31 of that
        // record.
        for (std::size_t byte = 0; byte < tableBytes; ++byte) {
            const int record = static_cast<int>(byte) / c.stride + c.firstNumber;
            const int bitBase = static_cast<int>(byte % static_cast<std::size_t>(c.stride)) * 8;
            for (int bit = 0; bit < 8; ++bit) {
                if (((before[byte] ^ after[byte]) >> bit & 1) == 0) continue;
                bool allowed = false;
                for (const auto& e : c.edits) {
                    // A flipped bit must lie inside an edited field of the right record. Bits of
                    // the field that did not flip are no error, since the old and new values may
                    // have some in common.
                    allowed |= e.record == record && bitBase + bit >= e.bits.start &&
                               bitBase + bit < e.bits.end();
                }
                EXPECT_TRUE(allowed) << "record " << record << " bit " << bitBase + bit;
            }
        }
        // The loop above would also pass if nothing had been written, so a change is demanded
        // separately.
        EXPECT_NE(after, before);
        r = cli({"diff", image.path, c.table});
        // Without --exit-code, differences are no failure and the status stays 0.
        EXPECT_EQ(r.status, 0);
        for (const auto& e : c.edits) {
            EXPECT_NE(r.out.find(std::string(e.field) + " "), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(std::string(" → ") + e.value), std::string::npos) << r.out;
        }
        const auto lines = std::count(r.out.begin(), r.out.end(), '\n');
        // diff prints one line per record, not per field: the two edits of class 3 share one line,
        // while the other cases give two.
        EXPECT_EQ(lines, c.edits[0].record == c.edits[1].record ? 1 : 2) << r.out;
        // Both edits belong to named fields, so no part of the change may be reported as bytes
        // outside them.
        EXPECT_EQ(r.out.find("other bytes"), std::string::npos) << r.out;
        EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 1);

        // Restored, the table is as it was.
        for (const auto& e : c.edits)
            ASSERT_EQ(cli({"restore", c.table, image.path, std::to_string(e.record)}).status, 0);
        // Where both edits are in record 3, the loop restores it twice. The second restore finds
        // nothing left to do and must still succeed.
        EXPECT_EQ(image.get(c.offset, tableBytes), before);
    }
}

// The errors are expected together in one run, so apply has to go on checking after the first bad
// cell and may write only when there was none.
TEST(TableCommands, BadCellsAreAllNamedAndNothingIsWritten) {
    for (const TableCase& c : kCases) {
        SCOPED_TRACE(std::string(c.table) + c.ext);
        DemoImage image;
        const std::string dumpPath = image.dir.file(std::string("dump") + c.ext);
        ASSERT_EQ(cli({"dump", c.table, image.path, "-o", dumpPath}).status, 0);
        const bool json = std::string(c.ext) == ".json";
        // One good change and two bad ones: the good one must not land either.
        std::string edited =
            setCell(readAll(dumpPath), json, c.edits[0].record, c.edits[0].field, c.edits[0].value);
        // Refused by all four fields used here, whether they are numbers or lists. In JSON setCell
        // stores it as the number -999, yet the message is expected to show it in quotes like the
        // TSV one.
        edited = setCell(edited, json, c.edits[1].record, c.edits[1].field, "-999");
        // Record 1 for classes and 2 for items, which none of the edits touch, so this error sits
        // in a row of its own and cannot overwrite another edit.
        edited = setCell(edited, json, c.firstNumber + 1,
                         c.table == std::string("items") ? "type" : "move_mode", "no such entry");
        writeAll(dumpPath, edited);
        const auto stamp = image.mtime();
        const auto r = cli({"apply", image.path, dumpPath});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string(c.edits[1].field) + ": \"-999\""), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("\"no such entry\": an entry of its list"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos);
        // An unchanged time rules out a write that was made and then taken back, which comparing
        // the bytes alone would miss.
        EXPECT_EQ(image.mtime(), stamp);
        EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
    }
}

TEST(TableCommands, WrongTablesFieldsRecordsAndDuplicatesAreRefused) {
    DemoImage image;
    const struct {
        std::string dump;
        const char* message;
    } cases[] = {
        {"weapons\tname\n1\tx\n", "no table 'weapons'"},
        {"items\tname\tsharpness\n1\tx\t3\n", "sharpness: \"\": no such field in items"},
        {"items\tname\tprice\n0\tx\t3\n", "line 2, record: \"0\": a record number 1–642"},
        {"items\tname\tprice\n643\tx\t3\n", "record: \"643\""},
        {"items\tname\tprice\n5\tx\t3\n5\tx\t4\n", "line 3, record: \"5\": each record once"},
        {"classes\tname\tstrength\n1\tx\t1e3\n", "strength: \"1e3\": a whole number 0–30"},
        {"{\"table\": \"items\", \"records\": [{\"record\": 2, \"price\": [1]}]}",
         "record 1: \"price\" is no value"},
        {"{\"table\": 5}", "needs \"table\""},
        // Rows are planned as they are read: a good change before a line that is wrong is not
        // written either.
        {"items\tname\tprice\n1\tx\t3\n2\tx\t4\t5\n", "line 3 has more cells than the header"},
        {"items\tname\tprice\n1\tx\t3\n2\t\"x\t4\n3\tx\t4\t\"\t5\t6\n",
         "line 3 has more cells than the header"},
    };
    // One .txt name carries both TSV and JSON here, so apply has to tell the formats apart by
    // content.
    for (const auto& c : cases) {
        writeAll(image.dir.file("d.txt"), c.dump);
        const auto r = cli({"apply", image.path, image.dir.file("d.txt")});
        EXPECT_EQ(r.status, 1) << c.dump;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // All the cases share one image, so this single check shows that none of them wrote to it.
    EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
    // Files that are no dump are not read: a directory, a device, a pipe that never ends, a
    // file far larger than any dump.
    makeSparseFile(image.dir.file("huge.tsv"), 1ull << 34);
    // These are refused for what they are, before any content matters. The huge file is 16 GiB
    // long but sparse, so it takes hardly any disk space; it serves again below as standard input.
    const std::pair<std::string, const char*> notDumps[] = {
        {image.dir.path(), ": is a directory"},
        {"/dev/zero", ": not a regular file"},
        {image.dir.file("huge.tsv"), ": larger than any dump"},
    };
    for (const auto& [notADump, message] : notDumps) {
        const auto r = cli({"apply", image.path, notADump});
        EXPECT_EQ(r.status, 1) << notADump;
        EXPECT_NE(r.err.find(notADump + message), std::string::npos) << r.err;
    }
    // Read a piece at a time, a dump is never held whole: standard input far larger than any
    // dump, and a file that is one line without end, are refused having held little more than
    // the dry run of a one-line dump does (the longest line a table may have, 1 MiB), where a
    // dump read whole would take 64 MiB.
    writeAll(image.dir.file("small.tsv"), "items\tname\tprice\n1\tx\t3\n");
    // The baseline is measured instead of fixed, because the memory a process needs just to run
    // differs between builds and platforms.
    const long small =
        cli({"apply", image.path, image.dir.file("small.tsv"), "--dry-run"}).maxRssKb;
    // The second line is 3 MiB with no line break, past the 1 MiB limit, so the reader has to give
    // up in the middle of it.
    writeAll(image.dir.file("line.tsv"), "items\tname\tprice\n1\t" + std::string(3 << 20, 'x'));
    const std::pair<ProcessResult, const char*> endless[] = {
        {cli({"apply", image.path, "-"}, image.dir.file("huge.tsv")), "line 1 is longer than"},
        {cli({"apply", image.path, image.dir.file("line.tsv")}), "line 2 is longer than"},
    };
    for (const auto& [r, message] : endless) {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // maxRssKb is in KiB, so this allows 16 MiB above the baseline.
        EXPECT_LT(r.maxRssKb, small + 16 * 1024);
    }
    // A JSON dump is read whole, but no further than the largest dump: standard input of a
    // JSON text without end is refused there.
    makeSparseFile(image.dir.file("huge.json"), 1ull << 34);
    // Opening for both reading and writing keeps the 16 GiB length; writing alone would truncate
    // the file. The brace at byte 0 makes the input look like JSON. The temporary stream closes at
    // the end of the statement, before the program reads the file.
    std::fstream(image.dir.file("huge.json"), std::ios::in | std::ios::out | std::ios::binary)
        .put('{');
    const auto json = cli({"apply", image.path, "-"}, image.dir.file("huge.json"));
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.err.find("standard input: larger than any dump"), std::string::npos) << json.err;
    EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
    // Wrong arguments.
    EXPECT_EQ(cli({"dump", "items"}).status, 2);
    // Status 2 stands for a command used wrongly, 1 for one that failed at its work. Items start
    // at 1, so record 0 is already a wrong argument, while an image that does not exist is a
    // failure.
    EXPECT_EQ(cli({"restore", "items", image.path, "0"}).status, 2);
    EXPECT_EQ(cli({"dump", "items", image.dir.file("none.iso")}).status, 1);
    for (const char* command : {"dump", "apply", "diff", "restore"}) {
        const auto r = cli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(std::string("Usage: orvane-cli ") + command), std::string::npos)
            << r.out;
    }
}

TEST(TableCommands, RestoreAllCopiesTheReferenceTable) {
    DemoImage image;
    // A dump may hold just some of the columns and rows. Records 1 and 642 are the two ends of the
    // table, so restoring everything must reach both.
    writeAll(image.dir.file("d.tsv"), "items\tprice\tweight\n1\t5\t3\n642\t9\t\n");
    ASSERT_EQ(cli({"apply", image.path, image.dir.file("d.tsv")}).status, 0);
    auto r = cli({"diff", image.path, "items"});
    EXPECT_NE(r.out.find("items 1 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("items 642 "), std::string::npos) << r.out;
    r = cli({"restore", "items", image.path, "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
}

TEST(UndoCommands, EveryKindOfWriteIsUndoneToTheByte) {
    DemoImage image;
    TempDir home;
    // Puts the journal in a temporary directory, so undo and history see only the edits made
    // through run() in this test.
    const std::vector<std::string> env{"ORVANE_HOME=" + home.path()};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ORVANE_CLI_PATH);
        return runProcess(args, env);
    };
    // The patch comes from another image, so that importing it changes this one.
    DemoImage other;
    writeAll(other.dir.file("d.tsv"), "items\tprice\n3\t4242\n");
    ASSERT_EQ(cli({"apply", other.path, other.dir.file("d.tsv")}).status, 0);
    ASSERT_EQ(cli({"patch", "export", other.path, home.file("p.patch")}).status, 0);

    // The order of the commands below matters: restoring class 7 takes back what this dump
    // changed, and restoring all items takes back what the patch brought.
    writeAll(image.dir.file("c.tsv"), "classes\tstrength\tmove_type\n7\t3\t飞行\n");
    const std::vector<std::vector<std::string>> writes = {
        {"apply", image.path, image.dir.file("c.tsv")},
        {"restore", "classes", image.path, "7"},
        {"patch", "import", image.path, home.file("p.patch")},
        {"restore", "items", image.path, "--all"},
    };
    // The state before any write, kept for the undo of everything at the end. The copies inside
    // the loop hold the state before a single write.
    const Bytes classes = image.get(core::classtable::kOffset, 24'400);
    // 37,072 bytes are 662 records of 56 bytes, more than the 642 numbered ones, so the bytes
    // right after those are compared as well.
    const Bytes items = image.get(core::itemtable::kOffset, 37'072);
    for (const auto& w : writes) {
        SCOPED_TRACE(w[0] + " " + w[1]);
        const Bytes c = image.get(core::classtable::kOffset, 24'400);
        const Bytes i = image.get(core::itemtable::kOffset, 37'072);
        auto r = run(w);
        ASSERT_EQ(r.status, 0) << r.err;
        // redo puts the write back only if there was one. Without it, the restores that follow
        // would find nothing to restore.
        const bool changed = image.get(core::classtable::kOffset, 24'400) != c ||
                             image.get(core::itemtable::kOffset, 37'072) != i;
        r = run({"undo", image.path});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(image.get(core::classtable::kOffset, 24'400), c);
        EXPECT_EQ(image.get(core::itemtable::kOffset, 37'072), i);
        if (changed) {
            // and again, for the next kind of write to work on
            ASSERT_EQ(run({"redo", image.path}).status, 0);
        }
    }
    // Everything undone, newest first, brings back the start.
    auto r = run({"undo", image.path, "10"});
    // Only four edits are in the journal; asking for ten undoes those four and is no error.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(image.get(core::classtable::kOffset, 24'400), classes);
    EXPECT_EQ(image.get(core::itemtable::kOffset, 37'072), items);

    r = run({"history", image.path});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("patch import p.patch"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[undone]"), std::string::npos);
    EXPECT_LT(r.out.find("restore items --all"), r.out.find("apply c.tsv"));  // newest first
    // Clearing asks; without a terminal it needs --yes.
    EXPECT_EQ(run({"history", image.path, "--clear"}).status, 2);
    EXPECT_EQ(run({"history", image.path, "--clear", "--yes"}).status, 0);
    // A cleared history is an empty journal, not a missing one: it still lists, with no edits, and
    // undo then has nothing to work on and fails.
    EXPECT_NE(run({"history", image.path}).out.find("(0 bytes, 0 edits)"), std::string::npos);
    EXPECT_EQ(run({"undo", image.path}).status, 1);
}

TEST(UndoCommands, AnUndoOverAChangedRecordIsRefused) {
    DemoImage image;
    writeAll(image.dir.file("a.tsv"), "items\tweight\n5\t20\n");
    writeAll(image.dir.file("b.tsv"), "items\tweight\n5\t21\n");
    ASSERT_EQ(cli({"apply", image.path, image.dir.file("a.tsv")}).status, 0);
    // Another program changes the same record; the journal knows nothing of it.
    const Bytes before = image.get(core::itemtable::kOffset + 4 * 56, 56);
    // Item 5 is the fifth record, so it starts 4 * 56 = 224 bytes into the table. Kept as a string
    // to compare directly with what readRange returns.
    std::string changed(before.begin(), before.end());
    // Flipping a bit with exclusive or makes the byte differ whatever it held before.
    changed[2] ^= 0x40;
    {
        // "r+b" opens the image for writing without truncating it. The write bypasses the program,
        // so it leaves no journal entry.
        std::FILE* f = std::fopen(image.path.c_str(), "r+b");
        std::fseek(f, static_cast<long>(core::itemtable::kOffset + 4 * 56), SEEK_SET);
        std::fwrite(changed.data(), 1, changed.size(), f);
        std::fclose(f);
    }
    auto r = cli({"undo", image.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has changed since; nothing was changed"), std::string::npos) << r.err;
    // The refusal must leave the other program's bytes in place, not only report the conflict.
    // --force then lets the same undo go ahead.
    EXPECT_EQ(readRange(image.path, core::itemtable::kOffset + 4 * 56, 56), changed);
    r = cli({"undo", image.path, "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(UndoCommands, ALongJournalIsReadInSmallMemory) {
    DemoImage image, other;
    TempDir home;
    const std::vector<std::string> env{"ORVANE_HOME=" + home.path()};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ORVANE_CLI_PATH);
        return runProcess(args, env);
    };
    // Patch imports, each one a journal entry of about 5 MB: the journal grows to ~40 MB.
    writeAll(other.dir.file("d.tsv"), "items\tprice\n3\t4242\n");
    ASSERT_EQ(cli({"apply", other.path, other.dir.file("d.tsv")}).status, 0);
    ASSERT_EQ(run({"patch", "export", other.path, home.file("a.patch")}).status, 0);
    // Exported while this image is still untouched, so b.patch brings back the original price and
    // a.patch sets 4242.
    ASSERT_EQ(run({"patch", "export", image.path, home.file("b.patch")}).status, 0);
    // The two patches alternate, a on even turns and b on odd ones, so each import really changes
    // the image. Importing the same one twice in a row would leave nothing to change.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(
            run({"patch", "import", image.path, home.file(i % 2 ? "b.patch" : "a.patch")}).status,
            0);
    // Against what the program needs for nothing at all (the sanitizer build needs more).
    const long base = run({"info", image.path}).maxRssKb;
    // The smaller peak of two runs: under Wine a run's peak working set has once been seen to
    // count tens of megabytes the process never used; a history that held the journal's bytes
    // would pass the bound on neither run.
    auto r = run({"history", image.path});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("8 edits"), std::string::npos) << r.out;
    const long peak = std::min(r.maxRssKb, run({"history", image.path}).maxRssKb);
    EXPECT_LT(peak - base, 16 * 1024) << "history held the journal's bytes";
    // Two entries of about 5 MB each have to be read. The bound of 36 MiB leaves room for working
    // on them but stays below the size of the whole journal.
    r = run({"undo", image.path, "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.maxRssKb - base, 36 * 1024) << "undo read more than the entries it undid";
}

TEST(UndoCommands, HistoryListsTheNewestEditsAndAllOfThemWithDamageOnAsking) {
    DemoImage image;
    TempDir home;
    const auto run = [&home](const std::vector<std::string>& args) {
        std::vector<std::string> argv{ORVANE_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, {"ORVANE_HOME=" + home.path()});
    };
    // 60 edits journaled as the commands journal them, without writing the image.
    {
        // The block ends the writer's life before the program is started on the same journal.
        std::string error, notice;
        auto writer =
            core::journal::Writer::open(home.path(), image.path, TestImage::kSmall, error, notice);
        ASSERT_TRUE(writer) << error;
        for (int i = 1; i <= 60; ++i) {
            // Edit i takes the byte at offset 100 from i - 1 to i, so each edit starts where the
            // one before ended, and undoing n of them from the top leaves 60 - n.
            core::journal::Entry e;
            e.operation = "edit " + std::to_string(i);
            e.regions.push_back(
                {100, {static_cast<std::uint8_t>(i - 1)}, {static_cast<std::uint8_t>(i)}});
            // The entry is appended first, because marking it done refers to it by its id.
            ASSERT_TRUE(writer->append(e, false) &&
                        writer->mark(e.id, core::journal::Kind::Done, false));
        }
    }
    // Gives the image the value the last edit would have left. Otherwise undo would find a byte
    // the journal does not expect and refuse.
    writeRange(image.path, 100, std::string(1, char{60}));
    auto r = run({"history", image.path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the newest 50 edits, --all lists every one"), std::string::npos) << r.out;
    // Of 60 edits the newest 50 are 11 to 60. The space after the number keeps "edit 1 " from
    // matching "edit 10" or "edit 11".
    EXPECT_NE(r.out.find("edit 11 "), std::string::npos);
    EXPECT_EQ(r.out.find("edit 10 "), std::string::npos);
    r = run({"history", image.path, "--all"});
    EXPECT_NE(r.out.find("60 edits)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("edit 1 "), std::string::npos);

    // The second edit's entry damaged: the newest edits are listed and undone as before; the
    // whole history names the damage, and no undo reaches past it.
    const std::string journal = core::journal::journalPath(home.path(), image.path);
    // Read before the damage is done, since this is where the offset of the second entry comes
    // from. Entries come oldest first, so index 1 is "edit 2".
    const auto entries = core::journal::readAll(home.path(), image.path, false);
    std::string byte = readRange(journal, entries[1].offset + 30, 1);
    byte[0] = static_cast<char>(byte[0] ^ 4);
    writeRange(journal, entries[1].offset + 30, byte);
    // The 50 edits listed by default do not reach back to the second one, so the damage goes
    // unmentioned and the status stays 0.
    EXPECT_EQ(run({"history", image.path}).status, 0);
    r = run({"history", image.path, "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.out.find(
            "after \"edit 1\", before \"edit 3\"; the entries there are lost, and undo and redo do "
            "not reach past them without --force"),
        std::string::npos)
        << r.out;
    // Undoes edits 60 down to 4. Edit 4 took the byte from 3 to 4, so 3 is left.
    EXPECT_EQ(run({"undo", image.path, "57"}).status, 0);
    EXPECT_EQ(image.get(100, 1), Bytes{3});
    // Only edit 3 still stands after the damaged stretch, so a request for two would have to cross
    // it and is refused.
    r = run({"undo", image.path, "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the journal is damaged after \"edit 1\""), std::string::npos) << r.err;
}

// No dump, however it was made, can take the machine's memory or time, crash the reader, or
// slip a value past its field: rows, columns and nesting are bounded while reading, numbers are
// range-checked before they are converted, true and false are for check boxes only, and a
// column or key given twice is refused. Nothing is written in any of these cases.
TEST(TableCommands, HostileDumpsAreBoundedAndRefused) {
    DemoImage image;
    std::string deep(70'000, '[');
    deep = "{\"table\": \"classes\", \"records\": [], \"more\": " + deep;
    std::string manyRows = "items\tprice\n";
    for (int i = 0; i < 200'000; ++i) manyRows += "1\t\n";
    std::string manyColumns = "items";
    for (int i = 0; i < 100'000; ++i) manyColumns += "\tprice";
    manyColumns += "\n1\t1\n";
    const struct {
        std::string dump;
        int status;
        const char* message;  // on stderr, or on stdout for a dump that applies
    } cases[] = {
        {deep, 1, "nested deeper than a dump is"},
        {manyRows, 1, "more rows than the table has records"},
        {manyColumns, 1, "more columns than the table has fields"},
        {"classes\t" + std::string(3u << 20, 'x') + "\n1\n", 1,
         "line 1 is longer than any row of a table"},
        {"classes\tstrength\tstrength\n1\t3\t4\n", 1, "the column \"strength\" is given twice"},
        {"{\"table\": \"classes\", \"records\": [{\"record\": 1, \"strength\": 3, \"strength\": "
         "4}]}",
         1, "\"strength\" is given twice"},
        {"{\"table\": \"classes\", \"records\": [{\"record\": 1, \"strength\": 3}], "
         "\"records\": [{\"record\": 2, \"strength\": 4}]}",
         1, "\"records\" is given twice"},
        {"{\"table\": \"items\", \"table\": \"classes\", \"records\": [{\"record\": 1, "
         "\"strength\": 3}]}",
         1, "\"table\" is given twice"},
        {"{\"tables\": [{\"table\": \"classes\", \"records\": [{\"record\": 1, \"strength\": 3}], "
         "\"records\": [{\"record\": 2, \"strength\": 4}]}]}",
         1, "table 1: \"records\" is given twice"},
        {"{\"table\": \"classes\", \"records\": [{\"record\": 1, \"strength\": "
         "18446744073709551615}]}",
         1, "strength: \"18446744073709551615\": a whole number"},
        {"{\"table\": \"classes\", \"records\": [{\"record\": 1, \"strength\": true}]}", 1,
         "strength: \"true\": a whole number"},
        {"{\"table\": \"classes\", \"records\": [{\"record\": true, \"strength\": 3}]}", 1,
         "record: \"true\""},
        {"{\"table\": \"classes\", \"records\": [{\"record\": 1, \"weapon_spear\": true}]}", 0,
         "weapon_spear 0 → 1"},
        {"classes\tstrength\n" + std::string(16u << 20, '\n'), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string before = readRange(image.path, 0xD395CC, 24'400);
        writeAll(image.dir.file("hostile.txt"), c.dump);
        const auto r = cli({"apply", image.path, image.dir.file("hostile.txt")});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((c.status ? r.err : r.out).find(c.message), std::string::npos) << r.err;
        EXPECT_LT(r.maxRssKb, 256 * 1024);
        if (c.status) {
            EXPECT_EQ(readRange(image.path, 0xD395CC, 24'400), before);
        }
    }
}

// A cell, key or name a message repeats is cut to its first characters: a hostile file of
// megabytes is never echoed whole.
TEST(TableCommands, MessagesEchoOnlyTheStartOfALongCell) {
    DemoImage image;
    // As long as a dump (64 MiB) and a line (1 MiB) may be.
    const std::string huge((64u << 20) - 100, 'x');
    const std::string long2(1000u << 10, '9');
    const struct {
        std::string name, text;
        int status;
        const char* said;
    } cases[] = {
        {"d.json",
         "{\"table\": \"classes\", \"records\": [{\"record\": 1, \"name\": \"" + huge + "\"}]}", 0,
         "names come from the lists; ignored"},
        {"d.json", "{\"table\": \"classes\", \"records\": [{\"record\": 1, \"" + long2 + "\": 3}]}",
         1, ""},
        {"d.json",
         "{\"table\": \"classes\", \"records\": [{\"record\": 1, \"strength\": \"" + long2 +
             "\"}]}",
         1, "a whole number"},
        {"d.json", "{\"table\": \"classes\" \"" + long2 + "\"}", 1, "not JSON"},
        {"d.tsv", "classes\tstrength\n" + long2 + "\t3\n", 1, "record"},
        {"d.tsv", "classes\t" + long2 + "\n1\t3\n", 1, ""},
        {"c.tsv",
         "changeset\ttable\tname\tfield\tbefore\tafter\n1\titems\t\tweight\t" + long2 + "\t8\n", 1,
         "conflict"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        writeAll(image.dir.file(c.name), c.text);
        const auto r = cli({"apply", image.path, image.dir.file(c.name)});
        EXPECT_EQ(r.status, c.status) << r.err.substr(0, 400);
        EXPECT_LT(r.err.size() + r.out.size(), 2000u) << r.err.substr(0, 400);
        EXPECT_NE(r.err.find("…"), std::string::npos) << r.err.substr(0, 400);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err.substr(0, 400);
    }
}

// An EnemyList.txt that is there but cannot be read is said; the dump is written as the image
// holds it, without the names (which are for people and ignored when read back). One that is
// missing names nothing and is no warning.
TEST(TableCommands, AnEnemyListThatCannotBeReadIsSaidAndTheUnitsDumpedWithoutNames) {
    DemoImage image;
    TempDir home;
    const std::string list = home.file("EnemyList.txt"), out = image.dir.file("e.tsv");
    const auto dump = [&] {
        return runProcess({ORVANE_CLI_PATH, "dump", "enemies", image.path, "-o", out},
                          {"ORVANE_HOME=" + home.path()});
    };
    ASSERT_EQ(runProcess({ORVANE_CLI_PATH, "demo", "--lists", home.path()}).status, 0);
    ASSERT_EQ(dump().status, 0);
    const std::string named = readAll(out);
    std::filesystem::rename(list, home.file("kept.txt"));
    const auto missing = dump();
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.err, "");
    const std::string unnamed = readAll(out);
    ASSERT_NE(named, unnamed);
    std::vector<std::pair<std::string, std::string>> cases;  // how, what is said of the list
    std::filesystem::create_directory(list);
    cases.emplace_back("a directory", "is a directory");
#ifdef __linux__
    // Every read of this file fails with EIO, as a failing disk's would.
    cases.emplace_back("/proc/self/mem", "cannot be read");
#endif
    for (const auto& [how, said] : cases) {
        SCOPED_TRACE(how);
        if (how != "a directory") {
            std::filesystem::remove(list);
            std::filesystem::create_symlink(how, list);
        }
        const auto r = dump();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "orvane-cli: warning: " + list + ": " + said +
                             "; the records are written without their names\n");
        EXPECT_EQ(readAll(out), unnamed);
    }
}

TEST(TableCommands, TheFormatFollowsTheExtensionInAnyCase) {
    DemoImage image;
    struct Case {
        const char* file;
        std::vector<std::string> more;
        int status;
        // Null where the dump is to be refused and no file may appear.
        const char* starts;  // the file's first bytes
    };
    // CSV files start with the three-byte UTF-8 mark and TSV files do not. --format decides where
    // the extension says nothing, as with .dat. A hex escape takes in all hex digits that follow,
    // so text starting with a to f right after \xBF would need a literal of its own.
    const Case cases[] = {
        {"x.CSV", {}, 0, "\xEF\xBB\xBFitems,name,type"},
        {"x.Json", {}, 0, "{\n\t\"table\": \"items\""},
        {"x.TSV", {}, 0, "items\tname\ttype"},
        {"x.xlsx", {}, 1, nullptr},
        {"x.dat", {"--format", "csv"}, 0, "\xEF\xBB\xBFitems,name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args{"dump", "items", image.path, "-o", image.dir.file(c.file)};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const auto r = cli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.starts) {
            EXPECT_NE(r.err.find("a dump is written as .tsv, .csv or .json"), std::string::npos)
                << r.err;
            // A refused format must not leave an empty or partial file behind.
            EXPECT_FALSE(exists(image.dir.file(c.file)));
            continue;
        }
        const std::string text = readAll(image.dir.file(c.file));
        // rfind with position 0 looks only at the very start, so this is a test for the prefix.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text.substr(0, 40);
        // And each reads back as nothing to change.
        const auto back = cli({"apply", image.path, image.dir.file(c.file), "--dry-run"});
        // No --format is given for reading, so the CSV text in x.dat has to be recognised without
        // help from its name.
        EXPECT_EQ(back.out, "nothing to change\n") << back.err;
    }
}

// `fields`: one row per field with its range, list and place; a list field's entries; the JSON
// Schema of the table's JSON dump; and a misspelt name answered with the field meant.
TEST(FieldsCommand, RowsEntriesSchemaAndMisspeltNames) {
    auto r = cli({"fields", "items"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("field\tcaption\tmin\tmax\tentries\tpart\tbyte\tbits\n", 0), 0u);
    EXPECT_NE(r.out.find("\nprice\t价格\t0\t65535\t\trecord\t8\t0–15\n"), std::string::npos);
    EXPECT_NE(r.out.find("\ntype\t种类\t0\t24\t25\trecord\t0\t0–4\n"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
              static_cast<long>(orvane::core::tables::itemsTable().fields.size()) + 1);
    r = cli({"fields", "classes", "--format", "csv"});
    EXPECT_NE(r.out.find("\r\nmove_mode,移动方式,0,2,3,\"record; record\",\"3; 4\",\"4–7; 7\"\r\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\r\nskill_18,\"指挥官 \",0,1,,record,14,1\r\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\r\nweapon_ballista,射击机,0,1,,record,9,6\r\n"), std::string::npos)
        << r.out;
    r = cli({"fields", "allies"});
    EXPECT_NE(r.out.find("\nholy\t神圣\t0\t600\t\trecord\t"), std::string::npos) << r.out;
    // A list field's entries as dumps write them.
    r = cli({"fields", "allies", "class"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("class\ttext\n0\tロード\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n26\tランスナイト (26)\n"), std::string::npos);
    EXPECT_EQ(
        cli({"fields", "items", "price"}).out,
        "field\tcaption\tmin\tmax\tentries\tpart\tbyte\tbits\nprice\t价格\t0\t65535\t\trecord\t8"
        "\t0–15\n");
    // The schema, on standard output and into a file alike.
    TempDir dir;
    const auto schema = cli({"fields", "enemies", "--format", "json"});
    ASSERT_EQ(schema.status, 0) << schema.err;
    ASSERT_EQ(cli({"fields", "enemies", "-o", dir.file("s.JSON")}).status, 0);
    EXPECT_EQ(readAll(dir.file("s.JSON")), schema.out);
    const auto json = nlohmann::json::parse(schema.out);
    EXPECT_EQ(json["properties"]["records"]["items"]["properties"]["level"]["anyOf"][0]["maximum"],
              60);
    // Wrong names and arguments.
    r = cli({"fields", "items", "base_atack"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orvane-cli: no field 'base_atack' in items (did you mean base_attack?)\n");
    r = cli({"fields", "item"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no table 'item'"), std::string::npos);
    EXPECT_EQ(cli({"fields", "items", "price", "--format", "json"}).status, 1);
    EXPECT_EQ(cli({"fields"}).status, 2);
    EXPECT_EQ(cli({"fields", "items", "-o", dir.file("f.xlsx")}).status, 1);
    // apply and a changeset answer a misspelt column the same way, and write nothing.
    DemoImage image;
    writeAll(image.dir.file("e.tsv"), "items\tbase_atack\n3\t12\n");
    const Bytes before = image.get(orvane::core::itemtable::kOffset, 56 * 642);
    r = cli({"apply", image.path, image.dir.file("e.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("base_atack: \"\": no such field in items (did you mean base_attack?)"),
              std::string::npos)
        << r.err;
    writeAll(image.dir.file("c.tsv"), "changeset\ttable\tfield\tafter\n3\titems\tbase_atack\t12\n");
    r = cli({"apply", image.path, image.dir.file("c.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a field of items (did you mean base_attack?)"), std::string::npos)
        << r.err;
    EXPECT_EQ(image.get(orvane::core::itemtable::kOffset, 56 * 642), before);
}

// Every table's JSON dump of the demo image keeps to its schema: each key a property of the
// record, each number in its bounds, each list text one the schema names.
TEST(FieldsCommand, EveryDumpKeepsToItsSchema) {
    DemoImage image;
    for (const orvane::core::tables::Table* table : orvane::core::tables::allTables()) {
        SCOPED_TRACE(table->name);
        const auto schema =
            nlohmann::json::parse(cli({"fields", table->name, "--format", "json"}).out);
        const std::string file = image.dir.file(table->name + ".json");
        ASSERT_EQ(cli({"dump", table->name, image.path, "-o", file}).status, 0);
        const auto dump = nlohmann::json::parse(readAll(file));
        EXPECT_EQ(dump["table"], schema["properties"]["table"]["const"]);
        const auto& properties = schema["properties"]["records"]["items"]["properties"];
        // Whether `value` keeps to the property `p` (the kinds of property the schemas have).
        std::function<bool(const nlohmann::json&, const nlohmann::json&)> keeps =
            [&](const nlohmann::json& p, const nlohmann::json& value) -> bool {
            if (p.contains("$ref")) {
                const std::string ref = p["$ref"];
                return keeps(schema["$defs"][ref.substr(ref.rfind('/') + 1)], value);
            }
            if (p.contains("anyOf")) {
                for (const auto& one : p["anyOf"])
                    if (keeps(one, value)) return true;
                return false;
            }
            if (p.contains("enum"))
                return std::find(p["enum"].begin(), p["enum"].end(), value) != p["enum"].end();
            if (p["type"] == "boolean") return value.is_boolean();
            if (p["type"] == "null") return value.is_null();
            if (p["type"] == "string") return value.is_string();
            return value.is_number_integer() && value >= p["minimum"] && value <= p["maximum"];
        };
        for (const auto& record : dump["records"]) {
            for (const auto& [key, value] : record.items()) {
                ASSERT_TRUE(properties.contains(key)) << key;
                EXPECT_TRUE(keeps(properties[key], value))
                    << record["record"] << " " << key << " " << value;
            }
        }
    }
}
