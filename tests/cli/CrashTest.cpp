// Commands killed, or failing to write or sync, at a spread of their writes and syncs: after the
// next command the image holds the old state or the new one, never a mix, and history, undo and
// redo agree with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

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

    ProcessResult run(std::vector<std::string> args, std::vector<std::string> fault = {},
                      const std::string& input = {}) const {
        args.insert(args.begin(), ORVANE_CLI_PATH);
        std::vector<std::string> env{"ORVANE_HOME=" + home.path()};
        if (!fault.empty()) {
            env.push_back(std::string("LD_PRELOAD=") + ORVANE_FAULT_LIBRARY);
            env.insert(env.end(), fault.begin(), fault.end());
        }
        return runProcess(args, env, input);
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

const Operation& operationNamed(const std::string& name) {
    for (const Operation& op : kOperations) {
        if (op.name == name) return op;
    }
    throw std::invalid_argument(name);
}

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

// The operations once more, on an image that three edits came before.
void makeEditedImage(const Round& r) {
    makeImage(r);
    applyEdits(r, r.image);
    ASSERT_EQ(r.run({"demo", r.file("pristine.iso")}).status, 0);
}
const char* const kOneMoreEdit = "classes\tstrength\n7\t9\n";

const Operation kAfterEdits[] = {
    {"apply",
     [](const Round& r) {
         makeEditedImage(r);
         writeAll(r.file("more.tsv"), kOneMoreEdit);
     },
     [](const Round& r) {
         return std::vector<std::string>{"apply", r.image, r.file("more.tsv")};
     },
     {},
     {}},
    {"apply of several files",
     [](const Round& r) {
         makeEditedImage(r);
         writeAll(r.file("more.tsv"), kOneMoreEdit);
         writeAll(r.file("more2.tsv"), "items\tprice\n3\t77\n");
     },
     [](const Round& r) {
         return std::vector<std::string>{"apply", r.image, r.file("more.tsv"), r.file("more2.tsv")};
     },
     {},
     {}},
    {"patch import",
     [](const Round& r) {
         makeEditedImage(r);
         const std::string other = r.file("other.iso");
         ASSERT_EQ(r.run({"demo", other}).status, 0);
         writeAll(r.file("more.tsv"), kOneMoreEdit);
         ASSERT_EQ(r.run({"apply", other, r.file("more.tsv")}).status, 0);
         ASSERT_EQ(r.run({"patch", "export", other, r.file("p.patch")}).status, 0);
     },
     [](const Round& r) {
         return std::vector<std::string>{"patch", "import", r.image, r.file("p.patch")};
     },
     {},
     {}},
    {"undo",
     makeEditedImage,
     [](const Round& r) {
         return std::vector<std::string>{"undo", r.image};
     },
     {},
     {}},
    {"redo",
     [](const Round& r) {
         makeEditedImage(r);
         ASSERT_EQ(r.run({"undo", r.image}).status, 0);
     },
     [](const Round& r) {
         return std::vector<std::string>{"redo", r.image};
     },
     {},
     {}},
};

// Whether every table of the image holds what the demo image holds.
bool holdsPristine(const Round& r) {
    const auto diff = r.run({"diff", r.file("pristine.iso"), r.image, "--exit-code"});
    EXPECT_NE(diff.status, 2) << diff.err;
    return diff.status == 0;
}

TEST(Crash, AJournalThatCannotTakeTheEntryKeepsEveryEarlierEditUndoable) {
    // The first call of the append fails: its first write, or its sync; once, or for the rest
    // of the command (a full or failing disk), with the cut back failing too.
    struct Fault {
        const char* calls;
        const char* action;
        bool staysFailing;
    };
    const Fault faults[] = {{"pwrite", "eio", false},
                            {"pwrite", "enospc", true},
                            {"fdatasync", "eio", false},
                            {"fdatasync", "enospc", true},
                            {"fdatasync,ftruncate", "eio", true}};
    for (const Operation& op : kAfterEdits) {
        long calls = 0;
        const auto regions = regionsOf(op, calls);
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(op.name) + ": " + f.calls + " " + f.action +
                         (f.staysFailing ? " from the first on" : " once"));
            Round r;
            op.setUp(r);
            std::vector<std::string> fault{"ORVANE_FAULT_AT=1",
                                           std::string("ORVANE_FAULT_ACTION=") + f.action,
                                           std::string("ORVANE_FAULT_CALLS=") + f.calls};
            if (f.staysFailing) fault.push_back("ORVANE_FAULT_ON=1");
            const auto failed = r.run(op.args(r), fault);
            EXPECT_EQ(failed.status, 1) << failed.out;
            const bool undoing = std::string(op.name) == "undo" || std::string(op.name) == "redo";
            EXPECT_NE(failed.err.find(undoing ? "; nothing was changed" : "nothing was written"),
                      std::string::npos)
                << failed.err;
            EXPECT_EQ(stateOf(r, regions), Holds::Old) << failed.err;
            // The journal is as it was: no damage, nothing set aside, every edit still undoable.
            const auto history = r.run({"history", r.image, "--all"});
            EXPECT_EQ(history.status, 0) << history.out << history.err;
            EXPECT_EQ(history.out.find("damaged"), std::string::npos) << history.out;
            const auto undo = r.run({"undo", r.image, "10"});
            EXPECT_EQ(undo.status, 0) << undo.err;
            EXPECT_EQ(undo.err.find("could not be used"), std::string::npos) << undo.err;
            EXPECT_TRUE(holdsPristine(r)) << history.out << undo.out << undo.err;
        }
    }
}

