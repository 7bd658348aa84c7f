#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "core/patch/LzwCodec.h"

namespace orvane::core::lzw {

// ---------------------------------------------------------------------------------------------
// Compressor.

Compressor::Compressor() : m_table(new Table()), m_raw(1 << 12) {
    m_out.reserve(1 << 12);
    m_codes.put(kClearCode, m_raw.data());
}

[[gnu::always_inline]] inline void Compressor::Codes::put(int code, std::uint8_t* raw) {
    // Every whole byte of the accumulator is stored at once, without a branch on how many
    // there are: eight bytes are written and the ones not yet complete are written again by
    // the next code.
    acc |= static_cast<std::uint64_t>(code) << accBits;
    accBits += bits;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(raw + rawBytes, &acc, 8);
    } else {
        for (int i = 0; i < 8; ++i) raw[rawBytes + i] = static_cast<std::uint8_t>(acc >> (8 * i));
    }
    rawBytes += static_cast<std::size_t>(accBits >> 3);
    acc >>= accBits & ~7;
    accBits &= 7;
    // The width grows only after a code went out, never before: the code written while
    // free_code first exceeds the width's range is still written at the old width.
    if (freeCode > maxCode) [[unlikely]] {
        ++bits;
        maxCode = bits == 12 ? kMaxCodes : (1 << bits) - 1;
    }
}

void Compressor::reserveRaw(std::size_t moreBytes) {
    if (m_codes.rawBytes + moreBytes > m_raw.size())
        m_raw.resize(std::max(m_raw.size() * 2, m_codes.rawBytes + moreBytes));
}

