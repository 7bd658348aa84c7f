#include <gtest/gtest.h>

#include <random>

#include "core/character/CharacterRecord.h"
#include "core/character/CharacterTable.h"

using namespace orvane::core;

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> randomBytes(std::mt19937& rng) {
    std::array<std::uint8_t, N> r;
    for (auto& b : r) b = static_cast<std::uint8_t>(rng());
    return r;
}

// Bits named by (byte, mask).
struct Bits {
    int byte;
    std::uint8_t mask;
};

}  // namespace

TEST(CharacterRecord, DecodeThenEncodeClearsExactlyTheListedBits) {
    // Every bit that a write without changes may alter, and what it becomes.
    const Bits cleared[] = {
        {8, 0xC0},  {9, 0x1F},  {13, 0x03}, {18, 0xF0}, {19, 0x0F}, {27, 0xC0}, {31, 0xC0},
        {35, 0xC0}, {39, 0xC0}, {42, 0xF0}, {47, 0xC0}, {51, 0xC0}, {55, 0xC0},  // bits 30–31 of
                                                                                 // the three skill
                                                                                 // words
    };
    std::mt19937 rng(3101);
    for (int round = 0; round < 20000; ++round) {
        const auto original = randomBytes<unitrecord::kBytes>(rng);
        auto encoded = original;
        encodeCharacter(decodeCharacter(original), encoded);

        auto expected = original;
        for (const Bits& b : cleared) expected[static_cast<std::size_t>(b.byte)] &= ~b.mask;
        // Bits 5–7 of byte 12 become copies of agility's sign (its bit 4).
        expected[12] =
            static_cast<std::uint8_t>((original[12] & 0x1F) | ((original[12] & 0x10) ? 0xE0 : 0));
        ASSERT_EQ(encoded, expected) << "round " << round;
    }
}

// Decodes `original` and encodes the values back into a copy of it.
template <std::size_t N, class Decode, class Encode>
std::array<std::uint8_t, N> roundTrip(const std::array<std::uint8_t, N>& original, Decode decode,
                                      Encode encode) {
    auto out = original;
    encode(decode(original), out);
    return out;
}

TEST(CharacterRecord, EntriesAndGrowthChangeOnlyTheirClearedBits) {
    std::mt19937 rng(3102);
    for (int round = 0; round < 20000; ++round) {
        // Slot: the uses word is written whole as uses × 16 (its bits 0–3 and 12–15 become 0),
        // a lock byte other than 0 and 4 becomes 0.
        const auto slot = randomBytes<unitrecord::kSlotBytes>(rng);
        auto slotWant = slot;
        slotWant[2] &= 0xF0;
        slotWant[3] &= 0x0F;
        slotWant[4] = slot[4] == 4 ? 4 : 0;
        ASSERT_EQ(roundTrip(slot, decodeSlot, encodeSlot), slotWant) << "round " << round;

        // Inventory entry: only the uses word's bits 0–3 and 12–15; bytes 4–7 as read.
        const auto entry = randomBytes<inventory::kEntryBytes>(rng);
        auto entryWant = entry;
        entryWant[2] &= 0xF0;
        entryWant[3] &= 0x0F;
        ASSERT_EQ(roundTrip(entry, decodeInventoryEntry, encodeInventoryEntry), entryWant)
            << "round " << round;

        // Growth record: byte 4 bit 1 only.
        const auto growth = randomBytes<growthfield::kBytes>(rng);
        auto growthWant = growth;
        growthWant[4] &= 0xFD;
        ASSERT_EQ(roundTrip(growth, decodeGrowth, encodeGrowth), growthWant) << "round " << round;
    }
}

TEST(CharacterRecord, FieldsDecodeAsPacked) {
    std::array<std::uint8_t, unitrecord::kBytes> r{};
    // Personal strength −3 (raw 29) beside personal HP 40: bytes 10–11.
    r[10] = static_cast<std::uint8_t>((40 & 0x0F) << 4 | (99 >> 3));  // experience 99 low nibble
    r[9] = static_cast<std::uint8_t>((99 & 7) << 5);
    r[11] = static_cast<std::uint8_t>(29 << 3 | 40 >> 4);
    r[12] = 0x10;                                      // agility −16
    r[13] = static_cast<std::uint8_t>(0x80 | 7 << 2);  // defence 7, magic bit 0 = 1
    r[14] = static_cast<std::uint8_t>(3 << 4 | 0x0F);  // shield slot 3, magic bits 1–4 = 15
    r[15] = 0x33;  // weapon 3 and arrow 3: the nibbles are independent
    r[16] = 0xF2;  // horse HP low 8 bits
    r[17] = static_cast<std::uint8_t>(3 | (1010 & 0x3F) << 2);
    r[18] = static_cast<std::uint8_t>(1010 >> 6);
    r[19] = 0x30;
    r[24] = 0x58;                                                      // dagger 600 = 0x258
    r[25] = 0x02 | (600 & 0x3F) << 2;                                  // sword 600
    r[26] = static_cast<std::uint8_t>(600 >> 6 | (1023 & 0x0F) << 4);  // spear 1023
    r[27] = 1023 >> 4;
    r[64] = 0x04;
    r[65] = 0x02;  // horse item 516: no horse
    const CharacterValues v = decodeCharacter(r);
    EXPECT_EQ(v.experience, 99);
    EXPECT_EQ(v.personalHitPoints, 40);
    EXPECT_EQ(v.strength, -3);
    EXPECT_EQ(v.agility, -16);
    EXPECT_EQ(v.defence, 7);
    EXPECT_EQ(v.magic, -1);  // raw 31
    EXPECT_EQ(v.equipped, (EquippedSlots{3, 3, 3, 3}));
    EXPECT_EQ(v.horseHitPoints, 0x3F2);
    EXPECT_EQ(v.horseMaxHitPoints, 1010);
    EXPECT_EQ(v.proficiencies[0], 600);
    EXPECT_EQ(v.proficiencies[1], 600);
    EXPECT_EQ(v.proficiencies[2], 1023);
    EXPECT_EQ(horseEntryOf(v.horseItem), 0);

    // Written back unchanged, bytes 10–11 stay as they were.
    auto out = r;
    encodeCharacter(v, out);
    EXPECT_EQ(out[10], r[10]);
    EXPECT_EQ(out[11], r[11]);
    EXPECT_EQ(out[12], 0xF0);  // agility written as a whole signed byte
}

