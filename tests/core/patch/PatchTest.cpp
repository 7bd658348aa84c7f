#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/base/Crc32.h"
#include "core/class/ClassRecord.h"
#include "core/enemy/ChapterTable.h"
#include "core/item/ItemRecord.h"
#include "core/patch/AddressList.h"
#include "core/patch/Lzw.h"
#include "core/patch/Patch.h"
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

Bytes fileBytes(const std::string& path) {
    const std::string s = readAll(path);
    return Bytes(s.begin(), s.end());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    writeAll(path, std::string(bytes.begin(), bytes.end()));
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
    ASSERT_EQ(progress.size(), 532u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress[266], 50);
    EXPECT_EQ(progress.back(), 99);
    // Nothing but the patch is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1);

    // The patch is the plain stream of the fixed block and the regions, then the trailer.
    const Bytes stream = fileBytes(patchFile());
    const Bytes plain(stream.begin(), stream.end() - kTrailerBytes);
    EXPECT_EQ(plain, lzw::compress(before));
    const Bytes trailer(stream.end() - kTrailerBytes, stream.end());
    const std::uint32_t crc = crc32(before);
    EXPECT_EQ(trailer,
              (Bytes{0, 'O', 'R', 'V', 'C', 1, static_cast<std::uint8_t>(crc),
                     static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc >> 16),
                     static_cast<std::uint8_t>(crc >> 24)}));
    // A reader that knows nothing of the trailer still gets the data and stops at its zero.
    const lzw::Expansion work = lzw::decompress(stream);
    EXPECT_TRUE(work.endCode);
    EXPECT_EQ(work.bytes, before);

    const PatchResult in = importPatch(image.path(), home.path());
    ASSERT_TRUE(in.ok);
    EXPECT_TRUE(in.checksummed);
    EXPECT_EQ(covered(image, 0), before);
    EXPECT_EQ(surroundings(image, 0), around);
}

TEST_F(PatchFixture, PatchesWithoutChecksumAreTakenOnlyWhenAskedFor) {
    TestImage source, target;
    fillRegions(source, 0, 2);
    const Bytes work = covered(source, 0);
    const Bytes plain = lzw::compress(work);
    Bytes terminated = plain;
    terminated.push_back(0);
    Bytes junk = plain;
    junk.insert(junk.end(), {0x05, 1, 2, 3, 4, 5});
    const struct {
        Bytes patch;
        bool accepted;
    } cases[] = {{plain, true}, {terminated, true}, {junk, false}};
    for (const auto& c : cases) {
        TestImage fresh;
        writeBytes(patchFile(), c.patch);
        // Refused unless asked for: nothing can verify its bytes.
        const PatchResult refused = importPatch(fresh.path(), home.path());
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(covered(fresh, 0), Bytes(work.size(), 0));
        const PatchResult r = importPatch(fresh.path(), home.path(), {.unchecked = true});
        EXPECT_EQ(r.ok, c.accepted);
        EXPECT_FALSE(r.checksummed);
        EXPECT_EQ(covered(fresh, 0), c.accepted ? work : Bytes(work.size(), 0));
    }
}

