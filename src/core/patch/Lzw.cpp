#include "core/patch/Lzw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/platform/Files.h"

namespace orvane::core::lzw {

// ---------------------------------------------------------------------------------------------
// Compressor.

Compressor::Compressor()
    : m_slots(new std::uint32_t[std::size_t{1} << kSlotBits]()),
      m_pair(new std::uint16_t[std::size_t{1} << 16]()),
      m_raw(1 << 12) {
    m_out.reserve(1 << 12);
    m_codes.put(kClearCode, m_raw.data());
}

[[gnu::always_inline]] inline void Compressor::Codes::put(int code, std::uint8_t* raw) {
    acc |= static_cast<std::uint64_t>(code) << accBits;
    accBits += bits;
    if (accBits >= 32) {
        const std::uint8_t word[4] = {
            static_cast<std::uint8_t>(acc), static_cast<std::uint8_t>(acc >> 8),
            static_cast<std::uint8_t>(acc >> 16), static_cast<std::uint8_t>(acc >> 24)};
        std::memcpy(raw + rawBytes, word, 4);
        rawBytes += 4;
        acc >>= 32;
        accBits -= 32;
    }
    // The width grows only after a code went out, never before: the code written while
    // free_code first exceeds the width's range is still written at the old width.
    if (freeCode > maxCode) {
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
    std::memset(m_slots.get(), 0, sizeof(std::uint32_t) << kSlotBits);
    m_lastChild.fill(0);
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
    // Each byte adds at most one code and one clear code of 12 bits each.
    reserveRaw(bytes.size() * 3 + 16);
    std::uint8_t* const raw = m_raw.data();
    Codes codes = m_codes;
    std::size_t i = 0;
    if (m_waiting < 0 && !bytes.empty()) m_waiting = bytes[i++];
    std::uint32_t waiting = static_cast<std::uint32_t>(m_waiting);
    std::uint32_t* const slots = m_slots.get();
    std::uint32_t* const lastChild = m_lastChild.data();
    std::uint16_t* const pair = m_pair.get();
    std::uint32_t* const stringOf = m_string.data();
    for (; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (waiting < 256) {
            const std::uint32_t key = waiting << 8 | c;
            const std::uint32_t candidate = pair[key];
            // Assigned (kFirstCode … freeCode − 1, one compare with unsigned wrap) and holding
            // the pair.
            if (candidate - std::uint32_t{kFirstCode} <
                    static_cast<std::uint32_t>(codes.freeCode - kFirstCode) &&
                stringOf[candidate] == key) {
                waiting = candidate;
                continue;
            }
            codes.put(static_cast<int>(waiting), raw);
            if (codes.freeCode < kMaxCodes) {
                const auto code = static_cast<std::uint32_t>(codes.freeCode++);
                pair[key] = static_cast<std::uint16_t>(code);
                stringOf[code] = key;
            } else {
                resetTable(codes, raw);
            }
            waiting = c;
            continue;
        }
        const std::uint32_t last = lastChild[waiting];
        if (last >> 12 == c + 1u) {
            waiting = last & 0xFFF;
            continue;
        }
        const std::uint32_t key = waiting << 8 | c;
        std::uint32_t h = (key * 0x9E3779B1u) >> (32 - kSlotBits);
        std::uint32_t slot;
        while ((slot = slots[h]) != 0 && slot >> 12 != key) h = (h + 1) & kMask;
        if (slot != 0) {
            lastChild[waiting] = (c + 1u) << 12 | (slot & 0xFFF);
            waiting = slot & 0xFFF;
            continue;
        }
        codes.put(static_cast<int>(waiting), raw);
        if (codes.freeCode < kMaxCodes) {
            const auto code = static_cast<std::uint32_t>(codes.freeCode++);
            slots[h] = key << 12 | code;
            stringOf[code] = key;  // also retires whatever pair the code held before
            lastChild[waiting] = (c + 1u) << 12 | code;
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

// ---------------------------------------------------------------------------------------------
// Decompressor. Codes are read as the classic GIF reader does (two carried bytes before each
// packet, a 24-bit window); each code's string is written in one go, back to front.

Decompressor::Decompressor(std::span<const std::uint8_t> stream, std::FILE* diagnostics)
    : m_src(stream), m_diag(diagnostics) {
    init();
}

Decompressor::Decompressor(ByteSource source, std::FILE* diagnostics, std::size_t inputLimit)
    : m_source(std::move(source)), m_inBuf(1 << 16), m_inputLeft(inputLimit), m_diag(diagnostics) {
    init();
}

void Decompressor::init() {
    if (m_diag) std::fprintf(m_diag, "decompress size  %d\n", 9);
    for (int c = 0; c < 256; ++c) {
        m_length[static_cast<std::size_t>(c)] = 1;
        m_first[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
}

void Decompressor::diag(const char* line) {
    if (m_diag) std::fputs(line, m_diag);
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
    diag("Premature end of file!\n");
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
        diag("Corrupt data in LZWReadByte check 1.\n");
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
            diag("Corrupt data in LZWReadByte check 2.\n");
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
    // While a whole string fits, strings go straight into `out`; the last few kilobytes go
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

Expansion decompress(std::span<const std::uint8_t> stream, std::FILE* diagnostics) {
    Expansion result;
    Decompressor d(stream, diagnostics);
    d.readAll(result.bytes);
    result.endCode = d.endedByEndCode();
    result.repairs = d.repairs();
    return result;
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

// ---------------------------------------------------------------------------------------------
// Files.

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File openFile(const std::string& path, const char* mode) {
    return File(platform::openStream(path, mode), &std::fclose);
}
}  // namespace

StreamSource streamSource(std::FILE* in) {
    return [in](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        const std::size_t n = std::fread(into.data(), 1, into.size(), in);
        if (n == 0 && std::ferror(in)) return std::nullopt;
        return n;
    };
}

bool compressStream(const StreamSource& source, const StreamSink& sink, std::FILE* diagnostics) {
    if (diagnostics) std::fprintf(diagnostics, "compress size  %d\n", 9);
    Compressor compressor;
    bool ok = true;
    auto drain = [&](bool all) {
        auto& bytes = compressor.output();
        // Whole packets only until the end, so that each write is a run of complete packets.
        const std::size_t n = all ? bytes.size() : bytes.size() / 256 * 256;
        if (n == 0) return;
        if (ok && !sink({bytes.data(), n})) {
            if (diagnostics) std::fputs("Output file write error.\n", diagnostics);
            ok = false;
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    };
    std::vector<std::uint8_t> chunk(1 << 16);
    for (;;) {
        const std::optional<std::size_t> n = source(chunk);
        if (!n) {
            ok = false;
            break;
        }
        if (*n == 0) break;
        compressor.feed({chunk.data(), *n});
        if (compressor.output().size() >= (1 << 16)) drain(false);
    }
    compressor.finish();
    drain(true);
    return ok;
}

bool decompressStream(const StreamSource& source, const StreamSink& sink, std::FILE* diagnostics,
                      FileExpansion* result) {
    bool readError = false;
    Decompressor d(
        [&source, &readError](std::uint8_t* into, std::size_t size) -> std::size_t {
            const std::optional<std::size_t> n = source({into, size});
            if (!n) readError = true;
            return n.value_or(0);
        },
        diagnostics);
    bool ok = true;
    FileExpansion expansion;
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[1 << 16]);
    std::size_t n;
    while ((n = d.read({piece.get(), std::size_t{1} << 16})) > 0) {
        expansion.bytes += n;
        if (ok && !sink({piece.get(), n})) ok = false;
    }
    expansion.endCode = d.endedByEndCode();
    expansion.repairs = d.repairs();
    if (result) *result = expansion;
    return ok && !readError;
}

bool compressFile(const std::string& source, const std::string& destination,
                  std::FILE* diagnostics) {
    File out = openFile(destination, "wb");
    if (!out) return false;
    std::FILE* const outFile = out.get();
    const StreamSink sink = [outFile](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), outFile) == bytes.size();
    };
    // A source that cannot be opened gives the stream of an empty input, and a failure.
    File in = openFile(source, "rb");
    const StreamSource empty = [](std::span<std::uint8_t>) -> std::optional<std::size_t> {
        return 0;
    };
    bool ok =
        compressStream(in ? streamSource(in.get()) : empty, sink, diagnostics) && in != nullptr;
    if (std::fclose(out.release()) != 0) ok = false;
    return ok;
}

bool decompressFile(const std::string& source, const std::string& destination,
                    std::FILE* diagnostics, FileExpansion* result) {
    File in = openFile(source, "rb");
    if (!in) return false;
    File out = openFile(destination, "wb");
    if (!out) {
        // As before: the stream is still read through for its report.
        const StreamSink none = [](std::span<const std::uint8_t>) { return false; };
        decompressStream(streamSource(in.get()), none, diagnostics, result);
        return false;
    }
    std::FILE* const outFile = out.get();
    const StreamSink sink = [outFile](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), outFile) == bytes.size();
    };
    bool ok = decompressStream(streamSource(in.get()), sink, diagnostics, result);
    ok = std::fclose(out.release()) == 0 && ok;
    return ok;
}

}  // namespace orvane::core::lzw
