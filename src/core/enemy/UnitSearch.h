#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orvane::core {

// Finding enemy units in a chapter's unit block and their behaviour entries. Positions are
// absolute; `read` reads bytes at a position and returns false on a short read (the rest zero).
using ReadAt = std::function<bool(std::uint64_t, std::span<std::uint8_t>)>;

namespace unitsearch {
inline constexpr std::uint64_t kLongestScan = 4'000'000;  // bytes from the working offset
inline constexpr std::size_t kChunk = 64 * 1024;          // one transfer of the scan
inline constexpr int kRecordAfterTag = 12;
inline constexpr int kBehaviourWords = 250;
inline constexpr int kBehaviourSlots = 8;
inline constexpr int kCodeAfterTag = 10;
}  // namespace unitsearch

// The positions of the unit tags ("UNIT" on a word boundary from `working`), in order: up to
// `wanted` of them, stopping at the end tag "team" and never looking past 4,000,000 bytes. The
// block is read in a few large transfers: the first of `firstRead` bytes (the block's length and
// its end tag, where the caller knows it), then 64 KiB at a time.
std::vector<std::uint64_t> findUnitTags(const ReadAt& read, std::uint64_t working,
                                        std::size_t wanted,
                                        std::size_t firstRead = unitsearch::kChunk);

// A behaviour slot of a unit: present when its tag ("CP21" … "CP28") was found, its code's
// position (tag + 10) and the code.
struct BehaviourSlot {
    bool present = false;
    std::uint64_t position = 0;
    int code = 0;
};
using BehaviourSlots = std::array<BehaviourSlot, unitsearch::kBehaviourSlots>;

// The 250 words from the record position, read at once: a tag "CP2n" marks slot n, and the
// search ends at the next "UNIT" or "ENDC".
BehaviourSlots findBehaviours(const ReadAt& read, std::uint64_t recordPosition);

// A unit as one read brings it: the record, its slot entries and the behaviour words, which all
// lie in the 1,012 bytes from the record position.
inline constexpr std::size_t kUnitSpan =
    unitsearch::kBehaviourWords * 4 + unitsearch::kCodeAfterTag + 2;
using UnitSpanBytes = std::array<std::uint8_t, kUnitSpan>;
BehaviourSlots findBehaviours(std::span<const std::uint8_t, kUnitSpan> bytes,
                              std::uint64_t recordPosition);

}  // namespace orvane::core
