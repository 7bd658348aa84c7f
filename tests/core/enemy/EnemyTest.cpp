#include <gtest/gtest.h>

#include <random>

#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/EnemyList.h"
#include "core/enemy/EnemyRecord.h"
#include "core/enemy/UnitSearch.h"
#include "core/image/ImageFile.h"
#include "core/lists/NameLists.h"
#include "core/text/Gbk.h"
#include "support/TestImage.h"

using namespace orvane::core;
using orvane::test::TempDir;

namespace {

void writeList(const TempDir& dir, const std::string& utf8) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(writeGbkText(dir.file("EnemyList.txt"), utf8));
}

// Reads from a buffer standing in for the image, counting the transfers.
struct Memory {
    std::vector<std::uint8_t> bytes;
    int reads = 0;
    ReadAt reader() {
        // The lambda holds a pointer to this object, so a Memory must outlive its reader and stay
        // where it is.
        return [this](std::uint64_t at, std::span<std::uint8_t> out) {
            ++reads;
            // A short read still delivers what exists: from 1000 bytes, a larger request gets
            // those 1000, then zeros, and returns false.
            std::fill(out.begin(), out.end(), 0);
            if (at >= bytes.size()) return false;
            const std::size_t n = std::min(out.size(), bytes.size() - static_cast<std::size_t>(at));
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, out.begin());
            return n == out.size();
        };
    }
    // Copies the four tag characters without the terminating zero. The buffer must have room for
    // all four, as nothing checks it here.
    void put(std::size_t at, const char* tag) {
        std::copy_n(tag, 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

}  // namespace

TEST(EnemyList, SectionsGroupsAndSeries) {
    TempDir dir;
    const std::string chapter = chapterNames()[3];
    writeList(dir, chapterNames()[2] + "\r\n////\r\nx\r\n////////\r\n" + chapter +
                       "\r\n////\r\na\r\nb\r\n/////\r\nc\r\n////\r\nd\r\n////////\r\nafter\r\n");
    const auto s = readEnemySection(dir.path(), chapter);
    ASSERT_TRUE(s);
    // Each kind of marker keeps its own running number. The four-slash blocks count a, b and d as
    // 1 to 3 across the five-slash block, where c starts again at 1.
    EXPECT_EQ(s->entries, (std::vector<std::string>{"1-a", "2-b", "1-c", "3-d"}));
    // There is one more start than there are groups; the last is the entry count, so group g spans
    // starts g up to g + 1.
    EXPECT_EQ(s->groupStarts, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(s->locate(2), (std::pair{1, 0}));  // 1-c: the first unit tag of block 1
    EXPECT_EQ(s->locate(3), (std::pair{2, 0}));  // 3-d: the first of block 2
    EXPECT_EQ(s->locate(1), (std::pair{0, 1}));
    EXPECT_EQ(s->locate(4), std::nullopt);
    // And back, from a unit's block and place: every entry, and nothing beside them.
    for (int e = 0; e < 4; ++e) {
        const auto [group, place] = *s->locate(e);
        EXPECT_EQ(s->entryAt(group, place), e);
    }
    // Place 2 of group 0 would land on entry 2 by plain addition, but that entry belongs to group
    // 1. The place has to be checked against the group's own length.
    for (const auto& [group, place] : {std::pair{0, 2}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}, {0, -1}})
        EXPECT_EQ(s->entryAt(group, place), std::nullopt) << group << "," << place;
}

TEST(EnemyList, HeadingsMustMatchExactlyAndOddSectionsAreBounded) {
    TempDir dir;
    const std::string chapter = chapterNames()[5];
    EXPECT_FALSE(readEnemySection(dir.path(), chapter));  // no file
    writeList(dir, chapter + " \r\n////\r\na\r\n////////\r\n");
    EXPECT_FALSE(readEnemySection(dir.path(), chapter));  // a trailing space does not match

    // Names before the first marker belong to no group; a missing end line ends at the file's.
    writeList(dir, chapter + "\nstray\n//////\na\nb");
    auto s = readEnemySection(dir.path(), chapter);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entries, (std::vector<std::string>{"1-a", "2-b"}));
    EXPECT_EQ(s->groupStarts, (std::vector<int>{0, 2}));

    // Fifteen groups: the first thirteen are kept.
    std::string text = chapter + "\n";
    // Each group holds one name, so the last one kept is group 12 with name n12, numbered 13 in
    // its series.
    for (int g = 0; g < 15; ++g) text += "////\nn" + std::to_string(g) + "\n";
    writeList(dir, text + "////////\n");
    s = readEnemySection(dir.path(), chapter);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->groups(), 13);
    EXPECT_EQ(s->entries.size(), 13u);
    EXPECT_EQ(s->entries.back(), "13-n12");

    // The heading must lie within the first 9,999 lines.
    std::string far;
    for (int i = 0; i < 9'999; ++i) far += "x\n";
    writeList(dir, far + chapter + "\n////\na\n////////\n");
    EXPECT_FALSE(readEnemySection(dir.path(), chapter));
}

