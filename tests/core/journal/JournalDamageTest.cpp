// A journal damaged on the disk (a flipped bit anywhere, a cut, bytes added), an operation that
// never ended, an image replaced while open, a journal of the first version: each is found and
// said, the damaged journal is kept aside, later edits are listed and undoable, and no undo
// takes back an older edit while a newer one stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
#include "core/journal/Format.h"
#include "core/journal/Journal.h"
#include "core/journal/Recovery.h"
#include "core/journal/Undo.h"
#include "core/platform/Files.h"
#include "support/TestImage.h"

using namespace orvane::core;
using namespace orvane::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An image, its program directory, and the edits made on it.
struct OneImage {
    TestImage image;
    TempDir home;
    std::string path() const { return journal::journalPath(home.path(), image.path()); }

    journal::CommitResult edit(const std::string& what, std::uint64_t at, std::uint8_t value) {
        auto file = ImageFile::open(image.path(), OpenMode::ReadWrite);
        journal::Edit e(*file, home.path(), what);
        EXPECT_TRUE(e.add(at, Bytes{value}));
        return e.commit();
    }
    // The three edits a, b, c at 10, 20, 30; the offsets of their entries in the journal.
    std::vector<std::uint64_t> threeEdits() {
        for (const auto& [what, at] : {std::pair{"a", 10u}, {"b", 20u}, {"c", 30u}})
            EXPECT_TRUE(edit(what, at, static_cast<std::uint8_t>(at / 10)).ok);
        std::vector<std::uint64_t> offsets;
        for (const auto& e : journal::readAll(home.path(), image.path(), false))
            offsets.push_back(e.offset);
        return offsets;
    }
    std::vector<std::string> applied() const {
        std::vector<std::string> out;
        const auto entries = journal::readAll(home.path(), image.path(), false);
        for (const auto& s : journal::editStates(entries))
            if (s.applied()) out.push_back(s.edit->operation);
        return out;
    }
    bool setAside() const { return std::filesystem::exists(path() + ".damaged-1"); }
};

struct Journaled : testing::Test, OneImage {};

void flipBit(const std::string& file, std::uint64_t at, int bit) {
    std::string b = readRange(file, at, 1);
    b[0] = static_cast<char>(b[0] ^ (1 << bit));
    writeRange(file, at, b);
}

// Whether the image holds an edit's byte: a is at 10 (1), b at 20 (2), c at 30 (3).
bool holds(const TestImage& image, int edit) {
    return image.get(static_cast<std::uint64_t>(10 * edit), 1) ==
           Bytes{static_cast<std::uint8_t>(edit)};
}

}  // namespace

