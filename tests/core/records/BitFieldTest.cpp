/*
 * Checks BitField reads and writes over small byte arrays, with bit 0 as the lowest bit of byte 0.
 * Writes are tested by reading values back and comparing the bits outside the field with a copy
 * taken beforehand. Reads are then tested on their own against a value gathered bit by bit, so an
 * error shared by read and write cannot hide.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/records/BitField.h"

using orvane::core::BitField;

TEST(BitField, EveryOffsetAndWidthRoundTripsAndLeavesOtherBitsAlone) {
    // The fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int width = 1; width <= 16; ++width) {
        for (int start = 0; start + width <= 64; ++start) {
            for (bool isSigned : {false, true}) {
                const BitField f{start, width, isSigned};
                std::array<std::uint8_t, 8> record;
                for (auto& b : record) b = static_cast<std::uint8_t>(rng());
                const auto before = record;
                for (std::int64_t value : {f.min(), f.max(), std::int64_t{0}, f.max() / 2}) {
                    f.write(record, value);
                    ASSERT_EQ(f.read(record), value)
                        << start << "/" << width << (isSigned ? "s" : "u");
                }
                // The field's own bits are skipped because the last write left f.max() / 2 there;
                // the rest must still match the copy after all four writes.
                for (int bit = 0; bit < 64; ++bit) {
                    if (bit >= start && bit < start + width) continue;
                    const auto byte = static_cast<std::size_t>(bit / 8);
                    ASSERT_EQ((record[byte] >> (bit % 8)) & 1, (before[byte] >> (bit % 8)) & 1)
                        << "bit " << bit << " changed by field " << start << "/" << width;
                }
            }
        }
    }
}

TEST(BitField, LittleEndianAcrossBytesAndTwosComplement) {
    std::array<std::uint8_t, 4> record{};
    const BitField hp{21, 7};  // word 0 bits 21–27: crosses bytes 2 and 3
    // The low three bits fill bits 5–7 of byte 2 (0xE0), and the other four land in bits 0–3 of
    // byte 3 (0x0F).
    hp.write(record, 0x7F);
    EXPECT_EQ(record, (std::array<std::uint8_t, 4>{0, 0, 0xE0, 0x0F}));
    const BitField signedFive{3, 5, true};
    // In five bits -16 is 10000, which shifted up by 3 gives 0x80.
    signedFive.write(record, -16);
    EXPECT_EQ(record[0], 0x80);
    EXPECT_EQ(signedFive.read(record), -16);
    signedFive.write(record, -1);
    EXPECT_EQ(record[0], 0xF8);
    EXPECT_EQ(signedFive.read(record), -1);
    EXPECT_EQ(BitField({6, 6, true}).min(), -32);
    EXPECT_EQ(BitField({6, 6, true}).max(), 31);
}

// A field read a byte at a time holds exactly its bits, counted one by one here, for every width
// up to 64 at every place in a record, signed or not.
TEST(BitField, ReadsExactlyItsBitsAtEveryWidthAndPlace) {
    std::mt19937 rng(64);
    std::array<std::uint8_t, 17> record;
    for (int round = 0; round < 4; ++round) {
        for (auto& b : record) b = static_cast<std::uint8_t>(rng());
        for (int width = 1; width <= 64; ++width) {
            for (int start = 0; start + width <= 8 * static_cast<int>(record.size()); ++start) {
                std::uint64_t bits = 0;
                for (int i = 0; i < width; ++i) {
                    const int bit = start + i;
                    bits |=
                        std::uint64_t{static_cast<std::uint8_t>(
                                          record[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) &
                                      1u}
                        << i;
                }
                // At width 64 a set top bit makes this negative, so even the unsigned read is
                // compared as a 64-bit pattern.
                const auto unsignedValue = static_cast<std::int64_t>(bits);
                ASSERT_EQ((BitField{start, width}.read(record)), unsignedValue)
                    << start << "/" << width;
                std::uint64_t extended = bits;
                // Copies the sign bit upwards: width 5 with bits 10000 becomes -16. Width 64 is
                // left out because shifting by 64 is undefined and no higher bits remain to fill.
                if (width < 64 && (bits >> (width - 1)) & 1) extended |= ~std::uint64_t{0} << width;
                ASSERT_EQ((BitField{start, width, true}.read(record)),
                          static_cast<std::int64_t>(extended))
                    << start << "/" << width << "s";
            }
        }
    }
}
