// The undo journal: every edit is kept before it is made, and can be undone and redone, after a
// restart too, but never over bytes that changed since.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
#include "core/journal/Journal.h"
#include "core/journal/Undo.h"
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

// Regions of one edit that overlap land as if written one after another: the later one wins
// even where it holds what the image held before (an enemy's behaviour code inside its record).
TEST_F(JournalFixture, OverlappingRegionsOfOneEditEndAsWrittenInTurn) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, Bytes>> regions;
        Bytes expected;  // bytes 100..107 afterwards
    };
    image.put(100, {1, 2, 3, 4, 5, 6, 7, 8});
    const Case cases[] = {
        {"later region as the image had it",
         {{100, {9, 9, 9, 9}}, {102, {3}}},
         {9, 9, 3, 9, 5, 6, 7, 8}},
        {"bridging two",
         {{100, {0, 0}}, {104, {0}}, {101, {7, 7, 7, 7}}},
         {0, 7, 7, 7, 7, 6, 7, 8}},
        {"all back as they were", {{100, {0, 0}}, {100, {1, 2}}}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"inside an earlier one",
         {{100, {5, 5, 5, 5, 5, 5}}, {102, {3, 4}}, {106, {7}}},
         {5, 5, 3, 4, 5, 5, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(edit(c.name, c.regions).ok);
        EXPECT_EQ(image.get(100, 8), c.expected);
        if (c.expected == Bytes{1, 2, 3, 4, 5, 6, 7, 8}) continue;  // nothing was journaled
        const auto entries = journal::readAll(home.path(), image.path());
        ASSERT_FALSE(entries.empty());
        // One region per run of bytes: none overlaps another.
        const auto& regions = entries.back().regions;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            for (std::size_t j = i + 1; j < regions.size(); ++j) {
                const auto& a = regions[i];
                const auto& b = regions[j];
                EXPECT_TRUE(a.position + a.after.size() <= b.position ||
                            b.position + b.after.size() <= a.position);
            }
        }
        // Undo puts back the image's bytes from before the edit.
        ASSERT_TRUE(journal::undo(image.path(), home.path(), 1).ok);
        EXPECT_EQ(image.get(100, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

// The journal is the program's own file: a link or a special file planted at its path is
// refused, the file a link points to is never written, and reading never waits on a pipe.
TEST_F(JournalFixture, ALinkOrASpecialFileAtTheJournalsPathIsRefused) {
    const std::string path = journal::journalPath(home.path(), image.path());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TestImage victim;  // another image the link points to
    victim.put(0, {1, 2, 3, 4});
    std::error_code linked;
    std::filesystem::create_symlink(victim.path(), path, linked);
    std::vector<std::string> planted;
    if (!linked) planted.push_back("link");
    planted.push_back("special");
    for (const std::string& what : planted) {
        SCOPED_TRACE(what);
        if (what == "special") {
            std::filesystem::remove(path);
            makeSpecialFile(path);
        }
        const auto r = edit("x", {{100, {9}}});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.journalFailed);
        EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
        EXPECT_EQ(image.get(100, 1), Bytes{0});
        EXPECT_EQ(std::filesystem::file_size(victim.path()), TestImage::kSmall);
        EXPECT_EQ(victim.get(0, 4), (Bytes{1, 2, 3, 4}));
        EXPECT_TRUE(history().empty());  // read at once, never waiting
        EXPECT_FALSE(journal::undo(image.path(), home.path(), 1).ok);
    }
}

// Undo and redo write only into an image of the size the journal was kept for: a file cut
// short, or an image of the other accepted size at the same path, is refused, --force or not.
TEST_F(JournalFixture, UndoAndRedoRefuseAnImageOfAnotherSize) {
    image.put(5000, {1});
    ASSERT_TRUE(edit("a", {{5000, {2}}}).ok);
    for (const std::uint64_t size : {std::uint64_t{100'000'000}, TestImage::kLarge}) {
        SCOPED_TRACE(size);
        makeSparseFile(image.path(), size);
        image.put(5000, {2});
        for (const bool force : {false, true}) {
            const auto r = journal::undo(image.path(), home.path(), 1, force);
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find("the journal was kept for an image of 1079601152 bytes"),
                      std::string::npos)
                << r.error;
            EXPECT_EQ(image.get(5000, 1), Bytes{2});
            EXPECT_EQ(std::filesystem::file_size(image.path()), size);
        }
    }
    makeSparseFile(image.path(), TestImage::kSmall);
    image.put(5000, {2});
    ASSERT_TRUE(journal::undo(image.path(), home.path(), 1).ok);
    EXPECT_EQ(image.get(5000, 1), Bytes{1});
}
