#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/records/BitField.h"

using orvane::core::BitField;

TEST(BitField, EveryOffsetAndWidthRoundTripsAndLeavesOtherBitsAlone) {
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
    hp.write(record, 0x7F);
    EXPECT_EQ(record, (std::array<std::uint8_t, 4>{0, 0, 0xE0, 0x0F}));
    const BitField signedFive{3, 5, true};
    signedFive.write(record, -16);
    EXPECT_EQ(record[0], 0x80);
    EXPECT_EQ(signedFive.read(record), -16);
    signedFive.write(record, -1);
    EXPECT_EQ(record[0], 0xF8);
    EXPECT_EQ(signedFive.read(record), -1);
    EXPECT_EQ(BitField({6, 6, true}).min(), -32);
    EXPECT_EQ(BitField({6, 6, true}).max(), 31);
}