// All sections from one read are the sections read one by one: on the demo list, and on a list
// whose headings stand inside other sections, twice, or not at all.
TEST(EnemyList, AllSectionsAtOnceAreTheSectionsReadOneByOne) {
    const auto& names = chapterNames();
    const auto same = [&](const TempDir& dir) {
        const auto all = readEnemySections(dir.path(), names);
        ASSERT_EQ(all.size(), names.size());
        for (std::size_t c = 0; c < names.size(); ++c) {
            const auto one = readEnemySection(dir.path(), names[c]);
            // Both must agree on presence before the contents are compared, because all[c] is
            // dereferenced below on the strength of `one` alone.
            ASSERT_EQ(all[c].has_value(), one.has_value()) << c;
            if (!one) continue;
            EXPECT_EQ(all[c]->entries, one->entries) << c;
            EXPECT_EQ(all[c]->groupStarts, one->groupStarts) << c;
        }
    };
    TempDir demo;
    ASSERT_TRUE(writeDemoEnemyList(demo.path(), nullptr, nullptr));
    same(demo);
    TempDir odd;
    // The last section also has a plain name before its first marker and no end line, so both
    // readers must treat these the same way.
    writeList(odd, names[3] + "\r\n////\r\na\r\n" + names[5] + "\r\n/////\r\nb\r\n////////\r\n" +
                       names[3] + "\r\n////\r\nc\r\n" + names[7] + "\r\nname\r\n//////\r\nd\r\n");
    same(odd);
    // Without a list file the result must still have a slot for each chapter, all of them empty.
    TempDir none;
    same(none);
}

