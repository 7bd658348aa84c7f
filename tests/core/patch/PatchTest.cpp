#include <gtest/gtest.h>

#include <random>

#include "class/ClassRecord.h"
#include "enemy/ChapterTable.h"
#include "item/ItemRecord.h"
#include "patch/AddressList.h"
#include "patch/Lzw.h"
#include "patch/Patch.h"
#include "support/TestImage.h"

using namespace orvane::core;
using namespace orvane::core::patch;
using namespace orvane::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::vector<AddressEntry>& entries() {
    static const auto e = parseAddressList(addressListResource());
    return *e;
}

Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Fills the fixed block and every region of an image with noise, and the bytes around them too.
void fillRegions(const TestImage& image, std::uint64_t base, unsigned seed) {
    image.put(base + kFixedBlockOffset - 8, noise(kFixedBlockBytes + 16, seed));
    for (const AddressEntry& e : entries())
        image.put(base + e.imageStart - 4, noise(e.imageEnd - e.imageStart + 8, seed += 7));
}

// What the patch covers, read back from an image.
Bytes covered(const TestImage& image, std::uint64_t base) {
    Bytes all = image.get(base + kFixedBlockOffset, kFixedBlockBytes);
    for (const AddressEntry& e : entries()) {
        const Bytes region = image.get(base + e.imageStart, e.imageEnd - e.imageStart);
        all.insert(all.end(), region.begin(), region.end());
    }
    return all;
}

// The bytes just outside the covered regions, which no operation may touch.
Bytes surroundings(const TestImage& image, std::uint64_t base) {
    Bytes all = image.get(base + kFixedBlockOffset - 8, 8);
    for (const AddressEntry& e : entries()) {
        for (std::uint64_t at : {e.imageStart - 4, e.imageEnd}) {
            const Bytes b = image.get(base + at, 4);
            all.insert(all.end(), b.begin(), b.end());
        }
    }
    return all;
}

struct PatchFixture : testing::Test {
    TempDir home;
    std::string patchFile() const { return home.file(kPatchFileName); }
};

}  // namespace

TEST_F(PatchFixture, ExportThenImportLeavesTheImageUnchanged) {
    TestImage image;
    fillRegions(image, 0, 1);
    const Bytes before = covered(image, 0), around = surroundings(image, 0);
    std::vector<int> progress;
    const PatchResult out =
        exportPatch(image.path(), home.path(), {.progress = [&](int p) { progress.push_back(p); }});
    ASSERT_TRUE(out.ok) << (out.messages.empty() ? "" : out.messages.front());
    EXPECT_TRUE(out.messages.empty());
    EXPECT_TRUE(exists(patchFile()));
    EXPECT_FALSE(exists(home.file(kWorkFileName)));
    EXPECT_FALSE(exists(home.file(kAddressFileName)));
    ASSERT_EQ(progress.size(), 532u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress[266], 50);
    EXPECT_EQ(progress.back(), 99);

    // The patch holds the fixed block and the regions at their patch positions.
    const std::string file = readAll(patchFile());
    const Bytes stream(file.begin(), file.end());
    const lzw::Expansion work = lzw::decompress(stream);
    ASSERT_EQ(work.bytes.size(), kWorkFileBytes);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), work.bytes.begin()));

    const PatchResult in = importPatch(image.path(), home.path());
    ASSERT_TRUE(in.ok);
    EXPECT_EQ(covered(image, 0), before);
    EXPECT_EQ(surroundings(image, 0), around);
    EXPECT_FALSE(exists(home.file(kWorkFileName)));
    EXPECT_FALSE(exists(home.file(kAddressFileName)));
    EXPECT_TRUE(exists(patchFile()));
}

TEST_F(PatchFixture, ImportWithoutPatchOrWorkFileWritesNothing) {
    TestImage image;
    fillRegions(image, 0, 2);
    const Bytes before = covered(image, 0);
    const PatchResult r = importPatch(image.path(), home.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Write backup file error"});
    EXPECT_EQ(covered(image, 0), before);
}

TEST_F(PatchFixture, DamagedPatchesAreRefusedBeforeAnyWrite) {
    TestImage source, target;
    fillRegions(source, 0, 3);
    fillRegions(target, 0, 4);
    ASSERT_TRUE(exportPatch(source.path(), home.path()).ok);
    const std::string good = readAll(patchFile());
    const Bytes before = covered(target, 0);

    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x5A;
    const std::string damaged[] = {good.substr(0, good.size() / 2),  // truncated
                                   good.substr(0, good.size() - 1),  // last byte missing
                                   flipped,                          // a corrupted code
                                   std::string(1000, '\xFF')};       // not a patch at all
    for (const std::string& patch : damaged) {
        writeAll(patchFile(), patch);
        const PatchResult r = importPatch(target.path(), home.path());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{message::kCorruptPatch});
        EXPECT_EQ(covered(target, 0), before);
    }
    // A work file of the wrong size left behind is refused the same way.
    std::remove(patchFile().c_str());
    writeAll(home.file(kWorkFileName), std::string(1000, 'x'));
    EXPECT_EQ(importPatch(target.path(), home.path()).messages,
              std::vector<std::string>{message::kCorruptPatch});
    EXPECT_EQ(covered(target, 0), before);
}

