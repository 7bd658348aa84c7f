// Commands killed, or failing to write or sync, at a spread of their writes and syncs: after the
// next command the image holds the old state or the new one, never a mix, and history, undo and
// redo agree with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/journal/Journal.h"
#include "support/Process.h"
#include "support/TestImage.h"

namespace orvane::test {
namespace {

#ifdef ORVANE_FAULT_LIBRARY

// One round's image and program directory.
struct Round {
    TempDir dir;
    TempDir home;
    std::string image = dir.file("demo.iso");

    ProcessResult run(std::vector<std::string> args, std::vector<std::string> fault = {}) const {
        args.insert(args.begin(), ORVANE_CLI_PATH);
        std::vector<std::string> env{"ORVANE_HOME=" + home.path()};
        if (!fault.empty()) {
            env.push_back(std::string("LD_PRELOAD=") + ORVANE_FAULT_LIBRARY);
            env.insert(env.end(), fault.begin(), fault.end());
        }
        return runProcess(args, env);
    }
    std::string file(const std::string& name) const { return dir.file(name); }
};

struct Operation {
    const char* name;
    // Made before the operation, without faults: the demo image and what the operation needs.
    std::function<void(const Round&)> setUp;
    std::function<std::vector<std::string>(const Round&)> args;
    // What the history makes of each state: the command that goes from the new state back to
    // the old one, and the one that goes from the old state to the new (an exit status of 1
    // and nothing changed when there is none).
    std::vector<std::string> fromNew, fromOld;
};

void makeImage(const Round& r) { ASSERT_EQ(r.run({"demo", r.image}).status, 0); }

// Edits in three tables, so that an operation writes several regions.
const char* const kEdits[] = {
    "classes\tstrength\tmove_type\n7\t3\t飞行\n12\t4\t骑马\n100\t5\t飞行\n",
    "items\tprice\tweight\n3\t4242\t9\n200\t1\t1\n", "allies\tlevel\n2\t17\n"};

void applyEdits(const Round& r, const std::string& image) {
    for (std::size_t i = 0; i < std::size(kEdits); ++i) {
        const std::string path = r.file("e" + std::to_string(i) + ".tsv");
        writeAll(path, kEdits[i]);
        ASSERT_EQ(r.run({"apply", image, path}).status, 0);
    }
}

const Operation kOperations[] = {
    {"apply",
     [](const Round& r) {
         makeImage(r);
         writeAll(r.file("all.tsv"), kEdits[0]);
     },
     [](const Round& r) {
         return std::vector<std::string>{"apply", r.image, r.file("all.tsv")};
     },
     {"undo"},
     {"undo"}},
    // Three dumps of three tables, one edit.
    {"apply of several files",
     [](const Round& r) {
         makeImage(r);
         for (std::size_t i = 0; i < std::size(kEdits); ++i)
             writeAll(r.file("e" + std::to_string(i) + ".tsv"), kEdits[i]);
     },
     [](const Round& r) {
         return std::vector<std::string>{"apply", r.image, r.file("e0.tsv"), r.file("e1.tsv"),
                                         r.file("e2.tsv")};
     },
     {"undo"},
     {"undo"}},
    {"patch import",
     [](const Round& r) {
         makeImage(r);
         const std::string other = r.file("other.iso");
         ASSERT_EQ(r.run({"demo", other}).status, 0);
         applyEdits(r, other);
         ASSERT_EQ(r.run({"patch", "export", other, r.file("p.patch")}).status, 0);
     },
     [](const Round& r) {
         return std::vector<std::string>{"patch", "import", r.image, r.file("p.patch")};
     },
     {"undo"},
     {"undo"}},
    {"undo",
     [](const Round& r) {
         makeImage(r);
         writeAll(r.file("all.tsv"), kEdits[0]);
         ASSERT_EQ(r.run({"apply", r.image, r.file("all.tsv")}).status, 0);
     },
     [](const Round& r) {
         return std::vector<std::string>{"undo", r.image};
     },
     {"redo"},
     {"undo"}},
    // One record put back as it was at a checkpoint: an ally's block and growth record.
    {"revert",
     [](const Round& r) {
         makeImage(r);
         ASSERT_EQ(r.run({"checkpoint", r.image, "cp"}).status, 0);
         writeAll(r.file("ally.tsv"), "allies\tlevel\thp_growth\n2\t19\t91\n");
         ASSERT_EQ(r.run({"apply", r.image, r.file("ally.tsv")}).status, 0);
     },
     [](const Round& r) {
         return std::vector<std::string>{"revert", r.image, "allies", "2", "--to", "cp"};
     },
     {"undo"},
     {"redo"}},
};

// The regions the operation changes, with their old and new bytes: from a run without faults.
std::vector<core::journal::Region> regionsOf(const Operation& op, long& calls) {
    Round r;
    op.setUp(r);
    const std::string count = r.file("count");
    EXPECT_EQ(r.run(op.args(r), {"ORVANE_FAULT_COUNT_FILE=" + count}).status, 0);
    calls = std::stol(readAll(count));
    const auto entries = core::journal::readAll(r.home.path(), r.image, true);
    EXPECT_FALSE(entries.empty());
    return entries.empty() ? std::vector<core::journal::Region>{} : entries.back().regions;
}

enum class Holds { Old, New, Mixed };
Holds stateOf(const Round& r, const std::vector<core::journal::Region>& regions) {
    bool old = true, now = true;
    for (const auto& g : regions) {
        const std::string read = readRange(r.image, g.position, g.before.size());
        const std::vector<std::uint8_t> bytes(read.begin(), read.end());
        old = old && bytes == g.before;
        now = now && bytes == g.after;
    }
    return old ? Holds::Old : now ? Holds::New : Holds::Mixed;
}

// The calls to stop at: the first few, the last few, and a spread between.
std::set<long> spread(long calls) {
    std::set<long> at;
    for (long k = 1; k <= std::min(calls, 4L); ++k) at.insert(k);
    for (long k = std::max(1L, calls - 3); k <= calls; ++k) at.insert(k);
    for (int i = 1; i < 8; ++i) at.insert(std::max(1L, calls * i / 8));
    return at;
}

TEST(Crash, AKilledOperationLeavesTheOldOrTheNewStateAndHistoryAgrees) {
    for (const Operation& op : kOperations) {
        long calls = 0;
        const auto regions = regionsOf(op, calls);
        ASSERT_GE(regions.size(), 2u) << op.name;
        for (long k : spread(calls)) {
            for (const char* action : {"kill", "half"}) {
                SCOPED_TRACE(std::string(op.name) + ", " + action + " at call " +
                             std::to_string(k) + " of " + std::to_string(calls));
                Round r;
                op.setUp(r);
                const auto killed =
                    r.run(op.args(r), {"ORVANE_FAULT_AT=" + std::to_string(k),
                                       std::string("ORVANE_FAULT_ACTION=") + action});
                EXPECT_EQ(killed.status, -1) << killed.err;
                // The next command, whatever it is, finds the image whole.
                const auto history = r.run({"history", r.image});
                EXPECT_EQ(history.status, 0) << history.err;
                const Holds state = stateOf(r, regions);
                ASSERT_NE(state, Holds::Mixed) << history.out << history.err;
                // And the history agrees: going back (or forth) is allowed and lands exactly.
                const bool isNew = state == Holds::New;
                const auto& next = isNew ? op.fromNew : op.fromOld;
                std::vector<std::string> args = next;
                args.push_back(r.image);
                const auto moved = r.run(args);
                if (std::string(op.name) == "undo" || isNew) {
                    EXPECT_EQ(moved.status, 0) << moved.err;
                    EXPECT_EQ(stateOf(r, regions), isNew ? Holds::Old : Holds::New);
                } else {
                    EXPECT_EQ(moved.status, 1) << moved.err;  // nothing to undo
                    EXPECT_EQ(stateOf(r, regions), Holds::Old);
                }
            }
        }
    }
}

TEST(Crash, AFailedWriteOrSyncIsReportedAndRecordedAsNothingDone) {
    for (const Operation& op : kOperations) {
        // These find an earlier edit to undo after they failed: their own checks are above.
        if (std::string(op.name) == "undo" || std::string(op.name) == "revert") continue;
        long calls = 0;
        const auto regions = regionsOf(op, calls);
        for (const char* call : {"pwrite", "fdatasync"}) {
            for (int k = 1; k <= 3; ++k) {
                SCOPED_TRACE(std::string(op.name) + ", " + call + " " + std::to_string(k) +
                             " fails");
                Round r;
                op.setUp(r);
                const auto failed = r.run(
                    op.args(r), {"ORVANE_FAULT_AT=" + std::to_string(k), "ORVANE_FAULT_ACTION=eio",
                                 std::string("ORVANE_FAULT_CALLS=") + call});
                EXPECT_EQ(failed.status, 1) << failed.out;
                EXPECT_EQ(stateOf(r, regions), Holds::Old) << failed.err;
                EXPECT_EQ(failed.err.find("partly"), std::string::npos) << failed.err;
                // Nothing is listed as done, so there is nothing to undo; a retry lands whole.
                const auto undo = r.run({"undo", r.image});
                EXPECT_EQ(undo.status, 1) << undo.err;
                EXPECT_NE(undo.err.find("nothing to undo"), std::string::npos) << undo.err;
                EXPECT_EQ(r.run(op.args(r)).status, 0);
                EXPECT_EQ(stateOf(r, regions), Holds::New);
                EXPECT_EQ(r.run({"undo", r.image}).status, 0);
                EXPECT_EQ(stateOf(r, regions), Holds::Old);
            }
        }
    }
}

// A checkpoint killed while it is written is there whole or not at all: never a checkpoint
// that a later command takes for another state.
TEST(Crash, AKilledCheckpointIsThereWholeOrNotAtAll) {
    long calls = 0;
    {
        Round r;
        makeImage(r);
        writeAll(r.file("all.tsv"), kEdits[0]);
        ASSERT_EQ(r.run({"apply", r.image, r.file("all.tsv")}).status, 0);
        const std::string count = r.file("count");
        ASSERT_EQ(r.run({"checkpoint", r.image, "cp"}, {"ORVANE_FAULT_COUNT_FILE=" + count}).status,
                  0);
        calls = std::stol(readAll(count));
    }
    for (long k : spread(calls)) {
        for (const char* action : {"kill", "half"}) {
            SCOPED_TRACE(std::string(action) + " at call " + std::to_string(k) + " of " +
                         std::to_string(calls));
            Round r;
            makeImage(r);
            writeAll(r.file("all.tsv"), kEdits[0]);
            ASSERT_EQ(r.run({"apply", r.image, r.file("all.tsv")}).status, 0);
            const auto killed = r.run({"checkpoint", r.image, "cp"},
                                      {"ORVANE_FAULT_AT=" + std::to_string(k),
                                       std::string("ORVANE_FAULT_ACTION=") + action});
            EXPECT_EQ(killed.status, -1) << killed.err;
            writeAll(r.file("more.tsv"), kEdits[1]);
            ASSERT_EQ(r.run({"apply", r.image, r.file("more.tsv")}).status, 0);
            const auto history = r.run({"history", r.image});
            EXPECT_EQ(history.status, 0) << history.err;
            const bool there = history.out.find("checkpoint \"cp\"") != std::string::npos;
            if (there) {
                // Reached where it was made: the edit after it is taken back, nothing more.
                EXPECT_EQ(r.run({"checkpoint", r.image, "cp"}).status, 1);
                const auto back = r.run({"undo", r.image, "--to", "cp"});
                EXPECT_EQ(back.status, 0) << back.err;
                EXPECT_EQ(back.out, "undone: apply more.tsv: 2 items\n");
            } else {
                const auto missing = r.run({"undo", r.image, "--to", "cp"});
                EXPECT_EQ(missing.status, 1);
                EXPECT_NE(missing.err.find("no checkpoint \"cp\""), std::string::npos)
                    << missing.err;
                EXPECT_EQ(r.run({"checkpoint", r.image, "cp"}).status, 0);
            }
        }
    }
}

#else

TEST(Crash, AKilledOperationLeavesTheOldOrTheNewStateAndHistoryAgrees) {
    GTEST_SKIP() << "faults are injected with LD_PRELOAD, in the Linux build without sanitizers";
}

#endif

}  // namespace
}  // namespace orvane::test
