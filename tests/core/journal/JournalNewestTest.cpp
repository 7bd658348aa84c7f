// Undo, redo and the history read the journal from its end, only as far as they need: what
// they pick must be exactly what a reading of the whole journal picks, and damage further back
// must stay unread.
#include <gtest/gtest.h>

#include <random>

#include "core/journal/Journal.h"
#include "core/platform/Files.h"
#include "support/TestImage.h"

using namespace orvane::core;
using namespace orvane::core::journal;
using namespace orvane::test;

namespace {

constexpr std::uint64_t kImageSize = TestImage::kSmall;

struct JournalOnly {
    TempDir home;
    std::string image = home.file("image.iso");
    std::optional<Writer> writer;

    JournalOnly() {
        std::string error, notice;
        writer = Writer::open(home.path(), image, kImageSize, error, notice);
        EXPECT_TRUE(writer) << error;
    }
    std::uint64_t add(Kind kind, std::uint64_t target, std::optional<Kind> end) {
        Entry e;
        e.kind = kind;
        e.target = target;
        e.operation = "op";
        e.regions.push_back({100, {0}, {1}});
        EXPECT_TRUE(writer->append(e, false));
        if (end) {
            EXPECT_TRUE(writer->mark(e.id, *end, false));
        }
        return e.id;
    }
};

// What undo or redo of `count` would take, and the newest `count` edits as listed.
struct Picks {
    std::vector<std::uint64_t> undo, redo;
    std::vector<std::tuple<std::uint64_t, State, bool, bool>> listed;
    bool operator==(const Picks&) const = default;
};

Picks picks(const std::vector<Entry>& undoEntries, const std::vector<Entry>& redoEntries,
            const std::vector<Entry>& listEntries, int count) {
    Picks p;
    const auto forUndo = editStates(undoEntries);
    for (auto it = forUndo.rbegin();
         it != forUndo.rend() && static_cast<int>(p.undo.size()) < count; ++it)
        if (it->applied()) p.undo.push_back(it->edit->id);
    for (const EditState& s : editStates(redoEntries))
        if (s.redoable && static_cast<int>(p.redo.size()) < count) p.redo.push_back(s.edit->id);
    const auto listed = editStates(listEntries);
    for (auto it = listed.rbegin();
         it != listed.rend() && static_cast<int>(p.listed.size()) < count; ++it)
        p.listed.emplace_back(it->edit->id, it->edit->state, it->undone, it->redoable);
    return p;
}

}  // namespace

TEST(JournalNewest, PicksWhatTheWholeJournalPicksAfterAnyRunOfEditsUndosAndRedos) {
    JournalOnly j;
    std::mt19937 random(7);
    const auto chance = [&random](int percent) {
        return static_cast<int>(random() % 100) < percent;
    };
    for (int step = 0; step < 400; ++step) {
        const History whole = readHistory(j.home.path(), j.image, false);
        const auto states = editStates(whole.entries);
        std::vector<std::uint64_t> applied, redoable;
        for (const EditState& s : states) {
            if (s.applied()) applied.push_back(s.edit->id);
            if (s.redoable) redoable.push_back(s.edit->id);
        }
        // Edits, undos of the newest edit in force, redos of the oldest undone one; now and then
        // one that was rolled back, left as it was, or never ended.
        const std::optional<Kind> end = chance(6)   ? std::optional<Kind>(Kind::RolledBack)
                                        : chance(3) ? std::optional<Kind>(Kind::LeftAsIs)
                                        : chance(3) ? std::nullopt
                                                    : std::optional<Kind>(Kind::Done);
        const int roll = static_cast<int>(random() % 100);
        if (roll < 45 || (applied.empty() && redoable.empty()))
            j.add(Kind::Edit, 0, end);
        else if (roll < 75 && !applied.empty())
            j.add(Kind::Undo, applied.back(), end);
        else if (!redoable.empty())
            j.add(Kind::Redo, redoable.front(), end);
        else
            j.add(Kind::Undo, applied.back(), end);

        const auto all = readHistory(j.home.path(), j.image, false).entries;
        for (int count : {1, 2, 3, 7}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", count " + std::to_string(count));
            const History undo = readNewest(j.home.path(), j.image, {Reach::For::Undo, count});
            const History redo = readNewest(j.home.path(), j.image, {Reach::For::Redo, count});
            const History list = readNewest(j.home.path(), j.image, {Reach::For::Edits, count});
            ASSERT_EQ(picks(undo.entries, redo.entries, list.entries, count),
                      picks(all, all, all, count));
            EXPECT_TRUE(undo.damaged.empty() && redo.damaged.empty() && list.damaged.empty());
        }
    }
}

TEST(JournalNewest, ReadsOnlyAsFarBackAsItNeeds) {
    JournalOnly j;
    for (int i = 0; i < 200; ++i) j.add(Kind::Edit, 0, Kind::Done);
    // Three more edits, undone newest first.
    std::vector<std::uint64_t> undone;
    for (int i = 0; i < 3; ++i) undone.push_back(j.add(Kind::Edit, 0, Kind::Done));
    for (auto it = undone.rbegin(); it != undone.rend(); ++it) j.add(Kind::Undo, *it, Kind::Done);
    j.writer->close();
    // The second entry damaged, far back: only the whole history meets it.
    const auto entries = readHistory(j.home.path(), j.image, false).entries;
    const std::string path = journalPath(j.home.path(), j.image);
    std::string byte = readRange(path, entries[1].offset + 20, 1);
    byte[0] = static_cast<char>(byte[0] ^ 0x10);
    writeRange(path, entries[1].offset + 20, byte);
    ASSERT_FALSE(readHistory(j.home.path(), j.image, false).damaged.empty());

    const History undo = readNewest(j.home.path(), j.image, {Reach::For::Undo, 2});
    EXPECT_FALSE(undo.complete);
    EXPECT_TRUE(undo.damaged.empty());
    EXPECT_EQ(undo.entries.size(), 3u + 3u + 2u);  // the undos, the edits undone, two in force
    const History list = readNewest(j.home.path(), j.image, {Reach::For::Edits, 5});
    EXPECT_FALSE(list.complete);
    EXPECT_EQ(list.entries.size(), 3u + 5u);
    // A redo goes back to the oldest edit it can make again, no further.
    const History redo = readNewest(j.home.path(), j.image, {Reach::For::Redo, 1});
    EXPECT_FALSE(redo.complete);
    EXPECT_EQ(redo.entries.front().id, undone.front());
    // Reaching the damage reads the whole journal, which names it.
    const History far = readNewest(j.home.path(), j.image, {Reach::For::Edits, 1000});
    EXPECT_FALSE(far.damaged.empty());
    EXPECT_TRUE(far.complete);

    // An append checks the end of the journal only: it goes on after damage further back.
    std::string error, notice;
    auto again = Writer::open(j.home.path(), j.image, kImageSize, error, notice);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(notice.empty()) << notice;
}