// Every single-bit flip at a sample of positions, truncations and appended bytes: each is
// refused with the image untouched, or (only where the data itself is intact) accepted with the
// right bytes.
TEST_F(PatchFixture, DamagedPatchesNeverWriteWrongBytes) {
    TestImage source, target;
    fillRegions(source, 0, 3);
    // Half of the regions record-like, so that flips land in long strings too.
    for (std::size_t i = 0; i < entries().size(); i += 2) {
        const AddressEntry& e = entries()[i];
        source.put(e.imageStart, Bytes(e.imageEnd - e.imageStart, static_cast<std::uint8_t>(i)));
    }
    fillRegions(target, 0, 4);
    ASSERT_TRUE(exportPatch(source.path(), home.path()).ok);
    const Bytes good = fileBytes(patchFile());
    const Bytes wanted = covered(source, 0), before = covered(target, 0);

    std::vector<Bytes> damaged;
    std::mt19937 rng(5);
    for (int i = 0; i < 240; ++i) {
        const std::size_t at = rng() % good.size();
        Bytes b = good;
        b[at] ^= static_cast<std::uint8_t>(1 << (rng() % 8));
        damaged.push_back(b);
    }
    for (std::size_t at = good.size() - kTrailerBytes - 4; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes b = good;
            b[at] ^= static_cast<std::uint8_t>(1 << bit);
            damaged.push_back(b);
        }
    }
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, good.size() / 2,
                            good.size() - kTrailerBytes, good.size() - 1}) {
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    damaged.push_back(Bytes(1000, 0xFF));

    int refused = 0;
    for (const Bytes& patch : damaged) {
        writeBytes(patchFile(), patch);
        const PatchResult r = importPatch(target.path(), home.path());
        if (r.ok) {
            ASSERT_EQ(covered(target, 0), wanted) << "accepted a patch with wrong data";
            fillRegions(target, 0, 4);
            continue;
        }
        ++refused;
        // Damaged, or with its trailer damaged away and so no longer verifiable: refused alike.
        ASSERT_TRUE(r.messages == std::vector<std::string>{patchFile() + message::kCorruptPatch} ||
                    r.messages == std::vector<std::string>{patchFile() + message::kUnchecked})
            << r.messages.front();
        ASSERT_EQ(covered(target, 0), before);
    }
    EXPECT_GT(refused, 200);

    // The trailer ends the patch: anything after it (a byte, bytes, the same patch again, as
    // two patches joined leave it) is refused, nothing written; the patch alone is taken.
    for (const Bytes& more : {Bytes{0}, Bytes(5000, 0xAB), good}) {
        Bytes appended = good;
        appended.insert(appended.end(), more.begin(), more.end());
        writeBytes(patchFile(), appended);
        const PatchResult r = importPatch(target.path(), home.path());
        EXPECT_FALSE(r.ok) << more.size();
        EXPECT_EQ(r.messages, std::vector<std::string>{patchFile() + message::kCorruptPatch});
        EXPECT_EQ(covered(target, 0), before);
    }
    writeBytes(patchFile(), good);
    const PatchResult r = importPatch(target.path(), home.path());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.checksummed);
    EXPECT_EQ(covered(target, 0), wanted);
}

TEST_F(PatchFixture, HostilePatchFilesAreRefusedWithTheirOwnMessage) {
    TestImage image;
    fillRegions(image, 0, 6);
    const Bytes before = covered(image, 0);
    // A stream that expands without end: each code the previous string plus one byte.
    std::vector<std::uint16_t> codes;
    while (codes.size() < 400'000) {
        codes.push_back(0);
        for (std::uint16_t c = lzw::kFirstCode; c < lzw::kMaxCodes; ++c) codes.push_back(c);
        codes.push_back(lzw::kClearCode);
    }
    writeBytes(home.file("bomb.dat"), lzw::packCodes(codes));
    // 20 GB of nothing, without taking the space.
    makeSparseFile(home.file("huge.dat"), 20ull << 30);
    makeSpecialFile(home.file("fifo"));
    std::filesystem::create_directory(home.file("dir"));
    // A work file left by an older version must never stand in for a missing patch.
    ASSERT_TRUE(exportPatch(image.path(), home.path(), {.patchPath = home.file("Backup.dat")}).ok);

    // Each message names the patch, in the words every command uses for a file.
    const struct {
        std::string patch;
        const char* message;
    } cases[] = {
        {home.file("bomb.dat"), ": patch file damaged or incomplete: nothing was written"},
        {home.file("huge.dat"), ": patch file damaged or incomplete: nothing was written"},
        // A pipe where the system has them, else a directory.
        {home.file("fifo"), std::filesystem::is_directory(home.file("fifo"))
                                ? ": is a directory"
                                : ": not a regular file"},
        {home.file("dir"), ": is a directory"},
        {nullDevice(), ": not a regular file"},
        {home.file("none.dat"), ": no such file"},
        {home.file("none/x.dat"), ": no such file"},
    };
    for (const auto& c : cases) {
        const PatchResult r = importPatch(image.path(), home.path(), {.patchPath = c.patch});
        EXPECT_FALSE(r.ok) << c.patch;
        EXPECT_EQ(r.messages, std::vector<std::string>{c.patch + c.message}) << c.patch;
    }
    // Without a patch, nothing at all: the old work file is not used.
    EXPECT_EQ(importPatch(image.path(), home.path()).messages,
              std::vector<std::string>{patchFile() + ": no such file"});
    EXPECT_EQ(covered(image, 0), before);
}

