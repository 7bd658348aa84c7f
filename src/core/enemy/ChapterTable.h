/*
 * Maps a chapter and block number to the place of that unit block in the image. The table is one
 * flat array sorted by chapter; a second array, worked out at compile time, holds the index at
 * which each chapter starts, so a lookup needs no search. unitBlocksOf cuts a chapter's rows out
 * of the table, and unitBlockIndex builds on it to give a block's index in the whole table. Both
 * lean on the row order, which a static_assert checks, so a misplaced row stops the build.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orvane::core {

// Where the enemy units of each chapter lie: every chapter has one to thirteen unit blocks,
// each with an untouched reference copy of the same length elsewhere in the image. Offsets are
// from the image base.
struct UnitBlock {
    int chapter;              // entry of the chapter list, 0–40
    int block;                // 0–12 within the chapter
    // Both offsets are stored because neither follows from the other: the reference copy lies
    // above the working block in chapter 0, but below it in chapter 2, block 1.
    std::uint64_t working;    // the unit block the game reads
    std::uint64_t reference;  // its untouched copy, which the chapter restore copies back
    // One length serves both copies; the table's values run from 252 to 20456.
    std::uint32_t length;     // bytes
};

// The size is spelled out, so a row too many does not compile, while a row too few leaves a zeroed
// entry at the end. inOrder turns that down, as chapter 0 cannot follow chapter 40. It looks at
// chapter and block numbers only: offsets and lengths are taken as they are written here.
inline constexpr std::array<UnitBlock, 129> kUnitBlocks = {{
    {0, 0, 0x059B40AC, 0x05A87830, 8872},   {1, 0, 0x01740888, 0x017A4830, 4732},
    {1, 1, 0x017B4830, 0x017A6058, 1424},   {2, 0, 0x01956888, 0x019C2030, 4732},
    {2, 1, 0x01956030, 0x01920070, 1528},   {3, 0, 0x06F48888, 0x06FCD830, 7580},
    {3, 1, 0x06F47830, 0x06EF487C, 3664},   {4, 0, 0x045FD87C, 0x04648030, 4272},
    {5, 0, 0x025520AC, 0x02611830, 5652},   {5, 1, 0x02551030, 0x024DD088, 2492},
    {6, 0, 0x07E1E8AC, 0x07F07030, 11140},  {6, 1, 0x07E03030, 0x07D318A0, 11644},
    {6, 2, 0x07E06058, 0x07E1E030, 1380},   {6, 3, 0x07D07058, 0x07D31030, 356},
    {7, 0, 0x01FE307C, 0x02057830, 1780},   {7, 1, 0x01FD2830, 0x01F94870, 5460},
    {7, 2, 0x01FD4058, 0x01FE2830, 356},    {8, 0, 0x0266B070, 0x026A5030, 4156},
    {8, 1, 0x02641864, 0x0266A830, 1068},   {8, 2, 0x02641030, 0x02618064, 1068},
    {8, 3, 0x022E2830, 0x022B9864, 1068},   {8, 4, 0x022B9030, 0x02290064, 1068},
    {9, 0, 0x06463088, 0x064F4830, 6084},   {9, 1, 0x04400030, 0x0439A07C, 2968},
    {9, 2, 0x04399030, 0x042F2094, 2760},   {9, 3, 0x042F1030, 0x0424B088, 2508},
    {9, 4, 0x0424A030, 0x041B9088, 2760},   {9, 5, 0x041B8830, 0x0419D858, 1380},
    {9, 6, 0x0419D030, 0x04168864, 1380},   {9, 7, 0x04168030, 0x0414D858, 1304},
    {9, 8, 0x0414D030, 0x0413E858, 1380},   {9, 9, 0x0413E030, 0x04123058, 1380},
    {9, 10, 0x04122830, 0x04107858, 1380},  {9, 11, 0x0635A830, 0x062E707C, 1780},
    {9, 12, 0x062E6030, 0x06240088, 2492},  {10, 0, 0x015D5888, 0x01659830, 4628},
    {10, 1, 0x0169F094, 0x0173F030, 4140},  {10, 2, 0x0169E030, 0x0165B070, 2180},
    {11, 0, 0x021DA894, 0x02271830, 5192},  {11, 1, 0x0228F830, 0x02273058, 1068},
    {12, 0, 0x056D78F4, 0x0584D030, 15080}, {12, 1, 0x03FF8864, 0x0402B830, 2700},
    {12, 2, 0x03FBD064, 0x03FF8030, 1424},  {12, 3, 0x03C81064, 0x03CD6030, 1172},
    {12, 4, 0x03F89064, 0x03FBC030, 2240},  {12, 5, 0x0402C894, 0x040EA830, 5044},
    {12, 6, 0x056A3070, 0x056BC030, 1632},  {13, 0, 0x02864888, 0x028CA830, 4584},
    {13, 1, 0x0291E830, 0x028CC070, 2596},  {13, 2, 0x02BC1070, 0x02BEB030, 1840},
    {14, 0, 0x01D32088, 0x01D95830, 1988},  {14, 1, 0x01D96864, 0x01DBE830, 4140},
    {14, 2, 0x01CD3030, 0x01CB8058, 1424},  {14, 3, 0x01D31030, 0x01CD3870, 2300},
    {15, 0, 0x06B06830, 0x0693890C, 20144}, {15, 1, 0x03C80830, 0x03C72858, 252},
    {15, 2, 0x0690207C, 0x06937830, 3116},  {16, 0, 0x019C3864, 0x01A0A030, 1172},
    {16, 1, 0x01A9C030, 0x01A0A8A0, 6408},  {17, 0, 0x0157187C, 0x015C5830, 3308},
    {17, 1, 0x017B507C, 0x01817030, 1780},  {17, 2, 0x015D5030, 0x015C6858, 1780},
    {18, 0, 0x05B44100, 0x05CBA030, 10428}, {18, 1, 0x03EE0070, 0x03F22830, 756},
    {18, 2, 0x05B42830, 0x05A8A094, 4600},  {18, 3, 0x03F23064, 0x03F88030, 2300},
    {19, 0, 0x076B38E8, 0x07815830, 14348}, {19, 1, 0x0767F830, 0x0761007C, 6188},
    {19, 2, 0x076B3030, 0x07681864, 1424},  {20, 0, 0x029BF87C, 0x02A36830, 4584},
    {20, 1, 0x02A9F830, 0x02A6A864, 1884},  {20, 2, 0x02A38064, 0x02A6A030, 1840},
    {21, 0, 0x05EB0864, 0x05EDF030, 2136},  {21, 1, 0x03DFE87C, 0x03E52030, 2120},
    {21, 2, 0x05EAC030, 0x05CD690C, 17936}, {21, 3, 0x05CBD070, 0x05CD5830, 3160},
    {22, 0, 0x02D01888, 0x02D85830, 4940},  {22, 1, 0x02E11830, 0x02D95894, 7120},
    {22, 2, 0x02D87058, 0x02D95030, 1424},  {22, 3, 0x02E2D030, 0x02E13870, 3204},
    {23, 0, 0x02177088, 0x021D9030, 5416},  {23, 1, 0x02176830, 0x02127864, 1632},
    {24, 0, 0x07926100, 0x07AB8830, 19304}, {24, 1, 0x07905030, 0x078B5864, 1320},
    {24, 2, 0x078B5030, 0x0787F864, 1068},  {24, 3, 0x07846830, 0x07819858, 460},
    {24, 4, 0x07905864, 0x07925030, 3800},  {25, 0, 0x044D58C4, 0x045D2830, 13040},
    {25, 1, 0x044D5030, 0x044B8058, 1944},  {26, 0, 0x08618894, 0x086D9030, 6884},
    {26, 1, 0x085FD058, 0x08616030, 9576},  {26, 2, 0x08572030, 0x084D70A0, 13172},
    {27, 0, 0x05EE010C, 0x0605C830, 13200}, {27, 1, 0x03EDF030, 0x03E7D864, 3756},
    {28, 0, 0x0443E864, 0x04491830, 4228},  {28, 1, 0x04D5F030, 0x04CF5864, 9820},
    {28, 2, 0x045D6064, 0x045F7830, 3916},  {29, 0, 0x023630A0, 0x02433030, 9212},
    {29, 1, 0x024DC030, 0x02435888, 3768},  {30, 0, 0x06E8A088, 0x06EF2830, 6440},
    {30, 1, 0x06E85830, 0x06CBF900, 18288}, {30, 2, 0x06C00830, 0x06B0B864, 2848},
    {30, 3, 0x06CBE030, 0x06C0187C, 4036},  {31, 0, 0x0873E8DC, 0x0885D030, 7720},
    {32, 0, 0x060EC0DC, 0x06237030, 9568},  {32, 1, 0x03DFC830, 0x03CEE8D0, 7120},
    {32, 2, 0x060EB830, 0x060B1064, 712},   {32, 3, 0x06060070, 0x060B0030, 3560},
    {33, 0, 0x04987094, 0x04A45830, 9852},  {33, 1, 0x04984030, 0x0491887C, 10284},
    {33, 2, 0x044B7830, 0x04493064, 1260},  {34, 0, 0x075410C4, 0x0760A830, 20456},
    {34, 1, 0x0753C830, 0x073928D0, 16888}, {35, 0, 0x07198118, 0x0737A030, 18752},
    {35, 1, 0x07020830, 0x06FD0870, 1484},  {35, 2, 0x070EF894, 0x07196830, 5744},
    {35, 3, 0x070210A0, 0x070ED830, 7436},  {36, 0, 0x03B070C4, 0x03C6D830, 18592},
    {36, 1, 0x03A6F094, 0x03B05030, 6156},  {36, 2, 0x03A6E030, 0x039C20A0, 3204},
    {36, 3, 0x0394B87C, 0x039C1830, 1780},  {37, 0, 0x026A6888, 0x0272C830, 6320},
    {38, 0, 0x0293B070, 0x029AC830, 3916},  {38, 1, 0x032FD830, 0x032E1058, 252},
    {38, 2, 0x029BE830, 0x029AD858, 2848},  {39, 0, 0x02BEB87C, 0x02C3F830, 3560},
    {39, 1, 0x02C40894, 0x02CD1030, 3368},  {39, 2, 0x02D00830, 0x02CD2064, 3204},
    {40, 0, 0x014D10A0, 0x01570030, 5520},
}};

inline constexpr int kChapterCount = 41;
// The length of chapter 34, block 0. Nothing here ties it to the table, so it has to be changed by
// hand together with the longest row.
inline constexpr std::uint32_t kLargestUnitBlock = 20'456;

namespace unitblocks {
// Each chapter's blocks stand together, numbered from 0 in their order, and the chapters follow
// one another from 0: a chapter's blocks are found by where its first one stands.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < kUnitBlocks.size(); ++i) {
        const UnitBlock& b = kUnitBlocks[i];
        // A row opens a chapter when it is the first of all or its chapter differs from that of
        // the row before.
        const bool first = i == 0 || kUnitBlocks[i - 1].chapter != b.chapter;
        // With -1 before the first row, the test below makes the table start at chapter 0.
        const int before = i == 0 ? -1 : kUnitBlocks[i - 1].chapter;
        // After row {1, 1} the table may go on with {1, 2} or {2, 0}. {2, 1} fails because a
        // chapter has to open with block 0, and {3, 0} because it skips chapter 2.
        if (first ? b.block != 0 || b.chapter != before + 1
                  : b.block != kUnitBlocks[i - 1].block + 1)
            return false;
    }
    // The loop rules out gaps but not a table that stops early. With the last chapter fixed as
    // well, each chapter from 0 to 40 has at least one row.
    return kUnitBlocks.back().chapter == kChapterCount - 1;
}
static_assert(inOrder());

// One entry more than there are chapters: the last holds the table's size, so that chapter 40 also
// has a next start to be measured against. The array begins 0, 1, 3, 5, 7, 8, since chapter 0 has
// one block, chapters 1 to 3 have two each and chapter 4 has one.
constexpr std::array<std::size_t, kChapterCount + 1> kFirstOfChapter = [] {
    std::array<std::size_t, kChapterCount + 1> first{};
    // Runs backwards so that the lowest index of a chapter is written last and stays; forwards,
    // its last row would win. The test comes before the decrement, so the body sees 128 down to 0
    // and the unsigned index does not wrap inside it.
    for (std::size_t i = kUnitBlocks.size(); i-- > 0;)
        first[static_cast<std::size_t>(kUnitBlocks[i].chapter)] = i;
    first[kChapterCount] = kUnitBlocks.size();
    return first;
}();
}  // namespace unitblocks

// The unit blocks of `chapter` (0–40), block 0 first; none for any other number.
constexpr std::span<const UnitBlock> unitBlocksOf(int chapter) {
    // Has to come before the cast, which would turn a negative chapter into a huge index.
    if (chapter < 0 || chapter >= kChapterCount) return {};
    const auto c = static_cast<std::size_t>(chapter);
    // The length is the distance to the next chapter's start: chapter 2 gives subspan(3, 5 - 3),
    // rows 3 and 4. The span points into the constant table, so it stays valid for the whole run.
    return std::span(kUnitBlocks)
        .subspan(unitblocks::kFirstOfChapter[c],
                 unitblocks::kFirstOfChapter[c + 1] - unitblocks::kFirstOfChapter[c]);
}

// Where block `block` of `chapter` stands in kUnitBlocks; nothing where the chapter has no such
// block.
constexpr std::optional<std::size_t> unitBlockIndex(int chapter, int block) {
    // A chapter out of range gives an empty span here, so the size test below refuses whatever
    // block is asked for and kFirstOfChapter is not indexed with a bad chapter.
    const auto blocks = unitBlocksOf(chapter);
    if (block < 0 || static_cast<std::size_t>(block) >= blocks.size()) return std::nullopt;
    // Chapter 2, block 1 gives 3 + 1 = 4, the row {2, 1, ...}; block 2 has been refused, as that
    // chapter has two.
    return unitblocks::kFirstOfChapter[static_cast<std::size_t>(chapter)] +
           static_cast<std::size_t>(block);
}

}  // namespace orvane::core
