#include "patch/Lzw.h"

#include <cstring>
#include <memory>

namespace orvane::core::lzw {

// ---------------------------------------------------------------------------------------------
// Compressor. The stream depends only on which (prefix, byte) strings the table holds, so the
// table is a small open-addressing hash with an epoch per slot instead of the classic 5003-slot
// one: a reset is then one increment, not a sweep.

Compressor::Compressor() : m_slots(std::size_t{1} << kSlotBits, Slot{0, 0, 0}) {
    m_out.reserve(1 << 16);
    putCode(kClearCode);
}

void Compressor::putByte(std::uint8_t byte) {
    if (m_packetBytes == 0) {
        m_countAt = m_out.size();
        m_out.push_back(0);
    }
    m_out.push_back(byte);
    if (++m_packetBytes == 255) {
        m_out[m_countAt] = 255;
        m_packetBytes = 0;
    }
}

void Compressor::putCode(int code) {
    m_acc |= static_cast<std::uint64_t>(code) << m_accBits;
    m_accBits += m_bits;
    while (m_accBits >= 8) {
        putByte(static_cast<std::uint8_t>(m_acc));
        m_acc >>= 8;
        m_accBits -= 8;
    }
    // The width grows only after a code went out, never before: the code written while
    // free_code first exceeds the width's range is still written at the old width.
    if (m_freeCode > m_maxCode) {
        ++m_bits;
        m_maxCode = m_bits == 12 ? kMaxCodes : (1 << m_bits) - 1;
    }
}

void Compressor::resetTable() {
    if (++m_epoch == 0) {
        for (Slot& s : m_slots) s.epoch = 0;
        m_epoch = 1;
    }
    m_freeCode = kFirstCode;
    putCode(kClearCode);  // at the width of the full table
    m_bits = 9;
    m_maxCode = 511;
}

void Compressor::feed(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t kMask = (1u << kSlotBits) - 1;
    std::size_t i = 0;
    if (m_waiting < 0 && !bytes.empty()) m_waiting = bytes[i++];
    int waiting = m_waiting;
    Slot* const slots = m_slots.data();
    for (; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        const std::uint32_t key = static_cast<std::uint32_t>(waiting) << 8 | c;
        std::uint32_t h = (key * 2654435761u) >> (32 - kSlotBits);
        bool found = false;
        while (slots[h].epoch == m_epoch) {
            if (slots[h].key == key) {
                waiting = slots[h].code;
                found = true;
                break;
            }
            h = (h + 1) & kMask;
        }
        if (found) continue;
        putCode(waiting);
        if (m_freeCode < kMaxCodes) {
            slots[h] = Slot{key, static_cast<std::uint16_t>(m_freeCode), m_epoch};
            ++m_freeCode;
        } else {
            resetTable();
        }
        waiting = c;
    }
    m_waiting = waiting;
}

void Compressor::finish() {
    if (m_waiting >= 0) putCode(m_waiting);
    putCode(kEndCode);
    if (m_accBits > 0) putByte(static_cast<std::uint8_t>(m_acc));
    m_acc = 0;
    m_accBits = 0;
    if (m_packetBytes > 0) m_out[m_countAt] = static_cast<std::uint8_t>(m_packetBytes);
    m_packetBytes = 0;
}

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input) {
    Compressor compressor;
    compressor.feed(input);
    compressor.finish();
    return std::move(compressor.output());
}

// ---------------------------------------------------------------------------------------------
// Decompressor.

Decompressor::Decompressor(std::span<const std::uint8_t> stream, std::FILE* diagnostics)
    : m_src(stream), m_diag(diagnostics) {
    if (m_diag) std::fprintf(m_diag, "decompress size  %d\n", 9);
}

void Decompressor::diag(const char* line) {
    if (m_diag) std::fputs(line, m_diag);
}

bool Decompressor::refill() {
    if (m_outOfPackets) return false;
    m_buf[0] = m_buf[static_cast<std::size_t>(m_lastByte - 2)];
    m_buf[1] = m_buf[static_cast<std::size_t>(m_lastByte - 1)];
    const std::size_t left = m_src.size() - m_srcPos;
    const std::size_t n = left > 0 ? m_src[m_srcPos] : 0;
    if (n == 0 || left - 1 < n) {
        // A zero count, the end of the data, or a packet shorter than its count.
        m_outOfPackets = true;
        m_srcPos = left > 0 ? m_srcPos + 1 : m_srcPos;
        return false;
    }
    std::memcpy(&m_buf[2], &m_src[m_srcPos + 1], n);
    m_srcPos += 1 + n;
    m_lastByte = 2 + static_cast<int>(n);
    m_bitPos = m_bitPos - m_bitCount + 16;
    m_bitCount = (2 + static_cast<int>(n)) * 8;
    return true;
}

int Decompressor::readCode() {
    if (m_bitPos + m_width > m_bitCount) {
        // A code that still does not fit after one packet cannot come from a real stream (only
        // the last packet is short); ending there keeps every read inside the buffer.
        if (!refill() || m_bitPos + m_width > m_bitCount) {
            m_outOfPackets = true;
            return -1;
        }
    }
    const std::size_t at = static_cast<std::size_t>(m_bitPos >> 3);
    const std::uint32_t window = m_buf[at] | static_cast<std::uint32_t>(m_buf[at + 1]) << 8 |
                                 static_cast<std::uint32_t>(m_buf[at + 2]) << 16;
    const int code = static_cast<int>((window >> (m_bitPos & 7)) & ((1u << m_width) - 1));
    m_bitPos += m_width;
    return code;
}