TEST(Crash, ClearingTheJournalWaitsForNoEditAndLeavesNoMix) {
    const Operation& apply = operationNamed("apply");
    long calls = 0;
    const auto regions = regionsOf(apply, calls);
    ASSERT_EQ(regions.size(), 3u);
    {
        SCOPED_TRACE("cleared while the apply writes the image");
        Round r;
        apply.setUp(r);
        const std::string pause = r.file("paused");
        ProcessResult applied;
        // Held at its first write into the image, after the journal's header and the entry.
        std::thread writer([&] {
            applied = r.run(apply.args(r),
                            {"ORVANE_FAULT_AT=3", "ORVANE_FAULT_ACTION=pause",
                             "ORVANE_FAULT_CALLS=pwrite", "ORVANE_FAULT_PAUSE_FILE=" + pause});
        });
        for (int i = 0; i < 2000 && !exists(pause); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(exists(pause));
        const auto cleared = r.run({"history", r.image, "--clear", "--yes"});
        // Other commands meanwhile: the edit is not taken for an interrupted one.
        const auto listed = r.run({"history", r.image});
        const auto dumped = r.run({"dump", "classes", r.image, "-o", r.file("c.tsv")});
        std::remove(pause.c_str());
        writer.join();
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.err, "");
        EXPECT_NE(listed.out.find("apply all.tsv: 3 classes  (300 bytes)  [in progress, or "
                                  "interrupted]\n"),
                  std::string::npos)
            << listed.out;
        EXPECT_EQ(dumped.status, 1);
        EXPECT_EQ(dumped.err, "orvane-cli: " + r.image + ": in use by another process\n");
        EXPECT_EQ(cleared.status, 1) << cleared.out;
        EXPECT_NE(cleared.err.find("in use by another process"), std::string::npos) << cleared.err;
        EXPECT_NE(cleared.err.find("the journal was not cleared"), std::string::npos)
            << cleared.err;
        EXPECT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(stateOf(r, regions), Holds::New);
        // The edit was journaled whole: it is undone.
        const auto undo = r.run({"undo", r.image});
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_EQ(stateOf(r, regions), Holds::Old);
    }
    // Between the writes of its three regions.
    for (const int k : {4, 5}) {
        SCOPED_TRACE("cleared after the apply was killed at write " + std::to_string(k));
        Round r;
        apply.setUp(r);
        const auto killed = r.run(
            apply.args(r), {"ORVANE_FAULT_AT=" + std::to_string(k), "ORVANE_FAULT_CALLS=pwrite"});
        EXPECT_EQ(killed.status, -1);
        ASSERT_EQ(stateOf(r, regions), Holds::Mixed) << "the kill must land between the writes";
        const auto cleared = r.run({"history", r.image, "--clear", "--yes"});
        EXPECT_EQ(cleared.status, 0) << cleared.err;
        EXPECT_NE(cleared.err.find("was rolled back"), std::string::npos) << cleared.err;
        EXPECT_EQ(stateOf(r, regions), Holds::Old);
        EXPECT_FALSE(exists(core::journal::journalPath(r.home.path(), r.image)));
    }
}

