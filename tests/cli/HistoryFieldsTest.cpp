// The history by field, checkpoints, diff --since, revert and bisect, against images made by
// replaying the same commands: what the journal says an entry changed is what diff finds between
// the image before and after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "CliRun.h"
#include "core/journal/Journal.h"
#include "core/tables/Table.h"
#include "support/Process.h"
#include "support/TestImage.h"

using namespace orvane::test;
namespace core = orvane::core;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The record lines `history --all` prints under each edit, by the edit's number, in diff's
// words: with --fields the record's line and its field lines under it are joined into one, as
// diff says them. The line that says how many more records there are, and that a large edit
// was not read, are left out (the edits so passed over are put in `large`).
std::map<std::uint64_t, std::vector<std::string>> recordLines(
    const std::string& history, std::set<std::uint64_t>* large = nullptr) {
    std::map<std::uint64_t, std::vector<std::string>> out;
    std::uint64_t current = 0;
    for (const std::string& line : linesOf(history)) {
        if (line.starts_with("        ")) {
            std::string& record = out[current].back();
            record += (record.back() == ':' ? " " : ", ") + line.substr(8);
        } else if (line.starts_with("      … and ") || line.starts_with("      (")) {
            if (large && line.starts_with("      (a large edit")) large->insert(current);
        } else if (line.starts_with("      ")) {
            std::string text = line.substr(6);
            // The chapter name said after an enemy unit's line is not diff's.
            if (const auto label = text.rfind("  ["); label != std::string::npos)
                text = text.substr(0, label);
            out[current].push_back(text);
        } else if (!line.empty() && line[0] == ' ' &&
                   line.find("checkpoint") == std::string::npos) {
            current = std::stoull(line);
            out[current];
        }
    }
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The commands of one round, made up front so that they can be run again on other images.
struct Op {
    std::vector<std::string> args;  // "IMAGE" stands for the image
    std::string sheet;              // written to FILE before an apply
};

std::vector<std::string> withImage(const Op& op, const std::string& image,
                                   const std::string& file) {
    std::vector<std::string> out;
    for (const std::string& a : op.args)
        out.push_back(a == "IMAGE" ? image : a == "FILE" ? file : a);
    return out;
}

struct Replay {
    TempDir dir;
    std::string sheet = dir.file("op.tsv");
    ProcessResult run(const Op& op, const std::string& image) const {
        if (!op.sheet.empty()) writeAll(sheet, op.sheet);
        return cli(withImage(op, image, sheet));
    }
};

// Random edits of every table: a random field of a random record set to a random value in its
// range, as apply takes it; a restore, a chapter restore, a patch import and an undo among them.
std::vector<Op> randomOps(unsigned seed, const std::string& patch, const std::string& unitKey) {
    std::mt19937 random(seed);
    std::vector<Op> ops;
    for (const core::tables::Table* t : core::tables::allTables()) {
        for (int n = 0; n < 2; ++n) {
            std::string sheet = t->name;
            std::string row;
            const int records = std::uniform_int_distribution<int>(1, 3)(random);
            std::set<std::string> keys;
            for (int r = 0; r < records; ++r) {
                const std::string key =
                    t->bindsToImage()
                        ? unitKey
                        : std::to_string(t->firstNumber + std::uniform_int_distribution<int>(
                                                              0, t->count - 1)(random));
                if (!keys.insert(key).second) continue;
                const core::tables::Field& f = t->fields[std::uniform_int_distribution<std::size_t>(
                    0, t->fields.size() - 1)(random)];
                const std::int64_t v =
                    std::uniform_int_distribution<std::int64_t>(f.min, f.max)(random);
                ops.push_back(
                    {{"apply", "IMAGE", "FILE"},
                     sheet + "\t" + f.name + "\n" + key + "\t" + std::to_string(v) + "\n"});
            }
        }
    }
    // One edit of each table that the rules surely take, whatever the random ones met.
    ops.push_back({{"apply", "IMAGE", "FILE"}, "allies\tlevel\n2\t17\n"});
    ops.push_back({{"apply", "IMAGE", "FILE"}, "enemies\tlevel\n" + unitKey + "\t33\n"});
    ops.push_back({{"apply", "IMAGE", "FILE"}, "growth\thp_growth\n40\t77\n"});
    ops.push_back({{"apply", "IMAGE", "FILE"}, "personal-weapons\titem\n3\t17\n"});
    std::shuffle(ops.begin(), ops.end(), random);
    ops.insert(ops.begin() + 3, Op{{"restore", "items", "IMAGE", "--all"}, {}});
    ops.insert(ops.begin() + 5, Op{{"patch", "import", "IMAGE", patch}, {}});
    ops.insert(ops.begin() + 8, Op{{"undo", "IMAGE"}, {}});
    ops.insert(ops.begin() + 10, Op{{"restore", "enemies", "IMAGE", "1"}, {}});
    return ops;
}

struct Round {
    TempDir dir;
    std::string image = dir.file("work.iso");
    std::string patch = dir.file("mod.patch");
    std::string unitKey;
    Round() {
        EXPECT_EQ(cli({"demo", image}).status, 0);
        // A patch from another image with edits in three tables.
        const std::string other = dir.file("other.iso");
        EXPECT_EQ(cli({"demo", other}).status, 0);
        writeAll(dir.file("o.tsv"), "classes\tstrength\n3\t9\n5\t11\n");
        EXPECT_EQ(cli({"apply", other, dir.file("o.tsv")}).status, 0);
        writeAll(dir.file("o.tsv"), "items\tprice\n7\t777\n");
        EXPECT_EQ(cli({"apply", other, dir.file("o.tsv")}).status, 0);
        EXPECT_EQ(cli({"patch", "export", other, patch}).status, 0);
        const auto dump = cli({"dump", "enemies", image});
        const auto rows = linesOf(dump.out);
        EXPECT_GT(rows.size(), 2u);
        unitKey = rows.size() > 2 ? rows[2].substr(0, rows[2].find('\t')) : "";
    }
    std::string copy(const std::string& name) const {
        const std::string to = dir.file(name);
        EXPECT_EQ(cli({"demo", to}).status, 0);
        return to;
    }
};

TEST(HistoryFields, EachEditIsDescribedAsDiffSeesTheImageBeforeAndAfterIt) {
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Round round;
        const auto ops = randomOps(seed, round.patch, round.unitKey);
        // Two images a step apart, made by the same commands: before and after each one.
        const std::string before = round.copy("before.iso"), after = round.copy("after.iso");
        const std::string since = round.copy("since.iso");
        Replay replay;
        std::map<std::uint64_t, std::vector<std::string>> expected;
        const std::size_t checkpointAt = ops.size() / 2;
        std::uint64_t nextEdit = 0;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (i == checkpointAt) {
                ASSERT_EQ(cli({"checkpoint", round.image, "half"}).status, 0);
            }
            const auto r = replay.run(ops[i], round.image);
            if (r.status != 0) continue;  // a value the rules refuse: not replayed
            ASSERT_EQ(replay.run(ops[i], after).status, 0);
            if (i < checkpointAt) {
                ASSERT_EQ(replay.run(ops[i], since).status, 0);
            }
            const auto entries = core::journal::readAll(cliHome(), round.image, false);
            if (!entries.empty() && ops[i].args[0] != "undo" &&
                entries.back().kind == core::journal::Kind::Edit && entries.back().id > nextEdit) {
                const auto& last = entries.back();
                nextEdit = last.id;
                expected[last.id] = linesOf(cli({"diff", before, after}).out);
            }
            ASSERT_EQ(replay.run(ops[i], before).status, 0);
        }
        const auto history = cli({"history", round.image, "--all", "--fields"});
        ASSERT_EQ(history.status, 0) << history.err;
        const auto folded = cli({"history", round.image, "--all"});
        ASSERT_EQ(folded.status, 0) << folded.err;
        // History numbers the edits from the newest: the journal's ids put in that order.
        std::map<std::uint64_t, std::vector<std::string>> described, shortly;
        std::set<std::uint64_t> large;
        {
            std::vector<std::uint64_t> edits;
            for (const auto& e : core::journal::readAll(cliHome(), round.image, false))
                if (e.kind == core::journal::Kind::Edit) edits.push_back(e.id);
            for (const auto& [number, lines] : recordLines(history.out))
                if (number >= 1 && number <= edits.size())
                    described[edits[edits.size() - number]] = lines;
            std::set<std::uint64_t> largeNumbers;
            for (const auto& [number, lines] : recordLines(folded.out, &largeNumbers))
                if (number >= 1 && number <= edits.size())
                    shortly[edits[edits.size() - number]] = lines;
            for (const std::uint64_t number : largeNumbers)
                large.insert(edits[edits.size() - number]);
        }
        ASSERT_GE(expected.size(), 10u);
        // Every table was edited and described at least once.
        for (const core::tables::Table* t : core::tables::allTables()) {
            bool seen = false;
            for (const auto& [id, lines] : expected) {
                for (const std::string& line : lines)
                    seen = seen || line.starts_with(t->name + " ");
            }
            EXPECT_TRUE(seen) << t->name;
        }
        for (const auto& [id, lines] : expected) {
            SCOPED_TRACE("entry " + std::to_string(id));
            ASSERT_TRUE(described.count(id)) << history.out;
            EXPECT_EQ(sorted(described.at(id)), sorted(lines)) << history.out;
            // Without --fields: one line a record, the first 20 of them, as the full list has
            // them (a whole table restored has more); an edit of more than 128 KiB unread.
            ASSERT_TRUE(shortly.count(id)) << folded.out;
            if (large.count(id)) {
                EXPECT_TRUE(shortly.at(id).empty());
                continue;
            }
            const std::vector<std::string>& first = shortly.at(id);
            EXPECT_EQ(first.size(), std::min<std::size_t>(lines.size(), 20)) << folded.out;
            EXPECT_TRUE(first.size() <= described.at(id).size() &&
                        std::equal(first.begin(), first.end(), described.at(id).begin()))
                << folded.out;
        }
        // What changed since the checkpoint is what diff finds between the image then and now,
        // and its changeset is theirs.
        const auto net = cli({"diff", round.image, "--since", "half"});
        ASSERT_EQ(net.status, 0) << net.err;
        EXPECT_EQ(net.out, cli({"diff", since, round.image}).out);
        EXPECT_FALSE(net.out.empty());
        const std::string fromJournal = round.dir.file("since.tsv");
        const std::string fromImages = round.dir.file("images.tsv");
        ASSERT_EQ(cli({"diff", round.image, "--since", "half", "-o", fromJournal}).status, 0);
        ASSERT_EQ(cli({"diff", since, round.image, "-o", fromImages}).status, 0);
        EXPECT_EQ(readAll(fromJournal), readAll(fromImages));
        EXPECT_GT(linesOf(readAll(fromJournal)).size(), 3u);
    }
}

}  // namespace