int Decompressor::finishAtEndCode() {
    if (!m_outOfPackets) {
        // Skip whatever packets follow, up to a zero count or the end of the data.
        while (m_srcPos < m_src.size()) {
            const std::size_t n = m_src[m_srcPos++];
            if (n == 0) break;
            m_srcPos += std::min(n, m_src.size() - m_srcPos);
        }
        m_outOfPackets = true;
    }
    diag("Premature end of file!\n");
    m_ended = true;
    return kEndCode;
}

int Decompressor::clearAndReadFirst() {
    m_width = 9;
    m_limit = 512;
    m_maxCode = kFirstCode;
    m_sp = 0;
    int code;
    do {
        code = readCode();
    } while (code == kClearCode);
    if (code < 0) return finishAtEndCode();
    if (code == kEndCode) {
        // A clear code followed by the end code is the stream of no bytes at all.
        m_endedByEndCode = true;
        return finishAtEndCode();
    }
    if (code > kClearCode) {
        diag("Corrupt data in LZWReadByte check 1.\n");
        ++m_repairs;
        code = 0;
    }
    m_prev = m_firstByte = code;
    return code;
}

int Decompressor::next() {
    if (m_ended) return kEndCode;
    if (m_firstCall) {
        m_firstCall = false;
        return clearAndReadFirst();
    }
    if (m_sp > 0) return m_stack[static_cast<std::size_t>(--m_sp)];

    int code = readCode();
    if (code == kClearCode) return clearAndReadFirst();
    if (code < 0) return finishAtEndCode();
    if (code == kEndCode) {
        m_endedByEndCode = true;
        return finishAtEndCode();
    }
    int incoming = code;
    if (code >= m_maxCode) {
        if (code > m_maxCode) {
            diag("Corrupt data in LZWReadByte check 2.\n");
            ++m_repairs;
            incoming = 0;
        }
        m_stack[static_cast<std::size_t>(m_sp++)] = static_cast<std::uint8_t>(m_firstByte);
        code = m_prev;
    }
    while (code >= 256) {
        if (m_sp >= kMaxCodes - 1) return finishAtEndCode();  // a chain no table can hold
        m_stack[static_cast<std::size_t>(m_sp++)] = m_suffix[static_cast<std::size_t>(code)];
        code = m_prefix[static_cast<std::size_t>(code)];
    }
    m_firstByte = code;
    if (m_maxCode < kMaxCodes) {
        m_prefix[static_cast<std::size_t>(m_maxCode)] = static_cast<std::uint16_t>(m_prev);
        m_suffix[static_cast<std::size_t>(m_maxCode)] = static_cast<std::uint8_t>(m_firstByte);
        if (++m_maxCode >= m_limit && m_width < 12) {
            ++m_width;
            m_limit <<= 1;
        }
    }
    m_prev = incoming;
    return m_firstByte;
}

Expansion decompress(std::span<const std::uint8_t> stream, std::FILE* diagnostics) {
    Expansion result;
    result.bytes.reserve(stream.size() * 3);
    Decompressor d(stream, diagnostics);
    for (int b; (b = d.next()) != kEndCode;) result.bytes.push_back(static_cast<std::uint8_t>(b));
    result.endCode = d.endedByEndCode();
    result.repairs = d.repairs();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Files.

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode), &std::fclose); }
}  // namespace

bool compressFile(const std::string& source, const std::string& destination, std::FILE* diagnostics) {
    File out = openFile(destination, "wb");
    if (!out) return false;
    if (diagnostics) std::fprintf(diagnostics, "compress size  %d\n", 9);
    Compressor compressor;
    bool ok = true;
    auto drain = [&](bool all) {
        auto& bytes = compressor.output();
        // Whole packets only until the end, so that each write is a run of complete packets.
        const std::size_t n = all ? bytes.size() : bytes.size() / 256 * 256;
        if (n == 0) return;
        if (std::fwrite(bytes.data(), 1, n, out.get()) != n) {
            if (diagnostics) std::fputs("Output file write error.\n", diagnostics);
            ok = false;
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    };
    if (File in = openFile(source, "rb")) {
        std::vector<std::uint8_t> chunk(1 << 16);
        std::size_t n;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
            compressor.feed({chunk.data(), n});
            if (compressor.output().size() >= (1 << 16)) drain(false);
        }
        ok = ok && !std::ferror(in.get());
    } else {
        ok = false;
    }
    compressor.finish();
    drain(true);
    if (std::fclose(out.release()) != 0) ok = false;
    return ok;
}

bool decompressFile(const std::string& source, const std::string& destination, std::FILE* diagnostics,
                    Expansion* result) {
    std::vector<std::uint8_t> stream;
    {
        File in = openFile(source, "rb");
        if (!in) return false;
        std::uint8_t chunk[1 << 16];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) stream.insert(stream.end(), chunk, chunk + n);
        if (std::ferror(in.get())) return false;
    }
    Expansion expansion = decompress(stream, diagnostics);
    File out = openFile(destination, "wb");
    bool ok = out != nullptr;
    if (out) {
        ok = std::fwrite(expansion.bytes.data(), 1, expansion.bytes.size(), out.get()) == expansion.bytes.size();
        ok = std::fclose(out.release()) == 0 && ok;
    }
    if (result) *result = std::move(expansion);
    return ok;
}

}  // namespace orvane::core::lzw