TEST(Crash, AFailedEditUndoOrRedoSaysWhatTheImageHoldsAndIsRolledBack) {
    const Operation& undo = operationNamed("undo");
    // An apply into an image whose journal is there (an edit of another table came before).
    const Operation apply{"apply",
                          [](const Round& r) {
                              makeImage(r);
                              writeAll(r.file("e1.tsv"), kEdits[1]);
                              ASSERT_EQ(r.run({"apply", r.image, r.file("e1.tsv")}).status, 0);
                              writeAll(r.file("all.tsv"), kEdits[0]);
                          },
                          operationNamed("apply").args,
                          {},
                          {}};
    const Operation redo{"redo",
                         [&undo](const Round& r) {
                             undo.setUp(r);
                             ASSERT_EQ(r.run({"undo", r.image}).status, 0);
                         },
                         [](const Round& r) {
                             return std::vector<std::string>{"redo", r.image};
                         },
                         {},
                         {}};
    // The writes of each: the entry (1), the three regions (2-4), the mark (5); its syncs: the
    // entry's, the image's, the mark's.
    struct Fault {
        const char* calls;
        int at;
        bool staysFailing;
        const char* said;
        std::optional<Holds> now;  // as the image reads right after
    };
    const char* const back = "; it was put back as it was";
    const Fault faults[] = {
        {"pwrite", 3, false, back, Holds::Old},
        {"fdatasync", 2, false, back, Holds::Old},
        {"pwrite", 5, false, back, Holds::Old},
        {"fdatasync", 3, false, back, Holds::Old},
        {"pwrite", 3, true, "; the image may be partly changed", Holds::Mixed},
        {"fdatasync", 2, true, "; the image may be partly changed", std::nullopt},
        {"pwrite", 5, true,
         "the image holds the whole change, which will be rolled back the next time the image is "
         "opened",
         Holds::New},
    };
    const std::string edit = "\"apply all.tsv: 3 classes\"";
    const struct {
        const Operation* op;
        std::string rolledBack;  // what the next command says
    } ops[] = {
        {&apply, "the interrupted " + edit + " was rolled back: the image is as it was before"},
        {&undo, "the interrupted undo of " + edit +
                    " was rolled back: the image is as it was before, with " + edit +
                    " still in force"},
        {&redo, "the interrupted redo of " + edit +
                    " was rolled back: the image is as it was before, with " + edit +
                    " still undone"},
    };
    for (const auto& [op, rolledBack] : ops) {
        long calls = 0;
        const auto regions = regionsOf(*op, calls);
        ASSERT_EQ(regions.size(), 3u);
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(op->name) + ": " + f.calls + " " + std::to_string(f.at) +
                         (f.staysFailing ? " on" : " once"));
            Round r;
            op->setUp(r);
            std::vector<std::string> fault{"ORVANE_FAULT_AT=" + std::to_string(f.at),
                                           "ORVANE_FAULT_ACTION=eio",
                                           std::string("ORVANE_FAULT_CALLS=") + f.calls};
            if (f.staysFailing) fault.push_back("ORVANE_FAULT_ON=1");
            const auto failed = r.run(op->args(r), fault);
            EXPECT_EQ(failed.status, 1);
            EXPECT_NE(failed.err.find(f.said), std::string::npos) << failed.err;
            if (f.now) {
                EXPECT_EQ(stateOf(r, regions), *f.now);
            }
            // The next command puts back what is left and names the operation it put back.
            const auto next = r.run({"history", r.image});
            EXPECT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(stateOf(r, regions), Holds::Old);
            if (std::string(f.said) != back) {
                EXPECT_EQ(next.err, "orvane-cli: " + rolledBack + "\n");
            } else {
                EXPECT_EQ(next.err, "");
            }
            // And the operation, tried again, lands whole.
            EXPECT_EQ(r.run(op->args(r)).status, 0);
            EXPECT_EQ(stateOf(r, regions), Holds::New);
        }
    }
}