TEST(JournalDamage, EveryDamageIsFoundKeptAsideOrFencedAndNeverHidesALaterEdit) {
    // Where the damage lies decides what becomes of the journal. An append checks the header and
    // the last frame: damage there keeps the journal aside. Damage inside is a fence: it stays
    // named by the whole history, and no undo or redo reaches past it.
    enum class Where { Header, Inside, End, CutShort };
    struct Damage {
        const char* what;
        std::function<void(const std::string& journal, const std::vector<std::uint64_t>& entries)>
            apply;
        Where where;  // CutShort: what a crash leaves, the last entry dropped quietly, no damage
        bool cLost = false;  // c's entry cut: its bytes never reached the image either
    };
    // Header: magic, version, path length, path, image size, carried-over end, checksum. Frame
    // of b (the second entry): length, checksum, id, kind, time, target, operation length,
    // operation, region count, position, length, before, after, length once more.
    std::vector<Damage> damages;
    for (std::uint64_t at : {0u, 4u, 5u, 9u}) {
        damages.push_back({"header byte",
                           [at](const std::string& j, const auto&) { flipBit(j, at, 0); },
                           Where::Header});
    }
    damages.push_back({"image size",
                       [](const std::string& j, const auto& e) { flipBit(j, e[0] - 20, 1); },
                       Where::Header});
    damages.push_back({"carried-over end",
                       [](const std::string& j, const auto& e) { flipBit(j, e[0] - 12, 1); },
                       Where::Header});
    damages.push_back({"header checksum",
                       [](const std::string& j, const auto& e) { flipBit(j, e[0] - 2, 1); },
                       Where::Header});
    for (std::uint64_t field :
         {0u, 1u, 4u, 8u, 16u, 17u, 25u, 33u, 37u, 38u, 42u, 50u, 54u, 55u, 56u}) {
        damages.push_back(
            {"frame field",
             [field](const std::string& j, const auto& e) { flipBit(j, e[1] + field, 2); },
             Where::Inside});
    }
    damages.push_back({"frame of the last mark",
                       [](const std::string& j, const auto&) {
                           flipBit(j, std::filesystem::file_size(j) - 6, 0);
                       },
                       Where::End});
    for (int zeros : {12, 100}) {
        damages.push_back({"zeros added",
                           [zeros](const std::string& j, const auto&) {
                               writeAll(j, readAll(j) +
                                               std::string(static_cast<std::size_t>(zeros), '\0'));
                           },
                           Where::End});
    }
    damages.push_back(
        {"a few zeros added",
         [](const std::string& j, const auto&) { writeAll(j, readAll(j) + std::string(5, '\0')); },
         Where::CutShort});
    damages.push_back({"cut in the last mark",
                       [](const std::string& j, const auto&) {
                           const std::string all = readAll(j);
                           writeAll(j, all.substr(0, all.size() - 7));
                       },
                       Where::CutShort});
    damages.push_back(
        {"cut in c's entry",
         [](const std::string& j, const auto& e) { writeAll(j, readAll(j).substr(0, e[2] + 30)); },
         Where::CutShort, true});
    damages.push_back({"length before the last mark",
                       [](const std::string& j, const auto&) {
                           // Read as longer than the file: a frame cut short, were it not for its
                           // trailing length and checksum.
                           flipBit(j, std::filesystem::file_size(j) - 45, 1);
                       },
                       Where::End});
    // Every byte of the journal, one bit each: the header's from the start, the entries' from
    // the end (the header's length follows the temp directory's name, the entries' does not).
    // The last frame is c's mark, 45 bytes.
    std::uint64_t headerSize = 0, entriesSize = 0;
    {
        OneImage t;
        headerSize = t.threeEdits().at(0);
        entriesSize = std::filesystem::file_size(t.path()) - headerSize;
    }
    const auto flipped = [](std::uint64_t at) { return static_cast<int>((at * 3 + 1) % 8); };
    for (std::uint64_t at = 0; at < headerSize; ++at) {
        damages.push_back({"a bit of every header byte",
                           [at, flipped](const std::string& j, const auto& e) {
                               flipBit(j, std::min(at, e[0] - 1), flipped(at));
                           },
                           Where::Header});
    }
    for (std::uint64_t back = 1; back <= entriesSize; ++back) {
        damages.push_back({"a bit of every entry byte",
                           [back, flipped](const std::string& j, const auto&) {
                               flipBit(j, std::filesystem::file_size(j) - back, flipped(back));
                           },
                           back <= 45 ? Where::End : Where::Inside});
    }
    for (std::size_t n = 0; n < damages.size(); ++n) {
        const Damage& d = damages[n];
        SCOPED_TRACE(std::string(d.what) + " (case " + std::to_string(n) + ")");
        OneImage t;
        const auto entries = t.threeEdits();
        ASSERT_EQ(entries.size(), 3u);
        d.apply(t.path(), entries);
        if (d.cLost) t.image.put(30, {0});

        const journal::History h = journal::readHistory(t.home.path(), t.image.path());
        if (d.where != Where::CutShort) {
            EXPECT_TRUE(!h.problem.empty() || !h.damaged.empty());
        }

        // No undo takes back an older edit while a newer one still stands.
        const journal::UndoResult undone = journal::undo(t.image.path(), t.home.path(), 1);
        if (holds(t.image, 3)) {
            EXPECT_TRUE(holds(t.image, 2));
            EXPECT_TRUE(holds(t.image, 1));
        }
        if (holds(t.image, 2)) {
            EXPECT_TRUE(holds(t.image, 1));
        }

        // A later edit is written, listed and undoable; a journal damaged where an append looks
        // is kept aside, and damage inside stays named.
        const journal::CommitResult d4 = t.edit("d", 40, 4);
        ASSERT_TRUE(d4.ok) << d4.error;
        const bool aside = d.where == Where::Header || d.where == Where::End;
        EXPECT_EQ(t.setAside(), aside);
        const std::string told = undone.notice + d4.notice;
        EXPECT_EQ(told.find("it was kept as") != std::string::npos, aside) << told;
        const auto after = t.applied();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back(), "d");
        EXPECT_EQ(journal::readHistory(t.home.path(), t.image.path()).damaged.empty(),
                  d.where != Where::Inside);
        ASSERT_TRUE(journal::undo(t.image.path(), t.home.path(), 1).ok);
        EXPECT_EQ(t.image.get(40, 1), Bytes{0});
    }
}

