// The undo journal: every edit is kept before it is made, and can be undone and redone, after a
// restart too, but never over bytes that changed since.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/ImageFile.h"
#include "journal/Edit.h"
#include "journal/Journal.h"
#include "journal/Undo.h"
#include "support/TestImage.h"

using namespace orvane::core;
using namespace orvane::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct JournalFixture : testing::Test {
    TestImage image;
    TempDir home;

    journal::CommitResult edit(const std::string& what,
                               std::vector<std::pair<std::uint64_t, Bytes>> regions) {
        auto file = ImageFile::open(image.path(), OpenMode::ReadWrite);
        journal::Edit e(*file, home.path(), what);
        for (const auto& [at, bytes] : regions) EXPECT_TRUE(e.add(at, bytes));
        return e.commit();
    }
    std::vector<std::string> history() const {
        std::vector<std::string> out;
        const auto entries =
            journal::readAll(home.path(), image.path());  // the states point into it
        for (const auto& s : journal::editStates(entries))
            out.push_back(s.edit->operation + (s.undone ? " undone" : "") +
                          (s.redoable ? " redoable" : ""));
        return out;
    }
};

}  // namespace

TEST_F(JournalFixture, EditsAreUndoneAndRedoneInOrder) {
    image.put(1000, {1, 1, 1});
    image.put(5000, {9});
    ASSERT_TRUE(edit("a", {{1000, {2, 2, 2}}, {5000, {8}}}).ok);
    ASSERT_TRUE(edit("b", {{1001, {3}}}).ok);  // overlaps a
    EXPECT_EQ(image.get(1000, 3), (Bytes{2, 3, 2}));

    // Two undos in one go, the overlap included: back to the start.
    auto r = journal::undo(image.path(), home.path(), 2);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.done, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(image.get(1000, 3), (Bytes{1, 1, 1}));
    EXPECT_EQ(image.get(5000, 1), (Bytes{9}));
    EXPECT_EQ(journal::undo(image.path(), home.path(), 1).error, "nothing to undo");

    // Redo brings back the oldest first.
    r = journal::redo(image.path(), home.path(), 1);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.done, std::vector<std::string>{"a"});
    EXPECT_EQ(image.get(1000, 3), (Bytes{2, 2, 2}));
    EXPECT_EQ(history(), (std::vector<std::string>{"a", "b undone redoable"}));

    // A new edit ends what can be redone.
    ASSERT_TRUE(edit("c", {{7000, {5}}}).ok);
    EXPECT_EQ(journal::redo(image.path(), home.path(), 1).error, "nothing to redo");
    EXPECT_EQ(history(), (std::vector<std::string>{"a", "b undone", "c"}));
    EXPECT_EQ(journal::nextUndo(image.path(), home.path()), "c");
}

TEST_F(JournalFixture, UndoOverBytesChangedSinceIsRefusedAndChangesNothing) {
    ASSERT_TRUE(edit("record", {{2000, {4, 4}}, {3000, {6}}}).ok);
    image.put(3000, {7});  // another program changed the second region
    const auto r = journal::undo(image.path(), home.path(), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("0xBB8 (1 bytes) of \"record\" has changed since"), std::string::npos)
        << r.error;
    EXPECT_EQ(image.get(2000, 2), (Bytes{4, 4}));  // the first region was not touched either
    EXPECT_EQ(image.get(3000, 1), (Bytes{7}));
    // --force writes the before bytes regardless.
    ASSERT_TRUE(journal::undo(image.path(), home.path(), 1, true).ok);
    EXPECT_EQ(image.get(2000, 2), (Bytes{0, 0}));
    EXPECT_EQ(image.get(3000, 1), (Bytes{0}));
}

TEST_F(JournalFixture, AJournalThatCannotBeWrittenStopsTheEditBeforeAnyWrite) {
    TestImage other;
    {
        auto file = ImageFile::open(other.path(), OpenMode::ReadWrite);
        // A program directory that is a file: no Journal/ can be made.
        journal::Edit e(*file, other.path(), "x");
        ASSERT_TRUE(e.add(100, Bytes{1, 2, 3}));
        const auto r = e.commit();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.journalFailed);
    }
    EXPECT_EQ(other.get(100, 3), (Bytes{0, 0, 0}));
}

TEST_F(JournalFixture, ACutShortEntryIsIgnoredAndWrittenOver) {
    ASSERT_TRUE(edit("first", {{10, {1}}}).ok);
    const std::string path = journal::journalPath(home.path(), image.path());
    const std::string whole = readAll(path);
    ASSERT_TRUE(edit("second", {{20, {2}}}).ok);
    // The program stopped while writing the second entry: only part of it reached the disk.
    const std::string cut = readAll(path).substr(0, whole.size() + 9);
    writeAll(path, cut);
    EXPECT_EQ(history(), std::vector<std::string>{"first"});
    ASSERT_TRUE(edit("third", {{30, {3}}}).ok);
    EXPECT_EQ(history(), (std::vector<std::string>{"first", "third"}));
}

TEST_F(JournalFixture, UnchangedRegionsWriteNothingAndTwoImagesNeverShareAJournal) {
    ASSERT_TRUE(edit("nothing", {{10, {0, 0}}}).ok);
    EXPECT_FALSE(std::filesystem::exists(journal::journalPath(home.path(), image.path())));
    TestImage sameName;  // also "image.iso", in another directory
    EXPECT_NE(journal::journalPath(home.path(), image.path()),
              journal::journalPath(home.path(), sameName.path()));
}