namespace {

// The demo image with a checkpoint and edits of items around it.
struct Marked {
    TempDir dir;
    std::string image = dir.file("m.iso");
    Marked() { EXPECT_EQ(cli({"demo", image}).status, 0); }
    void edit(const std::string& tsv) const {
        writeAll(dir.file("e.tsv"), tsv);
        const auto r = cli({"apply", image, dir.file("e.tsv")});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string items() const { return cli({"dump", "items", image}).out; }
    std::vector<core::journal::Entry> entries() const {
        return core::journal::readAll(cliHome(), image, true);
    }
};

TEST(HistoryFields, FieldsStandUnderEachEditWhenAskedAndInJson) {
    Marked m;
    m.edit("items\tprice\tweight\n1\t11\t2\n2\t12\t2\n3\t13\t2\n4\t14\t2\n5\t15\t2\n");
    ASSERT_EQ(cli({"checkpoint", m.image, "after five"}).status, 0);
    // The listing: a line an edit, the checkpoint where it was made, and under the edit one
    // line a record in diff's words.
    const auto plain = linesOf(cli({"history", m.image}).out);
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(plain[1].substr(0, 6), "   -  ");
    EXPECT_NE(plain[1].find("  checkpoint \"after five\""), std::string::npos) << plain[1];
    EXPECT_EQ(plain[2].substr(0, 6), "   1  ");
    EXPECT_EQ(plain[3], "      items 1 ダガー: weight 7 → 2, price 4700 → 11");
    EXPECT_EQ(plain[7].substr(0, 14), "      items 5 ");
    // --fields: the record on a line, each field on one under it.
    const auto fields = cli({"history", m.image, "--fields"});
    ASSERT_EQ(fields.status, 0) << fields.err;
    const auto lines = linesOf(fields.out);
    ASSERT_EQ(lines.size(), 18u) << fields.out;
    EXPECT_EQ(lines[3], "      items 1 ダガー:") << fields.out;
    EXPECT_EQ(lines[4], "        weight 7 → 2") << fields.out;
    EXPECT_EQ(lines[5], "        price 4700 → 11") << fields.out;
    EXPECT_EQ(lines[15].substr(0, 14), "      items 5 ") << fields.out;

    const auto json = cli({"history", m.image, "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc["entries"].size(), 2u);
    EXPECT_EQ(doc["entries"][0]["kind"], "checkpoint");
    EXPECT_EQ(doc["entries"][0]["operation"], "after five");
    const auto& edit = doc["entries"][1];
    EXPECT_EQ(edit["kind"], "edit");
    EXPECT_EQ(edit["number"], 1);
    EXPECT_EQ(edit["state"], "done");
    ASSERT_EQ(edit["records"].size(), 5u);
    const auto& first = edit["records"][0];
    EXPECT_EQ(first["table"], "items");
    EXPECT_EQ(first["record"], "1");
    ASSERT_EQ(first["fields"].size(), 2u);
    EXPECT_EQ(first["fields"][0]["field"], "weight");
    EXPECT_EQ(first["fields"][0]["after"], "2");
    EXPECT_EQ(first["fields"][1]["field"], "price");
    EXPECT_EQ(first["fields"][1]["after"], "11");
    // Undone, the edit says so; its fields stay what it changed.
    ASSERT_EQ(cli({"undo", m.image}).status, 0);
    const auto undone = nlohmann::json::parse(cli({"history", m.image, "--format", "json"}).out);
    EXPECT_EQ(undone["entries"][1]["state"], "undone");
    EXPECT_EQ(undone["entries"][1]["records"], edit["records"]);

    // An edit of 25 records lists the first 20 and says how many more --fields lists.
    std::string many = "items\tprice\n";
    for (int i = 10; i < 35; ++i) many += std::to_string(i) + "\t" + std::to_string(900 + i) + "\n";
    m.edit(many);
    const auto cut = linesOf(cli({"history", m.image, "--last", "1"}).out);
    ASSERT_EQ(cut.size(), 23u);
    EXPECT_EQ(cut[2].substr(0, 15), "      items 10 ");
    EXPECT_EQ(cut[21].substr(0, 15), "      items 29 ");
    EXPECT_EQ(cut[22], "      … and 5 more records (--fields lists every one)");
    EXPECT_EQ(linesOf(cli({"history", m.image, "--last", "1", "--fields"}).out).size(), 52u);
}

TEST(Checkpoints, NamesAreUniqueAndNoNumbers) {
    Marked m;
    ASSERT_EQ(cli({"checkpoint", m.image, "v1"}).status, 0);
    const struct {
        const char* name;
        const char* said;
    } refused[] = {{"v1", "has a checkpoint \"v1\" already"},
                   {"12", "is a number"},
                   {"", "needs a name"},
                   {"a\tb", "control characters"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto r = cli({"checkpoint", m.image, c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(m.entries().size(), 1u);
    const auto missing = cli({"undo", m.image, "--to", "v2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no checkpoint \"v2\" in the journal"), std::string::npos)
        << missing.err;
}

TEST(Checkpoints, UndoAndRedoGoToOneBackAndForth) {
    Marked m;
    const std::string start = m.items();
    ASSERT_EQ(cli({"checkpoint", m.image, "start"}).status, 0);
    m.edit("items\tprice\n1\t101\n");
    m.edit("items\tprice\n2\t102\n");
    const std::string two = m.items();
    ASSERT_EQ(cli({"checkpoint", m.image, "two"}).status, 0);
    m.edit("items\tprice\n3\t103\n");
    const std::string three = m.items();
    const std::string third = "1";  // the newest edit, as history numbers it

    const struct {
        std::vector<std::string> args;
        int status;
        const char* said;  // on stdout, or stderr when refused
        const std::string* holds;
    } steps[] = {
        {{"redo", "--to", "two"}, 1, "the image is after checkpoint \"two\": undo --to", &three},
        {{"undo", "--to", "two"}, 0, "undone: apply e.tsv: 1 item", &two},
        {{"undo", "--to", "two"}, 0, "at checkpoint \"two\" already", &two},
        {{"undo", "--to", "start"}, 0, "undone: apply e.tsv", &start},
        {{"undo", "--to", "two"}, 1, "before checkpoint \"two\": redo --to", &start},
        {{"redo", "--to", "two"}, 0, "redone: apply e.tsv", &two},
        {{"redo", "--to", third}, 0, "redone", &three},
    };
    for (const auto& s : steps) {
        std::vector<std::string> args{s.args[0], m.image};
        args.insert(args.end(), s.args.begin() + 1, s.args.end());
        SCOPED_TRACE(args[0] + " " + args[3]);
        const auto r = cli(args);
        EXPECT_EQ(r.status, s.status) << r.err;
        EXPECT_NE((s.status == 0 ? r.out : r.err).find(s.said), std::string::npos)
            << r.out << r.err;
        EXPECT_TRUE(m.items() == *s.holds);
    }
    // Undone past a checkpoint and then edited anew: redo cannot bring its state back.
    ASSERT_EQ(cli({"undo", m.image, "--to", "start"}).status, 0);
    m.edit("items\tprice\n4\t104\n");
    const std::string now = m.items();
    const auto diverged = cli({"redo", m.image, "--to", "two"});
    EXPECT_EQ(diverged.status, 1);
    EXPECT_NE(diverged.err.find("were followed by new ones"), std::string::npos) << diverged.err;
    EXPECT_TRUE(m.items() == now);
}

// Flips a byte inside the frame of the entry `id`.
void damageEntry(const Marked& m, std::uint64_t id) {
    for (const auto& e : m.entries()) {
        if (e.id != id) continue;
        const std::string path = core::journal::journalPath(cliHome(), m.image);
        const std::string byte = readRange(path, e.offset + 20, 1);
        writeRange(path, e.offset + 20, std::string(1, static_cast<char>(byte[0] ^ 0x5A)));
        return;
    }
    FAIL() << "no entry " << id;
}

TEST(Checkpoints, OneBehindDamageIsSaidToBeUnreachableAndNothingIsWritten) {
    Marked m;
    ASSERT_EQ(cli({"checkpoint", m.image, "A"}).status, 0);
    m.edit("items\tprice\n1\t101\n");
    const auto damagedId = m.entries().back().id;
    m.edit("items\tprice\n2\t102\n");
    ASSERT_EQ(cli({"checkpoint", m.image, "B"}).status, 0);
    m.edit("items\tprice\n3\t103\n");
    damageEntry(m, damagedId);
    const std::string before = m.items();
    const std::vector<std::vector<std::string>> refusals = {
        {"undo", m.image, "--to", "A"},     {"undo", m.image, "--to", "A", "--force"},
        {"diff", m.image, "--since", "A"},  {"revert", m.image, "items", "1", "--to", "A"},
        {"bisect", m.image, "--good", "A"},
    };
    for (const auto& args : refusals) {
        SCOPED_TRACE(args[0]);
        const auto r = cli(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("cannot be reached"), std::string::npos) << r.err;
        EXPECT_TRUE(m.items() == before);
    }
    // The checkpoint after the damage is reached as before.
    const auto toB = cli({"undo", m.image, "--to", "B"});
    EXPECT_EQ(toB.status, 0) << toB.err;
    EXPECT_FALSE(m.items() == before);
    EXPECT_EQ(cli({"diff", m.image, "--since", "B"}).out, "");
    // A checkpoint lost in the damage is not found, and said to be possibly there.
    damageEntry(m, 1);
    const auto lost = cli({"undo", m.image, "--to", "A"});
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("may have been among its damaged entries"), std::string::npos)
        << lost.err;
}

TEST(Revert, OneRecordOrOneFieldGoesBackAndNothingElse) {
    Marked m;
    m.edit("items\tprice\tweight\n10\t1000\t5\n");
    ASSERT_EQ(cli({"checkpoint", m.image, "base"}).status, 0);
    m.edit("items\tprice\tweight\n10\t2000\t7\n11\t2100\t7\n");
    m.edit("classes\tstrength\n4\t9\n");
    const std::string diffBefore = cli({"diff", m.image, "--since", "base"}).out;

    const auto field = cli({"revert", m.image, "items", "10", "--to", "base", "--field", "price"});
    ASSERT_EQ(field.status, 0) << field.err;
    EXPECT_NE(field.out.find("items 10 "), std::string::npos);
    EXPECT_NE(field.out.find("price 2000 → 1000"), std::string::npos) << field.out;
    auto since = linesOf(cli({"diff", m.image, "--since", "base"}).out);
    ASSERT_EQ(since.size(), 3u);
    EXPECT_NE(since[1].find("weight 5 → 7"), std::string::npos) << since[1];
    EXPECT_EQ(since[1].find("price"), std::string::npos) << since[1];

    const auto whole = cli({"revert", m.image, "items", "10", "--to", "base"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // Only the record's bytes were written: the entry's regions lie inside items 10.
    const auto entries = m.entries();
    const core::tables::Table& items = *core::tables::findTable("items");
    for (const auto& r : entries.back().regions) {
        const std::uint64_t from = items.offset + 9 * static_cast<std::uint64_t>(items.stride);
        EXPECT_GE(r.position, from);
        EXPECT_LE(r.position + r.after.size(), from + static_cast<std::uint64_t>(items.stride));
    }
    EXPECT_EQ(entries.back().operation, "revert items 10 to checkpoint \"base\"");
    since = linesOf(cli({"diff", m.image, "--since", "base"}).out);
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0].substr(0, 9), "classes 4");
    EXPECT_EQ(since[1].substr(0, 9), "items 11 ");
    EXPECT_EQ(cli({"revert", m.image, "items", "10", "--to", "base"}).out, "nothing to change\n");
    // Each revert is an edit undo takes back.
    ASSERT_EQ(cli({"undo", m.image, "2"}).status, 0);
    EXPECT_EQ(cli({"diff", m.image, "--since", "base"}).out, diffBefore);

    const struct {
        std::vector<std::string> args;
        const char* said;
    } refused[] = {{{"items", "10", "--to", "nope"}, "no checkpoint \"nope\""},
                   {{"items", "10", "--to", "base", "--field", "colour"}, "no field 'colour'"},
                   {{"items", "9999", "--to", "base"}, "'9999' is not"}};
    for (const auto& c : refused) {
        std::vector<std::string> args{"revert", m.image};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = cli(args);
        EXPECT_EQ(r.status, 1) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(cli({"diff", m.image, "--since", "base"}).out, diffBefore);

    // By number, the revert is named by the edit's own operation and time, which stay true as
    // edits are added (its number does not): the oldest edit is number 5 now.
    ASSERT_EQ(cli({"revert", m.image, "items", "11", "--to", "5"}).status, 0);
    m.edit("items\tprice\n12\t1200\n");
    std::string named;
    for (const auto& e : m.entries())
        if (e.operation.starts_with("revert items 11 ")) named = e.operation;
    EXPECT_TRUE(named.starts_with("revert items 11 to the state after \"apply e.tsv: 1 item\" of "))
        << named;
    EXPECT_EQ(named.find("edit 5"), std::string::npos) << named;
    const auto listed = cli({"history", m.image}).out;
    EXPECT_NE(listed.find(named), std::string::npos) << listed;
}

TEST(Bisect, SixteenEditsTakeFourAnswersAndResetRestoresTheStart) {
    for (const int planted : {1, 11, 16}) {
        SCOPED_TRACE("bad edit " + std::to_string(planted));
        Marked m;
        ASSERT_EQ(cli({"checkpoint", m.image, "good"}).status, 0);
        std::uint64_t bad = 0;
        for (int i = 1; i <= 16; ++i) {
            m.edit("items\tprice\n" + std::to_string(i) + "\t" + std::to_string(500 + i) + "\n");
            if (i == planted) bad = m.entries().back().id;
        }
        const std::string start = m.items();
        core::journal::Region planted_region;
        for (const auto& e : m.entries()) {
            if (e.id == bad && !e.regions.empty()) planted_region = e.regions.front();
        }
        ASSERT_FALSE(planted_region.after.empty());
        // The game's test: the state is bad where the planted edit's bytes are in.
        const auto isBad = [&] {
            const std::string now =
                readRange(m.image, planted_region.position, planted_region.after.size());
            return std::equal(
                now.begin(), now.end(), planted_region.after.begin(),
                [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
        };
        auto step = cli({"bisect", m.image, "--good", "good"});
        ASSERT_EQ(step.status, 0) << step.err;
        EXPECT_NE(step.out.find("4 steps left"), std::string::npos) << step.out;
        int answers = 0;
        while (step.out.find("the first bad edit") == std::string::npos && answers < 10) {
            step = cli({"bisect", m.image, isBad() ? "bad" : "good"});
            ASSERT_EQ(step.status, 0) << step.err;
            ++answers;
        }
        EXPECT_EQ(answers, 4);
        EXPECT_NE(step.out.find("the first bad edit is edit " + std::to_string(17 - planted) + " "),
                  std::string::npos)
            << step.out;
        const auto reset = cli({"bisect", m.image, "reset"});
        ASSERT_EQ(reset.status, 0) << reset.err;
        EXPECT_TRUE(m.items() == start);
        EXPECT_EQ(cli({"bisect", m.image, "good"}).status, 1);  // none under way
    }
}

TEST(Bisect, WrongStartsAndAnEditOfItsOwnAreRefused) {
    Marked m;
    ASSERT_EQ(cli({"checkpoint", m.image, "good"}).status, 0);
    for (int i = 1; i <= 4; ++i) m.edit("items\tprice\n" + std::to_string(i) + "\t9" + "\n");
    EXPECT_EQ(cli({"bisect", m.image}).status, 2);
    EXPECT_EQ(cli({"bisect", m.image, "good", "--good", "good"}).status, 2);
    ASSERT_EQ(cli({"bisect", m.image, "--good", "good"}).status, 0);
    const auto twice = cli({"bisect", m.image, "--good", "good"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("under way already"), std::string::npos) << twice.err;
    m.edit("items\tprice\n30\t9\n");
    const auto changed = cli({"bisect", m.image, "bad"});
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.err.find("changed since the bisect began"), std::string::npos) << changed.err;
}

}  // namespace

namespace {

// Patch imports taken back and forth since a point: the net change is the last one's.
TEST(HistoryFields, WhatChangedSinceAPointSpansPatchImports) {
    Marked m;
    const std::string other = m.dir.file("other.iso");
    ASSERT_EQ(cli({"demo", other}).status, 0);
    writeAll(m.dir.file("o.tsv"), "items\tprice\n3\t4242\n");
    ASSERT_EQ(cli({"apply", other, m.dir.file("o.tsv")}).status, 0);
    ASSERT_EQ(cli({"patch", "export", other, m.dir.file("a.patch")}).status, 0);
    ASSERT_EQ(cli({"patch", "export", m.image, m.dir.file("b.patch")}).status, 0);
    ASSERT_EQ(cli({"checkpoint", m.image, "plain"}).status, 0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(
            cli({"patch", "import", m.image, m.dir.file(i % 2 ? "b.patch" : "a.patch")}).status, 0);
        const auto since = cli({"diff", m.image, "--since", "plain"});
        ASSERT_EQ(since.status, 0) << since.err;
        EXPECT_EQ(since.out, i % 2 ? "" : "items 3 クリスナイフ: price 4900 → 4242\n");
    }
    // An import that rewrites the whole block of the class and item tables is written as JSON
    // without its fields, unless --fields asks for them.
    std::string noise(172'880, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    writeRange(other, 0xD39000, noise);
    ASSERT_EQ(cli({"patch", "export", other, m.dir.file("c.patch")}).status, 0);
    ASSERT_EQ(cli({"patch", "import", m.image, m.dir.file("c.patch")}).status, 0);
    const auto brief =
        nlohmann::json::parse(cli({"history", m.image, "--format", "json", "--last", "1"}).out);
    EXPECT_EQ(brief["entries"][0]["records_not_read"], true);
    EXPECT_FALSE(brief["entries"][0].contains("records"));
    const auto listed = linesOf(cli({"history", m.image, "--last", "1"}).out);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2], "      (a large edit: --fields says what it changed)");
    const auto whole = linesOf(cli({"history", m.image, "--fields", "--last", "1"}).out);
    EXPECT_GT(whole.size(), 600u);
    EXPECT_EQ(whole[2].substr(0, 14), "      classes ") << whole[2];
}

}  // namespace
