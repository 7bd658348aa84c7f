#pragma once

#include <cstdint>
#include <string>

namespace orvane::core {

// The two disc images the editor accepts, told apart by their size in bytes.
inline constexpr std::uint64_t kSmallImageSize = 1'079'601'152;  // 0x40596800
inline constexpr std::uint64_t kLargeImageSize = 4'321'804'288;  // 0x101998000
// In the larger image the game data lies this many bytes further on.
inline constexpr std::uint64_t kLargeImageBase = 0xC0000000;

// Image base offset for an image of `size` bytes, or -1 for a size the editor does not accept.
constexpr std::int64_t baseOffsetForSize(std::uint64_t size) {
    if (size == kSmallImageSize) return 0;
    if (size == kLargeImageSize) return static_cast<std::int64_t>(kLargeImageBase);
    return -1;
}

// Why an image of `size` bytes is refused, in plain words.
inline std::string wrongSizeReason(std::uint64_t size) {
    return std::to_string(size) + " bytes is not an accepted image size (" +
           std::to_string(kSmallImageSize) + " or " + std::to_string(kLargeImageSize) + ")";
}

// Absolute file position of a record: base + fixed table offset + index × stride. The product
// of index and stride is 32-bit, as every table is far smaller than 2 GB.
constexpr std::uint64_t imagePosition(std::uint64_t base, std::uint64_t tableOffset,
                                      std::int32_t index = 0, std::int32_t stride = 0) {
    return base + tableOffset +
           static_cast<std::uint64_t>(static_cast<std::int64_t>(index) * stride);
}

}  // namespace orvane::core