TEST(CharacterRecord, HorseAndLockEdgeValues) {
    const struct {
        int item, entry;
    } horses[] = {{0, 0}, {516, 0}, {517, 1}, {528, 12}, {529, 0}, {0xFFFF, 0}};
    for (const auto& h : horses) EXPECT_EQ(horseEntryOf(h.item), h.entry) << h.item;
    EXPECT_EQ(horseItemOf(0), 0);
    EXPECT_EQ(horseItemOf(1), 517);
    EXPECT_EQ(horseItemOf(12), 528);

    const struct {
        std::uint8_t stored;
        bool locked;
        std::uint8_t written;
    } locks[] = {{0, false, 0}, {4, true, 4}, {5, false, 0}, {8, false, 0}, {0xFF, false, 0}};
    for (const auto& l : locks) {
        std::array<std::uint8_t, unitrecord::kSlotBytes> e{1, 0, 0x30, 0, l.stored};
        const SlotEntry s = decodeSlot(e);
        EXPECT_EQ(s.locked, l.locked) << int(l.stored);
        EXPECT_EQ(s.uses, 3);
        encodeSlot(s, e);
        EXPECT_EQ(e[4], l.written) << int(l.stored);
    }
}

TEST(CharacterRecord, GrowthFieldsAndLearnedSkills) {
    std::array<std::uint8_t, growthfield::kBytes> r{};
    GrowthValues g;
    g.rates = {100, 85, 64, 127, 50};  // HP, strength, agility, defence, magic
    g.sex = 1;
    g.proficiencies = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 15};
    g.learnedLevels = {1, 5, 10, 20, 30, 0};
    g.learnedSkills = {1, 90, 0, 45, 91, 0};  // 91: stored byte 90, no list entry
    encodeGrowth(g, r);
    EXPECT_EQ(r[0], (100 | (85 & 1) << 7));
    EXPECT_EQ(r[1], (85 >> 1 | (127 & 3) << 6));
    EXPECT_EQ(r[2], 127 >> 2);
    EXPECT_EQ(r[4], (1 | (64 & 0x3F) << 2));
    EXPECT_EQ(r[5], (64 >> 6 | 50 << 1));
    EXPECT_EQ(r[8], 0x21);
    EXPECT_EQ(r[13], 0xF0);
    EXPECT_EQ(r[20], 1);
    EXPECT_EQ(r[26], 0);
    EXPECT_EQ(r[27], 89);
    EXPECT_EQ(r[28], 0xFF);
    EXPECT_EQ(r[30], 90);
    const GrowthValues back = decodeGrowth(r);
    EXPECT_EQ(back.rates, g.rates);
    EXPECT_EQ(back.learnedSkills, g.learnedSkills);
    EXPECT_EQ(back.proficiencies, g.proficiencies);

    // Neither sex button on: byte 4's two low bits stay as read.
    r[4] = 0x03;
    g.sex = -1;
    encodeGrowth(g, r);
    EXPECT_EQ(r[4] & 0x03, 0x03);
}

TEST(CharacterTable, RowsAgreeWithTheImageLayout) {
    EXPECT_EQ(chartable::kTableBytes, 10'988u);
    EXPECT_EQ(chartable::kBackupOffset, 0x89999ECu);
    EXPECT_EQ(chartable::kGrowthBackupOffset, 0x8F1B7F4u);
    EXPECT_EQ(chartable::kGrowthTableBytes, 50'112u);
    const auto& r = chartable::kRows;
    EXPECT_EQ(r[0].growthIndex, 82);
    EXPECT_EQ(r[34].blockOffset() + static_cast<std::uint64_t>(r[34].blockLength),
              chartable::kTableEnd);
    EXPECT_TRUE(r[10].levelRule);
    EXPECT_TRUE(r[33].levelRule);
    EXPECT_EQ(r[7].spreads, (StatArray{3, 0, 2, 0, 3}));
    EXPECT_EQ(r[11].spreads, (StatArray{1, 1, 1, 2, 1}));
    const int kinds[] = {1, 0, 0, 2, 0, 0, 3};
    for (int a = 0; a < 7; ++a) EXPECT_EQ(r[static_cast<std::size_t>(a)].inventoryKind, kinds[a]);
}