TEST_F(PatchFixture, WrongImagesAndSwappedArgumentsChangeNoFile) {
    TestImage good;
    fillRegions(good, 0, 7);
    ASSERT_TRUE(exportPatch(good.path(), home.path()).ok);
    const Bytes patch = fileBytes(patchFile());
    const std::string empty = home.file("empty.iso"), small = home.file("small.iso"),
                      large = home.file("large.iso");
    writeAll(empty, "");
    makeSparseFile(small, 1 << 20);
    makeSparseFile(large, TestImage::kLarge + 2048);
    for (const std::string& image : {empty, small, large}) {
        const std::uintmax_t size = std::filesystem::file_size(image);
        for (bool import : {true, false}) {
            const PatchResult r =
                import ? importPatch(image, home.path()) : exportPatch(image, home.path());
            EXPECT_FALSE(r.ok) << image;
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0], message::kWrongSize + std::to_string(size) +
                                         " bytes is not an accepted image size (1079601152 or "
                                         "4321804288)");
            EXPECT_EQ(std::filesystem::file_size(image), size);
        }
    }
    const Bytes goodBefore = covered(good, 0);
    // The patch given as the image and the image as the patch: the patch is no image.
    EXPECT_FALSE(exportPatch(patchFile(), home.path(), {.patchPath = good.path()}).ok);
    // One file as both.
    const std::string same =
        good.path() + ": the patch and the image are the same file: nothing was written";
    EXPECT_EQ(exportPatch(good.path(), home.path(), {.patchPath = good.path()}).messages,
              std::vector<std::string>{same});
    EXPECT_EQ(importPatch(good.path(), home.path(), {.patchPath = good.path()}).messages,
              std::vector<std::string>{same});
    // A patch path that names no file.
    EXPECT_EQ(exportPatch(good.path(), home.path(), {.patchPath = nullDevice()}).messages,
              std::vector<std::string>{nullDevice() + ": not a regular file"});
    EXPECT_EQ(std::filesystem::file_size(good.path()), TestImage::kSmall);
    EXPECT_EQ(covered(good, 0), goodBefore);
    EXPECT_EQ(fileBytes(patchFile()), patch);
}

TEST_F(PatchFixture, AFailedExportKeepsTheOldPatchWhole) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << "no file size limit on this system";
    TestImage image;
    fillRegions(image, 0, 8);
    ASSERT_TRUE(exportPatch(image.path(), home.path()).ok);
    const Bytes old = fileBytes(patchFile());
    fillRegions(image, 0, 9);
    PatchResult r;
    {
        FileSizeLimit full(old.size() / 2);
        r = exportPatch(image.path(), home.path());
    }
    // The disk full under the export: the patch is named, with the reason.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].starts_with(patchFile() + ": cannot be written (")) << r.messages[0];
    EXPECT_NE(r.messages[0].find("too large"), std::string::npos) << r.messages[0];
    EXPECT_EQ(fileBytes(patchFile()), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1);
}

