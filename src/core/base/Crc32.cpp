#include "core/base/Crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVANE_CRC_FOLDING 1
#endif

namespace orvane::core {
namespace {

// Eight tables, so that the loop takes eight bytes per step ("slicing by 8").
constexpr std::array<std::array<std::uint32_t, 256>, 8> makeTables() {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        // Entry t[s][i] is the effect of byte i followed by s zero bytes.
        for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
    return t;
}

constexpr auto kTables = makeTables();

#ifdef ORVANE_CRC_FOLDING
#define ORVANE_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

ORVANE_FOLDING_TARGET inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// lane × k (its two halves by k's two) + next
ORVANE_FOLDING_TARGET inline __m128i foldInto(__m128i lane, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x11), next),
                         _mm_clmulepi64_si128(lane, k, 0x00));
}

// Folds `len` bytes (at least 64, a multiple of 16) into the CRC register `crc` (the inverted
// form): four 128-bit lanes are each multiplied forward by x^512 mod P and added to the next 64
// bytes, then folded into one lane, to 64 bits, and reduced to 32 by Barrett's method. The
// constants are powers of x modulo the bit-reflected polynomial (Intel's "Fast CRC Computation
// for Generic Polynomials Using PCLMULQDQ").
ORVANE_FOLDING_TARGET std::uint32_t fold(const std::uint8_t* buf, std::size_t len,
                                         std::uint32_t crc) {
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(buf + 16), x3 = load(buf + 32), x4 = load(buf + 48);
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    len -= 64;
    for (; len >= 64; buf += 64, len -= 64) {
        x1 = foldInto(x1, k, load(buf));
        x2 = foldInto(x2, k, load(buf + 16));
        x3 = foldInto(x3, k, load(buf + 32));
        x4 = foldInto(x4, k, load(buf + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = foldInto(x1, k, x2);
    x1 = foldInto(x1, k, x3);
    x1 = foldInto(x1, k, x4);
    for (; len >= 16; buf += 16, len -= 16) x1 = foldInto(x1, k, load(buf));
    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00),
                       _mm_srli_si128(x1, 4));
    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    __m128i x2b = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x2b, low32), k, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2b), 1));
}

#endif

}  // namespace

bool crc32Folds() {
#ifdef ORVANE_CRC_FOLDING
    static const bool folds = [] {
        __builtin_cpu_init();  // may be asked before the constructors that set it up have run
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return folds;
#else
    return false;
#endif
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
#ifdef ORVANE_CRC_FOLDING
    if (bytes.size() >= 64 && crc32Folds()) {
        const std::size_t folded = bytes.size() & ~std::size_t{15};
        crc = ~fold(bytes.data(), folded, ~crc);
        bytes = bytes.subspan(folded);
    }
#endif
    return crc32Portable(bytes, crc);
}

std::uint32_t crc32Portable(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    crc = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = crc ^ (p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24);
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
              kTables[0][p[7]];
    }
    for (; n > 0; --n, ++p) crc = kTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace orvane::core
