#pragma once

#include <cstdint>
#include <span>

namespace orvane::core {

// CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320): crc32 of "123456789"
// is 0xCBF43926. Pass the previous result as `crc` to continue over more bytes.
// Where the processor multiplies without carries (x86-64 with PCLMULQDQ, asked at run time),
// runs of 64 bytes and more are folded 64 bytes a step, four to five times as fast as the
// portable tables; the result is the same.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The same by the portable tables alone, on every processor (what the fast one is tested against).
std::uint32_t crc32Portable(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// Whether crc32() folds with carry-less multiplication on this processor.
bool crc32Folds();

}  // namespace orvane::core
