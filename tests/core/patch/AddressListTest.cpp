/*
 * Checks the address list resource, first as raw text and then as parsed entries that pair a range
 * of the image with a range of the patch. The parsed tests share one copy through shipped(). They
 * fix the first and last entries, the order and the sizes, and then compare the image ranges with
 * the unit blocks: working copies must be listed, reference copies must not be touched. The last
 * test feeds the parser altered text. Ranges are half-open throughout, with the end being the
 * first byte after the range.
 */
#include <gtest/gtest.h>

#include "core/enemy/ChapterTable.h"
#include "core/patch/AddressList.h"

using namespace orvane::core;
using namespace orvane::core::patch;

namespace {
// Parsed at the first call and kept for later ones. The dereference needs a successful parse, so a
// resource that does not parse breaks every test that calls this.
const std::vector<AddressEntry>& shipped() {
    static const auto entries = parseAddressList(addressListResource());
    return *entries;
}
bool overlaps(std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1) {
    // Ranges that only touch do not overlap: 172880 to 176444 and 176444 to 180008 give false.
    return a0 < b1 && b0 < a1;
}
}  // namespace

TEST(AddressList, ResourceHasItsExactForm) {
    const std::string_view text = addressListResource();
    EXPECT_EQ(text.size(), 20'107u);
    EXPECT_NE(text.back(), '\n');
    // Counting starts at 1 because the last line has no line end. The total of 2128 is 532 entries
    // of four lines.
    std::size_t lines = 1, crlf = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
            EXPECT_EQ(text[i - 1], '\r') << i;
            ++crlf;
        } else if (text[i] != '\r') {
            ASSERT_TRUE(text[i] >= '0' && text[i] <= '9') << i;
        }
    }
    EXPECT_EQ(lines, 2128u);
    // Line lengths: image lines 8 or 9 digits, patch lines 6 or 7.
    std::size_t at = 0;
    for (std::size_t line = 0; line < 2128; ++line) {
        // The last line has no '\r', so find gives npos and min brings it back to the end of the
        // text.
        const std::size_t end = std::min(text.find('\r', at), text.size());
        const std::size_t len = end - at;
        // Each group of four lines is image start, image end, patch start, patch end, so the first
        // two are the image lines.
        if (line % 4 < 2)
            EXPECT_TRUE(len == 8 || len == 9) << line;
        else
            EXPECT_TRUE(len == 6 || len == 7) << line;
        at = end + 2;
    }
}

TEST(AddressList, GivenEntriesAndOrder) {
    const auto& e = shipped();
    ASSERT_EQ(e.size(), 532u);
    const AddressEntry given[] = {{19005528, 19009092, 172880, 176444},
                                  {19101744, 19105308, 176444, 180008},
                                  {19106000, 19108820, 180008, 182828},
                                  {149301296, 149312648, 2534164, 2545516},
                                  {149313584, 149317044, 2545516, 2548976}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i].imageStart, given[i].imageStart);
        EXPECT_EQ(e[i].imageEnd, given[i].imageEnd);
        EXPECT_EQ(e[i].patchStart, given[i].patchStart);
        EXPECT_EQ(e[i].patchEnd, given[i].patchEnd);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(e[530 + i].imageStart, given[3 + i].imageStart);
        EXPECT_EQ(e[530 + i].patchEnd, given[3 + i].patchEnd);
    }
    // Runs along as the end of the previous entry, so a gap or an overlap in the patch fails at
    // the entry where it begins.
    std::uint64_t patch = 172'880;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const auto size = e[i].imageEnd - e[i].imageStart;
        EXPECT_GE(size, 220u) << i;
        EXPECT_LE(size, 33'444u) << i;
        EXPECT_EQ(e[i].patchEnd - e[i].patchStart, size) << i;
        EXPECT_EQ(e[i].patchStart, patch) << i;  // contiguous in the patch
        patch = e[i].patchEnd;
        if (i > 0) {
            // Equal is allowed: one image range may begin where the last one ended.
            EXPECT_LE(e[i - 1].imageEnd, e[i].imageStart) << i;  // ascending, disjoint
        }
    }
    EXPECT_EQ(patch, 2'548'976u);
    EXPECT_EQ(e.front().imageStart, 19'005'528u);
    EXPECT_EQ(e.back().imageEnd, 149'317'044u);
}

TEST(AddressList, CarriesEveryUnitBlockAndNoReferenceCopy) {
    const auto& e = shipped();
    for (const UnitBlock& b : kUnitBlocks) {
        // Both ends must match; an entry that merely contains the block does not count.
        const bool found = std::any_of(e.begin(), e.end(), [&](const AddressEntry& a) {
            return a.imageStart == b.working && a.imageEnd == b.working + b.length;
        });
        EXPECT_TRUE(found) << "chapter " << b.chapter << " block " << b.block;
        for (const AddressEntry& a : e) {
            ASSERT_FALSE(overlaps(a.imageStart, a.imageEnd, b.reference, b.reference + b.length))
                << "reference of chapter " << b.chapter << " block " << b.block;
        }
    }
    // The backup character table, 0x4C8E40 before the live one.
    const std::uint64_t backupCharacters = 149'301'296 - 0x4C8E40;
    // The length 11,352 is that of entry 530, the live table: 149312648 - 149301296. The 16 bytes
    // before the backup must stay clear as well.
    for (const AddressEntry& a : e)
        EXPECT_FALSE(
            overlaps(a.imageStart, a.imageEnd, backupCharacters - 16, backupCharacters + 11'352));
}

TEST(AddressList, ParsingStopsAtAWrongLineAndReadsOnly532Entries) {
    std::string text(addressListResource());
    // Four well-formed lines that would make entry 533; the parser must leave them unread and not
    // reject the text.
    std::string longer = text + "\r\n19005528\r\n19009092\r\n172880\r\n176444";
    const auto e = parseAddressList(longer);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->size(), 532u);

    std::string bad = text;
    bad.replace(bad.find("19101744"), 8, "1910174");  // seven digits in an image line
    EXPECT_FALSE(parseAddressList(bad));
    // Half the text holds too few entries, and a short list is refused as a whole, not returned in
    // part.
    EXPECT_FALSE(parseAddressList(text.substr(0, text.size() / 2)));
}