TEST(JournalDamage, OlderFramesFoundAgainAtTheEndAreDamageNeverAnEditMadeTwice) {
    // The frames of a (entry, mark), b and c, in order; copies of a run of them are put after
    // c's mark, as a disk writing back old blocks, or a careless copy, leaves them.
    struct Copy {
        const char* what;
        int from, to;  // frames, 0 = a's entry … 5 = c's mark
    };
    const Copy copies[] = {{"b's entry", 2, 3},
                           {"b's entry and mark", 2, 4},
                           {"a's entry and mark, b's entry", 0, 3},
                           {"every frame but c's mark", 0, 5},
                           {"every frame", 0, 6}};
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.what);
        OneImage t;
        const auto entries = t.threeEdits();
        // Every mark is 45 bytes, and the three entries are as long as each other.
        const std::uint64_t entrySize = entries[1] - entries[0] - 45;
        ASSERT_EQ(entries[2] - entries[1], entries[1] - entries[0]);
        std::vector<std::uint64_t> starts;
        for (const std::uint64_t e : entries) {
            starts.push_back(e);
            starts.push_back(e + entrySize);
        }
        starts.push_back(std::filesystem::file_size(t.path()));
        const std::string all = readAll(t.path());
        const auto from = static_cast<std::size_t>(starts[static_cast<std::size_t>(c.from)]);
        const auto to = static_cast<std::size_t>(starts[static_cast<std::size_t>(c.to)]);
        writeAll(t.path(), all + all.substr(from, to - from));

        // Named as damage, every edit listed once.
        const journal::History h = journal::readHistory(t.home.path(), t.image.path());
        EXPECT_FALSE(h.damaged.empty());
        std::set<std::uint64_t> ids;
        for (const journal::Entry& e : h.entries) EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_EQ(t.applied(), (std::vector<std::string>{"a", "b", "c"}));
        // No undo takes back b, or anything, while c stands; the image is left as it is.
        journal::undo(t.image.path(), t.home.path(), 1);
        EXPECT_TRUE(holds(t.image, 1) && holds(t.image, 2));
        // The next edit is written where it is read back, and undone.
        const journal::CommitResult d = t.edit("d", 40, 4);
        ASSERT_TRUE(d.ok) << d.error;
        // The next number would be one used before: the journal is kept aside.
        EXPECT_TRUE(t.setAside());
        ASSERT_FALSE(t.applied().empty());
        EXPECT_EQ(t.applied().back(), "d");
        EXPECT_EQ(journal::nextUndo(t.image.path(), t.home.path()), "d");
        ASSERT_TRUE(journal::undo(t.image.path(), t.home.path(), 1).ok);
        EXPECT_EQ(t.image.get(40, 1), Bytes{0});
    }
}

TEST_F(Journaled, AnUndoNeverReachesPastDamageWithoutForce) {
    const auto entries = threeEdits();
    // c's entry damaged: b cannot be taken back, for c may still stand.
    flipBit(path(), entries[2] + 20, 0);
    const auto r = journal::undo(image.path(), home.path(), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("damaged"), std::string::npos) << r.error;
    EXPECT_TRUE(holds(image, 2));
    EXPECT_TRUE(journal::undo(image.path(), home.path(), 1, true).ok);
    EXPECT_FALSE(holds(image, 2));
}

