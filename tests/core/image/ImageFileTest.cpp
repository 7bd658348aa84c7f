/*
 * Checks how an image is opened, read and written, and how its size selects the base offset added
 * to positions in it. The tests place bytes in a temporary TestImage and read them back through
 * ImageFile, while writes go through journal::Edit, where add collects the bytes and commit sends
 * them out. ImageContext keeps the path and the base between calls, so checkSize has to follow
 * setImagePath before the base fits the new image. An open ImageFile shuts out further openings,
 * which is why handles and locks here live in narrow scopes.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/image/ImageContext.h"
#include "core/image/ImageFile.h"
#include "core/image/ImageSize.h"
#include "core/journal/Edit.h"
#include "support/TestImage.h"

using namespace orvane::core;
using orvane::test::ForeignLock;
using orvane::test::TempDir;
using orvane::test::TestImage;

TEST(ImageFile, ReadsAndWritesAtSixtyFourBitPositions) {
    TestImage image(TestImage::kLarge);
    const std::uint64_t position = 0xC0D395CCull;  // above 4 GB − 1 would need the high half
    image.put(position, {0x11, 0x22, 0x33});
    {
        auto file = ImageFile::open(image.path(), OpenMode::ReadWrite);
        ASSERT_TRUE(file);
        std::array<std::uint8_t, 3> got{};
        EXPECT_TRUE(file->read(position, got));
        EXPECT_EQ(got, (std::array<std::uint8_t, 3>{0x11, 0x22, 0x33}));
        const std::array<std::uint8_t, 2> bytes{0xAB, 0xCD};
        TempDir home;
        journal::Edit edit(*file, home.path(), "test");
        // This position does not fit in 32 bits: cut to its low half it would be 0x01997FFE, and
        // the bytes would land far from the end of the file.
        ASSERT_TRUE(edit.add(0x101997FFEull, bytes));  // the last two bytes of the file
        EXPECT_TRUE(edit.commit().ok);
    }
    EXPECT_EQ(image.get(0x101997FFEull, 2), (std::vector<std::uint8_t>{0xAB, 0xCD}));
}

TEST(ImageFile, ShortReadFillsTheRestWithZeros) {
    TestImage image;
    image.put(TestImage::kSmall - 2, {0x7E, 0x7F});
    auto file = ImageFile::open(image.path(), OpenMode::Read);
    ASSERT_TRUE(file);
    std::array<std::uint8_t, 5> got;
    // The 0xEE fill proves that read itself writes the zeros: two of the five bytes lie before the
    // end of the file and three past it.
    got.fill(0xEE);
    EXPECT_FALSE(file->read(TestImage::kSmall - 2, got));
    EXPECT_EQ(got, (std::array<std::uint8_t, 5>{0x7E, 0x7F, 0, 0, 0}));
}

TEST(ImageFile, FailedWriteIsReported) {
    TestImage image;
    auto file = ImageFile::open(image.path(), OpenMode::Read);  // a handle that cannot write
    ASSERT_TRUE(file);
    const std::array<std::uint8_t, 1> byte{1};
    TempDir home;
    journal::Edit edit(*file, home.path(), "test");
    // Adding succeeds even though the handle is read-only, so the failure shows only at commit.
    ASSERT_TRUE(edit.add(0, byte));
    const journal::CommitResult result = edit.commit();
    EXPECT_FALSE(result.ok);
    // Tells a refused image write apart from a journal that could not be written.
    EXPECT_FALSE(result.journalFailed);
    EXPECT_TRUE(result.restored);  // nothing went out, so nothing had to be put back
    EXPECT_FALSE(result.error.empty());
}

TEST(ImageFile, OpenFailsForMissingFileEmptyPathAndForeignLock) {
    TestImage image;
    OpenError error = OpenError::None;
    EXPECT_FALSE(ImageFile::open("", OpenMode::Read, &error));
    EXPECT_EQ(error, OpenError::Missing);
    EXPECT_FALSE(ImageFile::open(image.dir().file("none.iso"), OpenMode::Read, &error));
    EXPECT_EQ(error, OpenError::Missing);
    // Programs of either kind of lock keep the image from us.
    for (auto kind : {ForeignLock::Editor, ForeignLock::OtherProgram}) {
        // The lock lives for one round of the loop, so each kind is tested alone and none is left
        // for the last opening below.
        ForeignLock lock(image.path(), kind);
        for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
            EXPECT_FALSE(ImageFile::open(image.path(), mode, &error)) << kind;
            EXPECT_EQ(error, OpenError::Locked);
        }
    }
    EXPECT_TRUE(ImageFile::open(image.path(), OpenMode::Read));  // released with the other process
}

TEST(ImageFile, OneOperationHoldsTheImageExclusively) {
    TestImage image;
    // Two readers exclude each other as well, even within one process, until the first handle is
    // reset.
    auto first = ImageFile::open(image.path(), OpenMode::Read);
    ASSERT_TRUE(first);
    EXPECT_FALSE(ImageFile::open(image.path(), OpenMode::Read));
    first.reset();
    EXPECT_TRUE(ImageFile::open(image.path(), OpenMode::Read));
}

struct SizeCase {
    std::uint64_t size;
    SizeVerdict verdict;
    std::uint64_t baseAfter;  // starting from a base of 0xC0000000
};

// GoogleTest finds this by argument-dependent lookup and would otherwise print the raw bytes of
// the struct.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " bytes"; }

class SizeCheck : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeCheck, SetsTheBaseOnlyForAcceptedSizes) {
    const SizeCase& c = GetParam();
    // Starting from the large image gives a base other than 0, so a base that was kept
    // (0xC0000000) can be told from one set for a small image (0).
    TestImage large(TestImage::kLarge);
    ImageContext context;
    context.setImagePath(large.path());
    ASSERT_EQ(context.checkSize(), SizeVerdict::Large);
    ASSERT_EQ(context.baseOffset(), 0xC0000000u);

    TestImage other(c.size);
    context.setImagePath(other.path());
    EXPECT_EQ(context.checkSize(), c.verdict);
    EXPECT_EQ(context.baseOffset(), c.baseAfter);
    EXPECT_EQ(context.imagePath(), other.path());  // a wrong size still becomes the image in use
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeCheck,
    testing::Values(SizeCase{TestImage::kSmall, SizeVerdict::Small, 0},
                    SizeCase{TestImage::kLarge, SizeVerdict::Large, 0xC0000000},
                    SizeCase{TestImage::kSmall + 1, SizeVerdict::WrongSize, 0xC0000000},
                    SizeCase{0, SizeVerdict::WrongSize, 0xC0000000}));

// The parameterised cases run as Sizes/SizeCheck, so this plain test can share the name without
// sharing the fixture.
TEST(SizeCheck, StaysSilentAndKeepsTheBaseForMissingOrLockedImages) {
    TestImage large(TestImage::kLarge);
    ImageContext context;
    context.setImagePath(large.path());
    context.checkSize();

    TestImage small;
    context.setImagePath(small.path());
    {
        // The small image would set the base to 0 if it could be opened, so the unchanged base
        // shows that an unopenable image leaves it alone.
        ForeignLock lock(small.path());
        EXPECT_EQ(context.checkSize(), SizeVerdict::Unopenable);
        EXPECT_EQ(context.baseOffset(), 0xC0000000u);
    }
    context.setImagePath(small.dir().file("missing.iso"));
    EXPECT_EQ(context.checkSize(), SizeVerdict::Unopenable);
    context.setImagePath("");
    EXPECT_EQ(context.checkSize(), SizeVerdict::Unopenable);
    EXPECT_EQ(context.baseOffset(), 0xC0000000u);
}

TEST(ImagePosition, AddsTheBaseOfTheLargeImage) {
    TestImage large(TestImage::kLarge);
    large.put(0xC0D395CC, {0xA5});
    large.put(0xD395CC, {0x5A});  // what a reader that forgot the base would see
    ImageContext context;
    context.setImagePath(large.path());
    context.checkSize();
    // 0xC0000000 + 0xD395CC = 0xC0D395CC, where 0xA5 was put; without the base the read below
    // would return 0x5A.
    EXPECT_EQ(imagePosition(context.baseOffset(), 0xD395CC), 0xC0D395CCu);

    auto file = ImageFile::open(large.path(), OpenMode::Read);
    std::array<std::uint8_t, 1> got{};
    file->read(imagePosition(context.baseOffset(), 0xD395CC), got);
    EXPECT_EQ(got[0], 0xA5);
    // index × stride is widened from a signed 32-bit product
    EXPECT_EQ(imagePosition(kLargeImageBase, 0x1000, 243, 100), 0xC0000000u + 0x1000 + 24300);
    // The product −16 must keep its sign when widened: 4096 − 16 = 4080. Widened as unsigned it
    // would add almost 4 GB instead.
    EXPECT_EQ(imagePosition(0, 0x1000, -1, 16), 0x1000u - 16);
}