TEST_F(PatchFixture, CompleteWorkFileStandsInForAMissingPatch) {
    TestImage source, target;
    fillRegions(source, 0, 5);
    ASSERT_TRUE(exportPatch(source.path(), home.path()).ok);
    lzw::decompressFile(patchFile(), home.file(kWorkFileName), nullptr);
    std::remove(patchFile().c_str());
    ASSERT_TRUE(importPatch(target.path(), home.path()).ok);
    EXPECT_EQ(covered(target, 0), covered(source, 0));
}

TEST_F(PatchFixture, WrongAddressLineStopsWithTheEmptyMessage) {
    TestImage image;
    fillRegions(image, 0, 6);
    const Bytes before = covered(image, 0);
    ASSERT_TRUE(exportPatch(image.path(), home.path()).ok);
    std::string list(addressListResource());
    list.replace(list.rfind("149301296"), 9,
                 "14930129");  // the 531st entry: all before it were fine
    const PatchResult in = importPatch(image.path(), home.path(), {.addressList = list});
    EXPECT_FALSE(in.ok);
    EXPECT_EQ(in.messages, std::vector<std::string>{""});
    EXPECT_TRUE(exists(home.file(kAddressFileName)));  // left, as is the work file
    EXPECT_TRUE(exists(home.file(kWorkFileName)));
    EXPECT_EQ(covered(image, 0), before);

    const PatchResult out = exportPatch(image.path(), home.path(), {.addressList = list});
    EXPECT_EQ(out.messages, std::vector<std::string>{""});
}

TEST_F(PatchFixture, MissingOrLockedImage) {
    TestImage image;
    EXPECT_EQ(exportPatch(image.dir().file("none.iso"), home.path()).messages,
              std::vector<std::string>{"Open iso error"});
    ForeignLock lock(image.path());
    EXPECT_EQ(importPatch(image.path(), home.path()).messages,
              std::vector<std::string>{"Open iso error"});
    EXPECT_FALSE(exists(patchFile()));
}

TEST_F(PatchFixture, LargeImagePositionsLieAboveTheBase) {
    TestImage large(TestImage::kLarge), small;
    fillRegions(large, 0xC0000000, 8);
    ASSERT_TRUE(exportPatch(large.path(), home.path()).ok);
    ASSERT_TRUE(importPatch(small.path(), home.path()).ok);
    EXPECT_EQ(covered(small, 0), covered(large, 0xC0000000));
    // and back into another large image, at the shifted positions only
    TestImage other(TestImage::kLarge);
    ASSERT_TRUE(importPatch(other.path(), home.path()).ok);
    EXPECT_EQ(covered(other, 0xC0000000), covered(large, 0xC0000000));
    EXPECT_EQ(other.get(kFixedBlockOffset, 64), Bytes(64, 0));
}

TEST_F(PatchFixture, EveryEditMovesFromOneImageToAnother) {
    TestImage a, b;
    // A class, an item, an ally record and an enemy unit block, edited in image A.
    ClassBytes cls{};
    ClassValues cv = decodeClass(cls);
    cv.strength = 29;
    cv.moveMode = 2;
    encodeClass(cv, cls);
    a.put(classtable::kOffset + 17 * classtable::kStride, cls);
    ItemBytes item{};
    ItemValues iv = decodeItem(item);
    iv.field(itemfield::kBaseAttack) = 55;
    iv.field(itemfield::kDefence) = -7;
    encodeItem(iv, item);
    a.put(itemtable::kOffset + 99 * itemtable::kStride, item);
    const Bytes ally = noise(66, 9);
    a.put(149'301'296 + 16, ally);  // a character record in the ally table
    const UnitBlock& block = kUnitBlocks[60];
    const Bytes units = noise(block.length, 10);
    a.put(block.working, units);
    const Bytes growth = noise(32, 11);
    a.put(0xD3F520 + 32 * 5, growth);  // a growth record

    ASSERT_TRUE(exportPatch(a.path(), home.path()).ok);
    ASSERT_TRUE(importPatch(b.path(), home.path()).ok);
    EXPECT_EQ(b.get(classtable::kOffset, classtable::kTableBytes),
              a.get(classtable::kOffset, classtable::kTableBytes));
    EXPECT_EQ(b.get(itemtable::kOffset, itemtable::kRestoreAllBytes),
              a.get(itemtable::kOffset, itemtable::kRestoreAllBytes));
    EXPECT_EQ(b.get(149'301'296, 11'352), a.get(149'301'296, 11'352));
    EXPECT_EQ(b.get(0xD3F520, 50'112), a.get(0xD3F520, 50'112));
    for (const UnitBlock& u : kUnitBlocks) {
        EXPECT_EQ(b.get(u.working, u.length), a.get(u.working, u.length))
            << u.chapter << "/" << u.block;
    }
    EXPECT_EQ(b.get(block.working, block.length), units);
}
