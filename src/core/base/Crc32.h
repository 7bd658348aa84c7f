#pragma once

#include <cstdint>
#include <span>

namespace orvane::core {

// CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320): crc32 of "123456789"
// is 0xCBF43926. Pass the previous result as `crc` to continue over more bytes.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace orvane::core