TEST_F(PatchFixture, AnImportThatFailsPartWayPutsTheImageBack) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << "no file size limit on this system";
    TestImage source, target;
    fillRegions(source, 0, 11);
    fillRegions(target, 0, 12);
    ASSERT_TRUE(exportPatch(source.path(), home.path()).ok);
    const Bytes before = covered(target, 0), around = surroundings(target, 0);
    PatchResult r;
    {
        // The fixed block and the regions below 100 MB are written, then the writes fail.
        FileSizeLimit full(100'000'000);
        r = importPatch(target.path(), home.path());
    }
    EXPECT_EQ(r.messages, std::vector<std::string>{target.path() + message::kWriteIso});
    EXPECT_EQ(covered(target, 0), before);
    EXPECT_EQ(surroundings(target, 0), around);
    {
        // Not even the undo journal can be written: the image is not touched at all.
        FileSizeLimit full(1'000'000);
        r = importPatch(target.path(), home.path());
    }
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].starts_with(message::kJournal)) << r.messages[0];
    EXPECT_EQ(covered(target, 0), before);
    {
        // The fixed block half written, and putting it back fails the same way past the limit:
        // where nothing could be written the bytes are as they were, which is what is reported.
        FileSizeLimit full(kFixedBlockOffset + 1000);
        r = importPatch(target.path(), home.path());
    }
    EXPECT_EQ(r.messages, std::vector<std::string>{target.path() + message::kWriteIso});
    EXPECT_EQ(covered(target, 0), before);
    EXPECT_EQ(surroundings(target, 0), around);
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
    EXPECT_EQ(covered(image, 0), before);

    const PatchResult out = exportPatch(image.path(), home.path(), {.addressList = list});
    EXPECT_EQ(out.messages, std::vector<std::string>{""});
}

TEST_F(PatchFixture, RegionsThatLeaveAGapOrOverlapInThePatchAreRefused) {
    // Export and import stream the regions in their order as the expanded patch: a list whose
    // regions do not follow each other there has no such order, and is not used.
    TestImage image;
    fillRegions(image, 0, 8);
    ASSERT_TRUE(exportPatch(image.path(), home.path()).ok);
    const Bytes patchBefore = fileBytes(patchFile());
    const Bytes before = covered(image, 0);
    for (const std::int64_t shift : {1, -1}) {
        std::string list;
        for (std::size_t i = 0; i < entries().size(); ++i) {
            const AddressEntry& e = entries()[i];
            const std::uint64_t moved = i == 10 ? static_cast<std::uint64_t>(shift) : 0;
            for (std::uint64_t n :
                 {e.imageStart, e.imageEnd, e.patchStart + moved, e.patchEnd + moved})
                list += std::to_string(n) + "\r\n";
        }
        const PatchResult in = importPatch(image.path(), home.path(), {.addressList = list});
        EXPECT_EQ(in.messages, std::vector<std::string>{""}) << shift;
        EXPECT_EQ(covered(image, 0), before);
        const PatchResult out = exportPatch(image.path(), home.path(), {.addressList = list});
        EXPECT_EQ(out.messages, std::vector<std::string>{""}) << shift;
        EXPECT_EQ(fileBytes(patchFile()), patchBefore);
    }
}

TEST_F(PatchFixture, MissingOrLockedImage) {
    TestImage image;
    fillRegions(image, 0, 10);
    EXPECT_EQ(exportPatch(image.dir().file("none.iso"), home.path()).messages,
              std::vector<std::string>{"Open iso error"});
    ASSERT_TRUE(exportPatch(image.path(), home.path()).ok);
    const Bytes before = covered(image, 0);
    for (auto kind : {ForeignLock::Editor, ForeignLock::OtherProgram}) {
        ForeignLock lock(image.path(), kind);
        EXPECT_EQ(importPatch(image.path(), home.path()).messages,
                  std::vector<std::string>{"Open iso error"});
    }
    EXPECT_EQ(covered(image, 0), before);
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