TEST(Crash, AKilledUndoOrRedoIsNamedAsSuchWhenRolledBack) {
    const Operation& undo = operationNamed("undo");
    long calls = 0;
    const auto regions = regionsOf(undo, calls);
    Round r;
    undo.setUp(r);
    // Killed after the first of its three regions.
    EXPECT_EQ(r.run(undo.args(r), {"ORVANE_FAULT_AT=3", "ORVANE_FAULT_CALLS=pwrite"}).status, -1);
    EXPECT_EQ(stateOf(r, regions), Holds::Mixed);
    const auto next = r.run({"history", r.image});
    EXPECT_EQ(next.err,
              "orvane-cli: the interrupted undo of \"apply all.tsv: 3 classes\" was "
              "rolled back: the image is as it was before, with \"apply all.tsv: 3 "
              "classes\" still in force\n");
    EXPECT_EQ(stateOf(r, regions), Holds::Old);
    EXPECT_EQ(next.out.find("[undone]"), std::string::npos) << next.out;
}

// What a killed output command leaves beside its output, its private file, is removed the next
// time that output is written; private files of other outputs, of running processes, and names
// that only look alike are left alone.
TEST(Crash, AKilledOutputsPrivateFileGoesAtTheNextWriteOfThatOutput) {
    Round r;
    makeImage(r);
    const std::string out = r.file("out.tsv");
    EXPECT_EQ(r.run({"dump", "classes", r.image, "-o", out}, {"ORVANE_FAULT_AT=1"}).status, -1);
    const auto privateFiles = [&r] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(r.dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".part-") != std::string::npos) names.insert(name);
        }
        return names;
    };
    const auto left = privateFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->rfind(".out.tsv.part-", 0), 0u) << *left.begin();
    EXPECT_FALSE(exists(out));
    // This test's own process is running; the other names are not this output's or not ours.
    const std::string running = ".out.tsv.part-" + std::to_string(::getpid()) + "-0";
    const std::set<std::string> kept{running, ".out.tsv.part-x-0", ".out.tsv.part-12-",
                                     ".other.tsv.part-" + left.begin()->substr(14)};
    for (const std::string& name : kept) writeAll(r.file(name), "x");
    ASSERT_EQ(r.run({"dump", "classes", r.image, "-o", out}).status, 0);
    EXPECT_EQ(privateFiles(), kept);
    EXPECT_TRUE(exists(out));

    // The copy of a patch read from standard input, kept in the program directory while it is
    // imported, goes the same way.
    const std::string other = r.file("other.iso"), patch = r.file("p.patch");
    ASSERT_EQ(r.run({"demo", other}).status, 0);
    writeAll(r.file("e.tsv"), kEdits[0]);
    ASSERT_EQ(r.run({"apply", other, r.file("e.tsv")}).status, 0);
    ASSERT_EQ(r.run({"patch", "export", other, patch}).status, 0);
    const auto copies = [&r] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(r.home.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".standard-input-", 0) == 0) names.push_back(name);
        }
        return names;
    };
    EXPECT_EQ(r.run({"patch", "import", r.image, "-"}, {"ORVANE_FAULT_AT=1"}, patch).status, -1);
    EXPECT_EQ(copies().size(), 1u);
    const auto imported = r.run({"patch", "import", r.image, "-"}, {}, patch);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(copies().empty());
}

#else

TEST(Crash, AKilledOperationLeavesTheOldOrTheNewStateAndHistoryAgrees) {
    GTEST_SKIP() << "faults are injected with LD_PRELOAD, in the Linux build without sanitizers";
}

#endif

}  // namespace
}  // namespace orvane::test
