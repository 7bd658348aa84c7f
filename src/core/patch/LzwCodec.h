#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::core::lzw {

// The patch stream: variable-width LZW as GIF uses it for image data. Codes 0–255 are bytes,
// 256 clears the table, 257 ends the stream, 258–4095 name strings in order of creation; codes
// are 9 to 12 bits wide, packed least significant bit first, and the packed bytes are cut into
// packets of a count byte (1–255) and that many bytes. Every packet but the last holds 255
// bytes; no empty packet ends the stream.

inline constexpr int kClearCode = 256;
inline constexpr int kEndCode = 257;
inline constexpr int kFirstCode = 258;
inline constexpr int kMaxCodes = 4096;

// Compresses a stream fed in pieces. The compressed bytes collect in output() until taken.
class Compressor {
public:
    Compressor();
    void feed(std::span<const std::uint8_t> bytes);
    // Writes the last code, the end code and the last packet. Feed nothing after it.
    void finish();
    std::vector<std::uint8_t>& output() {
        packetize(false);
        return m_out;
    }
    // The next code the table would assign (258–4096).
    int freeCode() const { return m_codes.freeCode; }

private:
    friend std::vector<std::uint8_t> packCodes(std::span<const std::uint16_t> codes);
    // Code width, table fill and the bit accumulator. feed() works on a local copy, which the
    // compiler keeps in registers (byte stores into the output could alias a member).
    struct Codes {
        int bits = 9;
        int maxCode = 511;
        int freeCode = kFirstCode;
        std::uint64_t acc = 0;  // the bits not yet stored, fewer than eight after each put()
        int accBits = 0;
        std::size_t rawBytes = 0;
        // Appends a code; `raw` has room for eight more bytes.
        void put(int code, std::uint8_t* raw);
    };

    void feedSlice(std::span<const std::uint8_t> bytes);
    void resetTable(Codes& codes, std::uint8_t* raw);
    void reserveRaw(std::size_t moreBytes);
    void packetize(bool all);

    static constexpr int kSlotBits = 13;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    // The string table, in one block so that the compressing loop reaches every part of it
    // from one register. The stream depends only on which strings the table holds, not on how
    // they are found.
    struct Table {
        // The child each code of a string table saw last, (byte + 1) << 12 | code, 0 for none:
        // the strings of a run that repeats (the zeros between tables, a record met again) are
        // found with one load. Cleared for a code when it is assigned.
        std::array<std::uint32_t, kMaxCodes> lastChild;
        std::array<std::uint32_t, kMaxCodes> string;  // code → prefix << 8 | byte
        // Longer strings in a small open-addressing hash that stays in the first-level cache:
        // each slot packs (prefix << 8 | byte) << 12 | code, 0 when empty.
        std::array<std::uint32_t, kSlots> hash;
        // Strings of two bytes, found directly: pair[first << 8 | second] names a candidate
        // code, which counts only while it is assigned and really holds that pair (`string`).
        // So this part needs no clearing when the string table starts over.
        std::array<std::uint16_t, 1 << 16> pair;
    };
    std::unique_ptr<Table> m_table;
    Codes m_codes;
    int m_waiting = -1;               // −1 before the first byte
    std::vector<std::uint8_t> m_raw;  // packed code bytes not yet cut into packets
    std::vector<std::uint8_t> m_out;
};

// How a decompression ended.
struct Expansion {
    std::vector<std::uint8_t> bytes;
    bool endCode = false;  // the stream ended with its end code, not by running out
    int repairs = 0;       // corrupt codes taken as 0 (the "check 1" and "check 2" cases)
};

// Where a decompressor takes its stream from when it is not all in memory: fills up to `size`
// bytes at `into` and returns how many it gave, 0 at the end.
using ByteSource = std::function<std::size_t(std::uint8_t* into, std::size_t size)>;

// Where a decompressor's diagnostic lines go (each without its line break), when anywhere.
using Diagnostics = std::function<void(std::string_view line)>;

// Expands a stream. Never reads or writes outside its buffers and always ends: at the end code,
// at a zero count, where the data runs out or a packet is shorter than its count (keeping what
// was decoded), or at a code chain that cannot be a real string. `diagnostics`, when given,
// receives the decompressor's lines.
class Decompressor {
public:
    explicit Decompressor(std::span<const std::uint8_t> stream, Diagnostics diagnostics = {});
    // Pulls the stream from `source` in pieces, taking at most `inputLimit` bytes of it in all;
    // a stream that would need more ends there, as if the data had run out.
    explicit Decompressor(ByteSource source, Diagnostics diagnostics = {},
                          std::size_t inputLimit = SIZE_MAX);