void Compressor::packetize(bool all) {
    std::size_t at = 0;
    std::size_t& rawBytes = m_codes.rawBytes;
    while (rawBytes - at >= 255 || (all && at < rawBytes)) {
        const std::size_t n = std::min<std::size_t>(255, rawBytes - at);
        m_out.push_back(static_cast<std::uint8_t>(n));
        m_out.insert(m_out.end(), m_raw.begin() + static_cast<std::ptrdiff_t>(at),
                     m_raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    std::memmove(m_raw.data(), m_raw.data() + at, rawBytes - at);
    rawBytes -= at;
}

void Compressor::resetTable(Codes& codes, std::uint8_t* raw) {
    m_table->hash.fill(0);
    // Each code's last child is cleared as the code is assigned again.
    codes.freeCode = kFirstCode;
    codes.put(kClearCode, raw);  // at the width of the full table
    codes.bits = 9;
    codes.maxCode = 511;
}

void Compressor::feed(std::span<const std::uint8_t> bytes) {
    // In slices, so that the packed bytes waiting for their packets stay in the cache.
    constexpr std::size_t kSlice = 1 << 15;
    while (bytes.size() > kSlice) {
        feedSlice(bytes.first(kSlice));
        packetize(false);
        bytes = bytes.subspan(kSlice);
    }
    feedSlice(bytes);
}

void Compressor::feedSlice(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t kMask = (1u << kSlotBits) - 1;
    // Each byte adds at most one code and one clear code of 12 bits each, and a code's store
    // writes eight bytes.
    reserveRaw(bytes.size() * 3 + 16);
    std::uint8_t* const raw = m_raw.data();
    Codes codes = m_codes;
    std::size_t i = 0;
    if (m_waiting < 0 && !bytes.empty()) m_waiting = bytes[i++];
    std::uint32_t waiting = static_cast<std::uint32_t>(m_waiting);
    Table& t = *m_table;
    for (; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (waiting < 256) {
            const std::uint32_t key = waiting << 8 | c;
            const std::uint32_t candidate = t.pair[key];
            // Assigned (kFirstCode … freeCode − 1, one compare with unsigned wrap) and holding
            // the pair.
            if (candidate - std::uint32_t{kFirstCode} <
                    static_cast<std::uint32_t>(codes.freeCode - kFirstCode) &&
                t.string[candidate] == key) {
                waiting = candidate;
                continue;
            }
            codes.put(static_cast<int>(waiting), raw);
            if (codes.freeCode < kMaxCodes) {
                const auto code = static_cast<std::uint32_t>(codes.freeCode++);
                t.pair[key] = static_cast<std::uint16_t>(code);
                t.string[code] = key;
                t.lastChild[code] = 0;
            } else {
                resetTable(codes, raw);
            }
            waiting = c;
            continue;
        }
        // The string so far followed by the same byte as last time: the commonest case by far
        // where the data repeats.
        const std::uint32_t last = t.lastChild[waiting];
        if (last >> 12 == c + 1u) {
            waiting = last & 0xFFF;
            continue;
        }
        const std::uint32_t key = waiting << 8 | c;
        std::uint32_t h = (key * 0x9E3779B1u) >> (32 - kSlotBits);
        std::uint32_t slot;
        while ((slot = t.hash[h]) != 0 && slot >> 12 != key) h = (h + 1) & kMask;
        if (slot != 0) {
            t.lastChild[waiting] = (c + 1u) << 12 | (slot & 0xFFF);
            waiting = slot & 0xFFF;
            continue;
        }
        codes.put(static_cast<int>(waiting), raw);
        if (codes.freeCode < kMaxCodes) {
            const auto code = static_cast<std::uint32_t>(codes.freeCode++);
            t.hash[h] = key << 12 | code;
            t.string[code] = key;  // also retires whatever pair the code held before
            t.lastChild[code] = 0;
            t.lastChild[waiting] = (c + 1u) << 12 | code;
        } else {
            resetTable(codes, raw);
        }
        waiting = c;
    }
    m_codes = codes;
    m_waiting = static_cast<int>(waiting);
}

void Compressor::finish() {
    reserveRaw(16);
    if (m_waiting >= 0) m_codes.put(m_waiting, m_raw.data());
    m_codes.put(kEndCode, m_raw.data());
    // The bits still in the accumulator, the last byte completed with zeros.
    for (; m_codes.accBits > 0; m_codes.accBits -= 8, m_codes.acc >>= 8) {
        m_raw[m_codes.rawBytes++] = static_cast<std::uint8_t>(m_codes.acc);
    }
    m_codes.accBits = 0;
    m_codes.acc = 0;
    packetize(true);
}

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input) {
    Compressor compressor;
    // Room for the longest stream the input can make, so the output is never moved as it grows
    // (a large reservation takes memory only where it is written).
    compressor.output().reserve(longestStream(input.size()));
    compressor.feed(input);
    compressor.finish();
    return std::move(compressor.output());
}

std::vector<std::uint8_t> packCodes(std::span<const std::uint16_t> codes) {
    Compressor packer;  // only its bit packing and packets are used
    Compressor::Codes& k = packer.m_codes;
    k.freeCode = kFirstCode;
    bool firstAfterClear = true;  // the constructor has put the clear code already
    for (const std::uint16_t code : codes) {
        packer.reserveRaw(16);
        // The width the decompressor reads this code with.
        k.maxCode = k.bits == 12 ? kMaxCodes : (1 << k.bits) - 1;
        k.put(code & ((1 << k.bits) - 1), packer.m_raw.data());
        if (code == kClearCode) {
            k.bits = 9;
            k.freeCode = kFirstCode;
            firstAfterClear = true;
            continue;
        }
        if (firstAfterClear || code == kEndCode) {
            firstAfterClear = false;
            continue;
        }
        // The decompressor adds one entry per code and widens when the table reaches the limit.
        if (k.freeCode < kMaxCodes && ++k.freeCode >= (1 << k.bits) && k.bits < 12) ++k.bits;
    }
    for (; k.accBits > 0; k.accBits -= 8, k.acc >>= 8)
        packer.m_raw[k.rawBytes++] = static_cast<std::uint8_t>(k.acc);
    k.accBits = 0;
    packer.packetize(true);
    return std::move(packer.m_out);
}

}  // namespace orvane::core::lzw
