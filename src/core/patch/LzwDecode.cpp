#include <algorithm>
#include <cstring>
#include <memory>

#include "core/patch/LzwCodec.h"

namespace orvane::core::lzw {

// ---------------------------------------------------------------------------------------------
// Decompressor. Codes are read as the classic GIF reader does (two carried bytes before each
// packet, a 24-bit window); each code's string is written in one go, back to front.

Decompressor::Decompressor(std::span<const std::uint8_t> stream, Diagnostics diagnostics)
    : m_src(stream), m_diag(std::move(diagnostics)) {
    init();
}

Decompressor::Decompressor(ByteSource source, Diagnostics diagnostics, std::size_t inputLimit)
    : m_source(std::move(source)),
      m_inBuf(1 << 16),
      m_inputLeft(inputLimit),
      m_diag(std::move(diagnostics)) {
    init();
}

void Decompressor::init() {
    diag("decompress size  9");
    for (int c = 0; c < 256; ++c) {
        m_length[static_cast<std::size_t>(c)] = 1;
        m_first[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
}

void Decompressor::diag(std::string_view line) {
    if (m_diag) m_diag(line);
}

bool Decompressor::pull() {
    if (!m_source) return false;
    const std::size_t n = m_source(m_inBuf.data(), m_inBuf.size());
    if (n == 0) {
        m_source = nullptr;  // the end of the data stays the end
        return false;
    }
    m_src = {m_inBuf.data(), n};
    m_srcPos = 0;
    return true;
}

std::size_t Decompressor::take(std::uint8_t* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size && m_inputLeft > 0) {
        if (m_srcPos == m_src.size() && !pull()) break;
        const std::size_t n = std::min({size - got, m_src.size() - m_srcPos, m_inputLeft});
        std::memcpy(into + got, m_src.data() + m_srcPos, n);
        m_srcPos += n;
        m_inputLeft -= n;
        got += n;
    }
    return got;
}

int Decompressor::refill() {
    if (m_outOfPackets) return 0;
    m_buf[0] = m_buf[static_cast<std::size_t>(m_lastByte - 2)];
    m_buf[1] = m_buf[static_cast<std::size_t>(m_lastByte - 1)];
    std::uint8_t count = 0;
    if (take(&count, 1) != 1 || count == 0 || take(&m_buf[2], count) != count) {
        // A zero count, the end of the data, or a packet shorter than its count.
        m_outOfPackets = true;
        return 0;
    }
    m_lastByte = 2 + count;
    return count;
}

// Always inlined, like the other functions that take the cursor: its address must never leave
// the decoding loop, or the compiler keeps it in memory.
[[gnu::always_inline]] inline int Decompressor::readCode(Cursor& k) {
    if (k.bitPos + k.width > k.bitCount) {
        const int n = refill();
        if (n == 0) return -1;
        k.bitPos = k.bitPos - k.bitCount + 16;
        k.bitCount = (2 + n) * 8;
        // A code that still does not fit after one packet cannot come from a real stream (only
        // the last packet is short); ending there keeps every read inside the buffer.
        if (k.bitPos + k.width > k.bitCount) {
            m_outOfPackets = true;
            return -1;
        }
    }
    const std::size_t at = static_cast<std::size_t>(k.bitPos >> 3);
    const std::uint32_t window = m_buf[at] | static_cast<std::uint32_t>(m_buf[at + 1]) << 8 |
                                 static_cast<std::uint32_t>(m_buf[at + 2]) << 16;
    const int code = static_cast<int>((window >> (k.bitPos & 7)) & ((1u << k.width) - 1));
    k.bitPos += k.width;
    return code;
}

void Decompressor::finishAtEndCode() {
    if (!m_outOfPackets) {
        // Skip whatever packets follow, up to a zero count or the end of the data.
        std::uint8_t count = 0, skipped[255];
        while (take(&count, 1) == 1) {
            if (count == 0) {
                m_terminated = true;
                break;
            }
            ++m_packetsAfterEnd;
            if (take(skipped, count) != count) break;
        }
        m_outOfPackets = true;
    }
    diag("Premature end of file!");
}

[[gnu::always_inline]] inline int Decompressor::clearAndReadFirst(Cursor& k) {
    k.width = 9;
    k.limit = 512;
    k.maxCode = kFirstCode;
    int code;
    do {
        code = readCode(k);
    } while (code == kClearCode);
    if (code == kEndCode) m_endedByEndCode = true;  // a clear and an end code: no bytes at all
    if (code < 0 || code == kEndCode) {
        finishAtEndCode();
        k.ended = true;
        return -1;
    }
    if (code > kClearCode) {
        diag("Corrupt data in LZWReadByte check 1.");
        ++m_repairs;
        code = 0;
    }
    k.prev = k.firstByte = code;
    return code;
}

[[gnu::always_inline]] inline void Decompressor::addString(Cursor& k) {
    // The previous string followed by the first byte of the current one.
    if (k.maxCode >= kMaxCodes) return;
    const std::size_t fresh = static_cast<std::size_t>(k.maxCode);
    const std::size_t prev = static_cast<std::size_t>(k.prev);
    m_prefix[fresh] = static_cast<std::uint16_t>(k.prev);
    m_suffix[fresh] = static_cast<std::uint8_t>(k.firstByte);
    m_first[fresh] = m_first[prev];
    m_length[fresh] = static_cast<std::uint16_t>(m_length[prev] + 1);
    if (++k.maxCode >= k.limit && k.width < 12) {
        ++k.width;
        k.limit <<= 1;
    }
}

[[gnu::always_inline]] inline Decompressor::String Decompressor::nextString(Cursor& k) {
    if (k.ended) return {};
    const int code = k.firstCall ? kClearCode : readCode(k);
    k.firstCall = false;
    return decodeCode(code, k);
}

[[gnu::always_inline]] inline Decompressor::String Decompressor::decodeCode(int code, Cursor& k) {
    String s;
    if (code == kClearCode) {
        s.code = clearAndReadFirst(k);
        s.length = s.code < 0 ? 0 : 1;
        return s;
    }
    if (code < 0 || code == kEndCode) {
        if (code == kEndCode) m_endedByEndCode = true;
        finishAtEndCode();
        k.ended = true;
        return s;
    }
    int incoming = code;
    if (code >= k.maxCode) {
        if (code > k.maxCode) {
            diag("Corrupt data in LZWReadByte check 2.");
            ++m_repairs;
            incoming = 0;
        }
        // The string of the previous code followed by its own first byte.
        s.appendFirst = true;
        s.oldFirstByte = static_cast<std::uint8_t>(k.firstByte);
        code = k.prev;
    }
    s.code = code;
    const std::size_t c = static_cast<std::size_t>(code);
    k.firstByte = m_first[c];
    s.length = m_length[c] + (s.appendFirst ? 1 : 0);
    addString(k);
    k.prev = incoming;
    return s;
}

inline void Decompressor::decodeInto(const String& s, std::uint8_t* end) const {
    std::uint8_t* p = end;
    if (s.appendFirst) *--p = s.oldFirstByte;
    std::size_t c = static_cast<std::size_t>(s.code);
    // Exactly length − 1 links, whatever the table holds: the writes stay inside the string.
    for (int links = m_length[c] - 1; links > 0; --links) {
        *--p = m_suffix[c];
        c = m_prefix[c];
    }
    *--p = static_cast<std::uint8_t>(c);
}

int Decompressor::next() {
    if (m_pendingAt < m_pendingEnd) return m_pending[static_cast<std::size_t>(m_pendingAt++)];
    const String s = nextString(m_cursor);
    if (s.length == 0) return kEndCode;
    decodeInto(s, m_pending.data() + s.length);
    m_pendingAt = 1;
    m_pendingEnd = s.length;
    return m_pending[0];
}

std::size_t Decompressor::servePending(std::uint8_t* out, std::size_t room) {
    const std::size_t n = std::min(room, static_cast<std::size_t>(m_pendingEnd - m_pendingAt));
    std::memcpy(out, m_pending.data() + m_pendingAt, n);
    m_pendingAt += static_cast<int>(n);
    return n;
}

std::size_t Decompressor::read(std::span<std::uint8_t> out) {
    std::uint8_t* const base = out.data();
    const std::size_t room = out.size();
    std::size_t size = servePending(base, room);
    // Strings go straight into `out`, without a check of their length while any string would
    // fit; in the last few kilobytes each is checked, and the one that does not fit goes
    // through the pending string, so that nothing is written past the end.
    const std::size_t directEnd = room > kMaxCodes ? room - kMaxCodes : 0;
    Cursor k = m_cursor;
    while (size < directEnd) {
        if (!k.firstCall && !k.ended) [[likely]] {
            const int code = readCode(k);
            if (static_cast<unsigned>(code) < 256u) [[likely]] {
                // A plain byte, the commonest code where the data does not repeat.
                k.firstByte = code;
                addString(k);
                k.prev = code;
                base[size++] = static_cast<std::uint8_t>(code);
                continue;
            }
            const String s = decodeCode(code, k);
            if (s.length == 0) break;
            size += static_cast<std::size_t>(s.length);
            decodeInto(s, base + size);
            continue;
        }
        const String s = nextString(k);
        if (s.length == 0) break;
        size += static_cast<std::size_t>(s.length);
        decodeInto(s, base + size);
    }
    while (size < room && !k.ended) {
        const String s = nextString(k);
        if (s.length == 0) break;
        if (static_cast<std::size_t>(s.length) <= room - size) {
            size += static_cast<std::size_t>(s.length);
            decodeInto(s, base + size);
            continue;
        }
        decodeInto(s, m_pending.data() + s.length);
        m_pendingAt = 0;
        m_pendingEnd = s.length;
        size += servePending(base + size, room - size);
    }
    m_cursor = k;
    return size;
}

void Decompressor::readAll(std::vector<std::uint8_t>& out) {
    // In pieces through a buffer of our own: the vector grows by what was decoded, never by
    // zero-filled room that the stream may not need.
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[1 << 16]);
    std::size_t n;
    while ((n = read({piece.get(), std::size_t{1} << 16})) > 0)
        out.insert(out.end(), piece.get(), piece.get() + n);
}

Expansion decompress(std::span<const std::uint8_t> stream, const Diagnostics& diagnostics) {
    Expansion result;
    Decompressor d(stream, diagnostics);
    d.readAll(result.bytes);
    result.endCode = d.endedByEndCode();
    result.repairs = d.repairs();
    return result;
}

}  // namespace orvane::core::lzw
