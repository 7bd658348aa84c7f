#pragma once

#include <array>
#include <cstdint>

#include "core/unit/Stats.h"

namespace orvane::core {

// Where the 35 ally characters lie and the constants the ally page uses for them. Offsets are
// from the image base.
namespace chartable {
inline constexpr int kAllies = 35;
inline constexpr std::uint64_t kTableOffset = 0x8E6282C;  // the blocks lie back to back
inline constexpr std::uint64_t kTableEnd = 0x8E65318;
inline constexpr std::size_t kTableBytes = kTableEnd - kTableOffset;  // 10,988
inline constexpr std::uint64_t kBackupDistance = 0x4C8E40;            // backup lies this far before
inline constexpr std::uint64_t kBackupOffset = kTableOffset - kBackupDistance;  // 0x89999EC
inline constexpr int kRecordInBlock = 16;  // a block starts this far before its record
inline constexpr int kInventoryAt = 252;   // inventory entries at record + 252

inline constexpr std::uint64_t kGrowthOffset = 0xD3F520;
inline constexpr int kGrowthCount = 1566;
inline constexpr int kGrowthStride = 32;
inline constexpr std::size_t kGrowthTableBytes = std::size_t{kGrowthCount} * kGrowthStride;
inline constexpr std::uint64_t kGrowthBackupDistance = 0x81DC2D4;  // backup lies this far after
inline constexpr std::uint64_t kGrowthBackupOffset = kGrowthOffset + kGrowthBackupDistance;

inline constexpr std::uint64_t growthOffset(int index) {
    return kGrowthOffset + static_cast<std::uint64_t>(index) * kGrowthStride;
}
}  // namespace chartable

struct AllyRow {
    std::uint64_t recordOffset;
    int blockLength;
    int growthIndex;
    int peakClass;      // class index + 1 of the class the estimate aims at; 0: the current one
    bool levelRule;     // estimate without spreads (allies 10 and 33)
    StatArray spreads;  // HP, strength, agility, defence, magic
    int inventoryKind;  // 0 none; 1, 2, 3: two, four, three inventory entries

    constexpr std::uint64_t blockOffset() const { return recordOffset - chartable::kRecordInBlock; }
};

namespace chartable {
// Spreads are given in the order of the data: HP, strength, agility, defence, magic.
inline constexpr std::array<AllyRow, kAllies> kRows = {{
    {0x8E6283C, 284, 82, 3, false, {3, 3, 2, 2, 0}, 1},
    {0x8E62958, 272, 83, 0, false, {1, 1, 1, 1, 0}, 0},
    {0x8E62A68, 272, 84, 159, false, {3, 3, 2, 2, 0}, 0},
    {0x8E62B78, 316, 123, 23, false, {3, 3, 2, 2, 0}, 2},
    {0x8E62CB4, 256, 86, 25, false, {3, 3, 2, 2, 0}, 0},
    {0x8E62DB4, 256, 87, 25, false, {3, 3, 2, 2, 0}, 0},
    {0x8E62EB4, 292, 88, 225, false, {1, 1, 1, 1, 0}, 3},
    {0x8E62FD8, 256, 130, 114, false, {3, 0, 2, 0, 3}, 0},
    {0x8E630D8, 256, 129, 91, false, {1, 1, 1, 1, 0}, 0},
    {0x8E631D8, 272, 126, 119, false, {1, 0, 1, 0, 1}, 0},
    {0x8E632E8, 256, 96, 164, true, {0, 0, 0, 0, 0}, 0},
    {0x8E633E8, 272, 131, 121, false, {1, 1, 1, 2, 1}, 0},
    {0x8E634F8, 360, 85, 0, false, {1, 1, 1, 1, 0}, 0},
    {0x8E63660, 360, 127, 0, false, {3, 3, 2, 2, 3}, 0},
    {0x8E637C8, 272, 133, 36, false, {3, 3, 2, 2, 3}, 0},
    {0x8E638D8, 272, 95, 159, false, {1, 1, 1, 1, 0}, 0},
    {0x8E639E8, 256, 148, 81, false, {3, 3, 2, 2, 0}, 0},
    {0x8E63AE8, 272, 108, 154, false, {1, 1, 1, 1, 0}, 0},
    {0x8E63BF8, 256, 128, 85, false, {3, 3, 2, 2, 3}, 0},
    {0x8E63CF8, 360, 125, 0, false, {3, 3, 2, 2, 0}, 0},
    {0x8E63E60, 376, 112, 118, false, {3, 0, 2, 2, 3}, 0},
    {0x8E63FD8, 256, 152, 0, false, {1, 1, 1, 1, 0}, 0},
    {0x8E640D8, 360, 89, 227, false, {3, 3, 2, 2, 0}, 0},
    {0x8E64240, 376, 110, 0, false, {3, 3, 2, 2, 0}, 0},
    {0x8E643B8, 464, 143, 0, false, {1, 1, 1, 1, 0}, 0},
    {0x8E64588, 272, 109, 0, false, {1, 1, 1, 1, 0}, 0},
    {0x8E64698, 272, 151, 0, false, {1, 1, 1, 1, 0}, 0},
    {0x8E647A8, 256, 146, 0, false, {3, 3, 2, 0, 0}, 0},
    {0x8E648A8, 464, 132, 0, false, {3, 3, 2, 2, 0}, 0},
    {0x8E64A78, 360, 149, 0, false, {1, 0, 1, 0, 1}, 0},
    {0x8E64BE0, 464, 97, 0, false, {3, 3, 2, 0, 0}, 0},
    {0x8E64DB0, 376, 115, 0, false, {3, 3, 2, 0, 0}, 0},
    {0x8E64F28, 272, 134, 233, false, {1, 0, 1, 0, 1}, 0},
    {0x8E65038, 376, 124, 0, true, {0, 0, 0, 0, 0}, 0},
    {0x8E651B0, 376, 98, 0, false, {3, 3, 2, 2, 3}, 0},
}};

// The number of inventory entries of an inventory kind (0 for allies without one).
constexpr int inventoryEntries(int kind) {
    return kind == 1 ? 2 : kind == 2 ? 4 : kind == 3 ? 3 : 0;
}

// The blocks lie back to back, each ending where the next begins.
constexpr bool blocksAreContiguous() {
    std::uint64_t at = kTableOffset;
    for (const AllyRow& row : kRows) {
        if (row.blockOffset() != at) return false;
        at += static_cast<std::uint64_t>(row.blockLength);
    }
    return at == kTableEnd;
}
static_assert(blocksAreContiguous());
// Every block holds its record's eight slot entries, and its inventory where it has one.
constexpr bool blocksHoldTheirEntries() {
    for (const AllyRow& row : kRows) {
        const int entries = inventoryEntries(row.inventoryKind);
        const int inventoryEnd = kRecordInBlock + kInventoryAt + 8 * entries;
        if (row.blockLength < kRecordInBlock + 176 + 64) return false;
        if (entries > 0 && row.blockLength < inventoryEnd) return false;
    }
    return true;
}
static_assert(blocksHoldTheirEntries());
static_assert(kRows[0].growthIndex * kGrowthStride + kGrowthOffset == 0xD3FF60);
}  // namespace chartable

}  // namespace orvane::core