TEST(UnitSearch, TagsOnWordBoundariesUpToTheEndTag) {
    Memory m{std::vector<std::uint8_t>(300'000, 0)};
    m.put(16, "UNIT");
    m.put(98, "UNIT");  // not on a word boundary
    m.put(200, "UNIT");
    m.put(70'000, "UNIT");  // in the second transfer
    m.put(80'000, "team");
    m.put(90'000, "UNIT");  // after the end tag
    // The last argument is a limit, not a demand: ten tags are asked for and three come back.
    EXPECT_EQ(findUnitTags(m.reader(), 0, 10), (std::vector<std::uint64_t>{16, 200, 70'000}));
    // The search above has already raised the counter, so it has to restart for the transfer
    // check.
    m.reads = 0;
    EXPECT_EQ(findUnitTags(m.reader(), 0, 2), (std::vector<std::uint64_t>{16, 200}));
    EXPECT_EQ(m.reads, 1);  // enough tags found in the first transfer
    // Counted from the working offset: 98 is a boundary there.
    EXPECT_EQ(findUnitTags(m.reader(), 2, 1), (std::vector<std::uint64_t>{98}));
}

TEST(UnitSearch, NoEndTagStopsAtFourMillionBytes) {
    Memory m{std::vector<std::uint8_t>(4'200'000, 0)};
    // This tag's last byte is the final one inside the limit, so it is found; the next tag starts
    // exactly at the limit and is not.
    m.put(4'000'000 - 4, "UNIT");
    m.put(4'000'000, "UNIT");
    EXPECT_EQ(findUnitTags(m.reader(), 0, 5), (std::vector<std::uint64_t>{4'000'000 - 4}));
    // Covering 4,000,000 bytes in pieces of 65,536 takes 62 reads, the last one partial.
    EXPECT_LE(m.reads, 62);
    // The end of the image ends the search too.
    Memory small{std::vector<std::uint8_t>(1000, 0)};
    EXPECT_TRUE(findUnitTags(small.reader(), 0, 5).empty());
}

TEST(UnitSearch, BehavioursWithinTheirWordsAndUpToTheNextUnit) {
    Memory m{std::vector<std::uint8_t>(3000, 0)};
    const std::size_t r = 100;
    m.put(r + 240, "CP21");
    m.bytes[r + 250] = 9;
    m.put(r + 256, "CP24");
    m.bytes[r + 266] = 15;
    m.put(r + 270, "CP25");  // not on a word boundary from the record
    m.put(r + 300, "ENDC");
    m.put(r + 320, "CP26");  // after the end
    // The tag's last digit picks the slot, CP21 being slot 0 and CP24 slot 3. The code byte lies
    // 10 bytes after the start of the tag, hence 250 for the tag at 240.
    BehaviourSlots s = findBehaviours(m.reader(), r);
    EXPECT_TRUE(s[0].present);
    EXPECT_EQ(s[0].position, r + 250);
    EXPECT_EQ(s[0].code, 9);
    EXPECT_TRUE(s[3].present);
    EXPECT_EQ(s[3].code, 15);
    for (int n : {1, 2, 4, 5, 6, 7}) EXPECT_FALSE(s[static_cast<std::size_t>(n)].present) << n;

    // A tag in the 250th word is found, one beyond is not; none at all shows no slot.
    Memory far{std::vector<std::uint8_t>(3000, 0)};
    // Word 250 starts 249 × 4 = 996 bytes after the record, and the tag at 1000 is the first one
    // too far.
    far.put(r + 4 * 249, "CP22");
    far.put(r + 4 * 250, "CP23");
    s = findBehaviours(far.reader(), r);
    EXPECT_TRUE(s[1].present);
    EXPECT_FALSE(s[2].present);
    Memory none{std::vector<std::uint8_t>(3000, 0)};
    for (const BehaviourSlot& b : findBehaviours(none.reader(), r)) EXPECT_FALSE(b.present);
}

TEST(EnemyRecord, DecodeCases) {
    std::array<std::uint8_t, 66> r{};
    // Strength −3 beside a maximum-HP modifier of 100; HP 100 beside experience 99.
    enemyfield::kMaxHitPoints.write(r, 100);
    unitfield::kStrength.write(r, -3);
    enemyfield::kHitPoints.write(r, 100);
    enemyfield::kExperience.write(r, 99);
    unitfield::kShieldSlot.write(r, 3);
    unitfield::kWeaponSlot.write(r, 3);
    r[64] = 0x11;
    r[65] = 0x02;  // horse 529
    // The status byte is compared as a whole, not bit by bit: 0x90 contains the bit of 0x80 but
    // shows no light wound.
    const struct {
        std::uint8_t status;
        bool light, unknown;
    } statuses[] = {{0x80, true, false},
                    {0x20, false, true},
                    {0xA0, true, true},
                    {0x90, false, false},
                    {0, false, false}};
    for (const auto& st : statuses) {
        r[43] = st.status;
        const EnemyValues v = decodeEnemy(r);
        EXPECT_EQ(v.lightWound, st.light) << int(st.status);
        EXPECT_EQ(v.unknownStatus, st.unknown) << int(st.status);
        EXPECT_EQ(v.strength, -3);
        EXPECT_EQ(v.maxHitPoints, 100);
        EXPECT_EQ(v.hitPoints, 100);
        EXPECT_EQ(v.experience, 99);
        EXPECT_EQ(v.equipped, (EquippedSlots{3, 3, 0, 0}));
        EXPECT_EQ(horseEntryOf(v.horseItem), 0);
    }
    const struct {
        std::uint8_t lock;
        bool locked, special;
    } locks[] = {
        {4, true, false}, {8, false, true}, {12, true, true}, {5, false, false}, {0, false, false}};
    for (const auto& l : locks) {
        // Uses are bits 4–11 of the word in bytes 2–3. The bytes here are 0x5F and 0xF6, so 0xF65F
        // yields 0x65 = 101; bit 15 is the drop flag and the other set bits must not leak in.
        std::array<std::uint8_t, 5> e{1, 0, static_cast<std::uint8_t>(101 << 4 | 0x0F),
                                      static_cast<std::uint8_t>(0x80 | 0x70 | 101 >> 4), l.lock};
        const EnemySlot s = decodeEnemySlot(e);
        EXPECT_EQ(s.uses, 101);
        EXPECT_TRUE(s.drop);
        EXPECT_EQ(s.locked, l.locked) << int(l.lock);
        EXPECT_EQ(s.special, l.special) << int(l.lock);
    }
}

TEST(EnemyRecord, DecodeThenEncodeChangesOnlyTheWrittenBits) {
    std::mt19937 rng(5101);
    for (int round = 0; round < 20000; ++round) {
        std::array<std::uint8_t, 66> r;
        for (auto& b : r) b = static_cast<std::uint8_t>(rng());
        auto out = r;
        encodeEnemy(decodeEnemy(r), out);
        auto want = r;
        // Agility is five bits wide but written as a whole signed byte: 0x13 becomes 0xF3, and
        // 0xE3 becomes 0x03.
        want[12] = static_cast<std::uint8_t>((r[12] & 0x1F) | ((r[12] & 0x10) ? 0xE0 : 0));
        want[13] &= 0xFC;
        want[18] &= 0x0F;
        want[19] &= 0xF0;
        for (int b : {27, 31, 35, 39}) want[static_cast<std::size_t>(b)] &= 0x3F;
        want[42] &= 0x0F;
        // Only the exact value 0x10 survives; 0x11 becomes 0. A random byte hits it about 78 times
        // in 20,000 rounds, so far fewer rounds would hardly test it.
        want[23] = r[23] == 0x10 ? 0x10 : 0;
        const bool kept = r[43] == 0 || r[43] == 0x20 || r[43] == 0x80 || r[43] == 0xA0;
        want[43] = kept ? r[43] : 0;
        ASSERT_EQ(out, want) << round;

        std::array<std::uint8_t, 5> e;
        for (auto& b : e) b = static_cast<std::uint8_t>(rng());
        auto eo = e;
        encodeEnemySlot(decodeEnemySlot(e), eo);
        auto ew = e;
        ew[2] &= 0xF0;
        // Bit 7 is the drop flag and survives, while bits 4–6 are written as 0.
        ew[3] &= 0x8F;
        ew[4] = (e[4] == 4 || e[4] == 8 || e[4] == 12) ? e[4] : 0;
        ASSERT_EQ(eo, ew) << round;
    }
}

// Every entry of every chapter of the demo EnemyList.txt shows a unit of the demo image, whose
// class is the one the entry names.
TEST(DemoEnemies, EveryEntryFindsItsUnit) {
    TempDir dir;
    const std::string path = dir.file("demo.iso");
    ASSERT_TRUE(createDemoImage(path, nullptr));
    ASSERT_TRUE(writeDemoEnemyList(dir.path(), nullptr, nullptr));
    auto image = ImageFile::open(path, OpenMode::Read);
    ASSERT_TRUE(image);
    const ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return image->read(at, out);
    };
    int units = 0;
    for (int chapter = 0; chapter < kChapterCount; ++chapter) {
        const auto section =
            readEnemySection(dir.path(), chapterNames()[static_cast<std::size_t>(chapter)]);
        ASSERT_TRUE(section) << chapter;
        for (int e = 0; e < static_cast<int>(section->entries.size()); ++e) {
            const auto place = section->locate(e);
            ASSERT_TRUE(place) << chapter << " " << e;
            const UnitBlock* block = nullptr;
            for (const UnitBlock& b : kUnitBlocks) {
                if (b.chapter == chapter && b.block == place->first) block = &b;
            }
            ASSERT_NE(block, nullptr) << chapter << " " << e;
            // Tags come back in order from the start of the block, so reaching place p takes p + 1
            // of them. The size check below must pass before the tag is indexed.
            const auto tags =
                findUnitTags(read, block->working, static_cast<std::size_t>(place->second) + 1);
            ASSERT_GT(tags.size(), static_cast<std::size_t>(place->second)) << chapter << " " << e;
            std::array<std::uint8_t, 66> record{};
            // The record starts 12 bytes after the start of its tag.
            image->read(tags[static_cast<std::size_t>(place->second)] + 12, record);
            const EnemyValues v = decodeEnemy(record);
            const std::string& entry = section->entries[static_cast<std::size_t>(e)];
            // Drops the running number: "3-d" leaves "d". The cut is at the first hyphen, so a
            // hyphen inside the class name is kept.
            EXPECT_EQ(entry.substr(entry.find('-') + 1),
                      classNames()[static_cast<std::size_t>(v.classIndex)]);
            EXPECT_GE(v.level, 1);
            ++units;
        }
        // Every block of the chapter has a group.
        int blocks = 0;
        for (const UnitBlock& b : kUnitBlocks) blocks += b.chapter == chapter;
        EXPECT_EQ(section->groups(), blocks) << chapter;
    }
    // Keeps the test from passing on lists that are nearly empty, where the loops above would
    // check little.
    EXPECT_GT(units, 300);
    // The reference blocks hold the same.
    for (const UnitBlock& b : kUnitBlocks) {
        std::vector<std::uint8_t> w(b.length), r(b.length);
        image->read(b.working, w);
        image->read(b.reference, r);
        EXPECT_EQ(w, r) << b.chapter << "/" << b.block;
    }
}

// A chapter's blocks and a block's place, as a search of the whole table finds them, for every
// chapter and block number and the numbers just outside them.
TEST(UnitBlocks, TheLookupFindsWhatASearchOfTheTableFinds) {
    for (int chapter = -1; chapter <= kChapterCount; ++chapter) {
        std::vector<std::size_t> searched;
        for (std::size_t i = 0; i < kUnitBlocks.size(); ++i) {
            if (kUnitBlocks[i].chapter == chapter) searched.push_back(i);
        }
        const auto blocks = unitBlocksOf(chapter);
        ASSERT_EQ(blocks.size(), searched.size()) << chapter;
        for (int block = -1; block <= 14; ++block) {
            std::optional<std::size_t> expected;
            for (std::size_t i : searched) {
                if (kUnitBlocks[i].block == block) expected = i;
            }
            EXPECT_EQ(unitBlockIndex(chapter, block), expected) << chapter << " " << block;
            if (expected) {
                EXPECT_EQ(&blocks[static_cast<std::size_t>(block)], &kUnitBlocks[*expected]);
            }
        }
    }
}