TEST_F(Journaled, AnInterruptedOperationIsRolledBackOnceAtTheNextOpening) {
    ASSERT_TRUE(edit("a", 10, 1).ok);
    // An entry journaled and half written, its mark never made: what a kill leaves.
    {
        std::string error, notice;
        auto writer =
            journal::Writer::open(home.path(), image.path(), TestImage::kSmall, error, notice);
        ASSERT_TRUE(writer) << error;
        journal::Entry e;
        e.operation = "b";
        e.regions.push_back({20, Bytes{0, 0}, Bytes{7, 7}});
        e.regions.push_back({50, Bytes{0}, Bytes{8}});
        ASSERT_TRUE(writer->append(e, true));
    }
    image.put(20, {7});  // the first byte of the first region only
    ASSERT_TRUE(journal::mayBeInterrupted(home.path(), image.path()));
    const journal::Recovery r = journal::recover(image.path(), home.path());
    EXPECT_EQ(r.rolledBack, (std::vector<journal::Interrupted>{{"b", journal::Kind::Edit}}));
    EXPECT_NE(r.describe().find("\"b\" was rolled back"), std::string::npos) << r.describe();
    EXPECT_EQ(image.get(20, 2), (Bytes{0, 0}));
    EXPECT_FALSE(journal::mayBeInterrupted(home.path(), image.path()));
    EXPECT_FALSE(journal::recover(image.path(), home.path()).any());
    EXPECT_EQ(applied(), std::vector<std::string>{"a"});
    EXPECT_EQ(journal::nextUndo(image.path(), home.path()), "a");

    // Regions changed since by something else are left as they are, and said.
    {
        std::string error, notice;
        auto writer =
            journal::Writer::open(home.path(), image.path(), TestImage::kSmall, error, notice);
        journal::Entry e;
        e.operation = "c";
        e.regions.push_back({60, Bytes{0}, Bytes{5}});
        ASSERT_TRUE(writer->append(e, true));
    }
    image.put(60, {6});
    const journal::Recovery left = journal::recover(image.path(), home.path());
    EXPECT_EQ(left.leftAsIs, (std::vector<journal::Interrupted>{{"c", journal::Kind::Edit}}));
    EXPECT_EQ(image.get(60, 1), Bytes{6});
    EXPECT_EQ(applied(), std::vector<std::string>{"a"});
}

TEST_F(Journaled, AnImageReplacedWhileOpenIsNotWritten) {
    auto file = ImageFile::open(image.path(), OpenMode::ReadWrite);
    journal::Edit e(*file, home.path(), "x");
    ASSERT_TRUE(e.add(10, Bytes{1}));
    TestImage other;
    std::error_code refused;
    std::filesystem::rename(other.path(), image.path(), refused);
    if (refused) GTEST_SKIP() << "this system does not let an open image be replaced";
    const journal::CommitResult r = e.commit();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("another file"), std::string::npos) << r.error;
    file.reset();
    EXPECT_EQ(image.get(10, 1), Bytes{0});
    EXPECT_TRUE(journal::readAll(home.path(), image.path()).empty());
}

TEST_F(Journaled, AFirstVersionJournalIsCarriedOverWithItsEntries) {
    // The first version: no header checksum, no marks; every entry counts as done.
    ASSERT_TRUE(edit("a", 10, 1).ok);
    const std::string full = platform::absolutePath(image.path());
    std::string v1 = std::string("ORVJ\x01", 5);
    for (int i = 0; i < 4; ++i) v1 += static_cast<char>(full.size() >> (8 * i));
    v1 += full;
    for (int i = 0; i < 8; ++i) v1 += static_cast<char>(TestImage::kSmall >> (8 * i));
    const std::string now = readAll(path());
    const auto first = journal::readAll(home.path(), image.path(), false).front().offset;
    // The entry of a, without its mark (marks follow at the end).
    const std::string frames = now.substr(first);
    const std::uint32_t length =
        journal::format::get32(reinterpret_cast<const unsigned char*>(frames.data()));
    writeAll(path(), v1 + frames.substr(0, 12 + length));
    EXPECT_EQ(applied(), std::vector<std::string>{"a"});
    EXPECT_FALSE(journal::mayBeInterrupted(home.path(), image.path()));

    ASSERT_TRUE(edit("b", 20, 2).ok);
    EXPECT_EQ(readAll(path())[4], '\x02');
    EXPECT_EQ(applied(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(journal::undo(image.path(), home.path(), 2).ok);
    EXPECT_EQ(image.get(10, 11), Bytes(11, 0));
}
