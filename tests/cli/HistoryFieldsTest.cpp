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

// The record lines `history --all --fields` prints under each edit, by the edit's number.
std::map<std::uint64_t, std::vector<std::string>> recordLines(const std::string& history) {
    std::map<std::uint64_t, std::vector<std::string>> out;
    std::uint64_t current = 0;
    for (const std::string& line : linesOf(history)) {
        if (line.starts_with("      ")) {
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
        const auto described = recordLines(history.out);
        ASSERT_GE(expected.size(), 10u);
        for (const auto& [id, lines] : expected) {
            SCOPED_TRACE("entry " + std::to_string(id));
            ASSERT_TRUE(described.count(id)) << history.out;
            EXPECT_EQ(sorted(described.at(id)), sorted(lines)) << history.out;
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