    // Next byte (0–255), or kEndCode once the stream has ended (and on every call after).
    int next();
    // Expands into `out` until it is full or the stream ends; returns the bytes written, fewer
    // than out.size() only at the end. Memory stays bounded whatever the stream expands to.
    std::size_t read(std::span<std::uint8_t> out);
    // Appends every remaining byte to `out`.
    void readAll(std::vector<std::uint8_t>& out);
    int repairs() const { return m_repairs; }
    bool endedByEndCode() const { return m_endedByEndCode; }

    // After the end code: how many packets followed it before a zero count or the end of the
    // data, and whether a zero count ended them.
    int packetsAfterEnd() const { return m_packetsAfterEnd; }
    bool terminated() const { return m_terminated; }
    // The stream's raw bytes after that zero count (a trailer), up to `size`.
    std::size_t readTrailing(std::uint8_t* into, std::size_t size) { return take(into, size); }

private:
    // The scalar state the decoding loop works on. read() keeps a copy in registers, which
    // the byte stores of the output could otherwise force back to memory after every byte.
    struct Cursor {
        int bitPos = 0;
        int bitCount = 0;
        int width = 9;
        int limit = 512;
        int maxCode = kFirstCode;
        // Kept per decompressor, so that two expansions never disturb each other.
        int prev = 0;
        int firstByte = 0;
        bool firstCall = true;
        bool ended = false;
    };
    // The string of one code: the string of `code`, and the previous first byte after it when
    // `appendFirst` is set; `length` bytes in all, 0 at the end of the stream.
    struct String {
        int length = 0;
        int code = 0;
        bool appendFirst = false;
        std::uint8_t oldFirstByte = 0;
    };

    void init();
    std::size_t take(std::uint8_t* into, std::size_t size);
    bool pull();
    int readCode(Cursor& k);
    int refill();
    String nextString(Cursor& k);
    String decodeCode(int code, Cursor& k);
    void addString(Cursor& k);
    void decodeInto(const String& s, std::uint8_t* end) const;
    int clearAndReadFirst(Cursor& k);
    void finishAtEndCode();
    std::size_t servePending(std::uint8_t* out, std::size_t room);
    void diag(std::string_view line);

    // The stream: the piece at hand, and where more comes from.
    std::span<const std::uint8_t> m_src;
    std::size_t m_srcPos = 0;
    ByteSource m_source;
    std::vector<std::uint8_t> m_inBuf;
    std::size_t m_inputLeft = SIZE_MAX;
    Diagnostics m_diag;
    Cursor m_cursor;

    std::array<std::uint16_t, kMaxCodes> m_prefix{};
    std::array<std::uint8_t, kMaxCodes> m_suffix{};
    std::array<std::uint16_t, kMaxCodes> m_length{};  // bytes in the string of each code
    std::array<std::uint8_t, kMaxCodes> m_first{};    // first byte of the string of each code
    // The string of the last code, served byte by byte by next() and where read() runs out
    // of room.
    std::array<std::uint8_t, kMaxCodes + 1> m_pending{};
    int m_pendingAt = 0;
    int m_pendingEnd = 0;

    // Two carried bytes, up to 255 packet bytes, and slack for the 24-bit code window.
    std::array<std::uint8_t, 2 + 255 + 8> m_buf{};
    int m_lastByte = 2;
    bool m_outOfPackets = false;
    bool m_endedByEndCode = false;
    bool m_terminated = false;
    int m_packetsAfterEnd = 0;
    int m_repairs = 0;
};

// Packs a sequence of codes into a stream as a decompressor reads it: 9 bits after each clear
// code, one bit more whenever the table the codes build reaches 512, 1024 or 2048 entries.
// No code is checked; this is how tests and fuzzing make streams that no compressor would.
std::vector<std::uint8_t> packCodes(std::span<const std::uint16_t> codes);

// The longest stream the compressor can make of `inputBytes` bytes: every byte its own 12-bit
// code, a clear code for every table filled, the end code, and a count byte per 255 bytes.
constexpr std::size_t longestStream(std::size_t inputBytes) {
    const std::size_t codes = inputBytes + inputBytes / (kMaxCodes - kFirstCode) + 4;
    const std::size_t data = (codes * 12 + 7) / 8;
    return data + (data + 254) / 255;
}

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input);
Expansion decompress(std::span<const std::uint8_t> stream, const Diagnostics& diagnostics = {});

}  // namespace orvane::core::lzw
