#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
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
    std::vector<std::uint8_t>& output() { return m_out; }
    // The next code the table would assign (258–4096).
    int freeCode() const { return m_freeCode; }

private:
    struct Slot {
        std::uint32_t key;    // prefix code << 8 | suffix byte
        std::uint16_t code;
        std::uint16_t epoch;  // a slot of an older epoch is empty: a table reset costs nothing
    };
    static constexpr int kSlotBits = 14;

    void putCode(int code);
    void putByte(std::uint8_t byte);
    void resetTable();

    std::vector<Slot> m_slots;
    std::uint16_t m_epoch = 1;
    int m_bits = 9;
    int m_maxCode = 511;
    int m_freeCode = kFirstCode;
    int m_waiting = -1;  // −1 before the first byte
    std::uint64_t m_acc = 0;
    int m_accBits = 0;
    std::size_t m_countAt = 0;  // where the count byte of the open packet goes
    int m_packetBytes = 0;
    std::vector<std::uint8_t> m_out;
};

// How a decompression ended.
struct Expansion {
    std::vector<std::uint8_t> bytes;
    bool endCode = false;           // the stream ended with its end code, not by running out
    int repairs = 0;                // corrupt codes taken as 0 (the "check 1" and "check 2" cases)
};

// Expands a stream. Never reads or writes outside its buffers and always ends: at the end code,
// at a zero count, where the data runs out or a packet is shorter than its count (keeping what
// was decoded), or at a code chain that cannot be a real string. `diagnostics`, when given,
// receives the decompressor's lines.
class Decompressor {
public:
    Decompressor(std::span<const std::uint8_t> stream, std::FILE* diagnostics = nullptr);

    // Next byte (0–255), or kEndCode once the stream has ended (and on every call after).
    int next();
    int repairs() const { return m_repairs; }
    bool endedByEndCode() const { return m_endedByEndCode; }

private:
    int readCode();
    bool refill();
    int clearAndReadFirst();
    int finishAtEndCode();
    void diag(const char* line);

    std::span<const std::uint8_t> m_src;
    std::size_t m_srcPos = 0;
    std::FILE* m_diag;

    int m_width = 9;
    int m_limit = 512;
    int m_maxCode = kFirstCode;
    std::array<std::uint16_t, kMaxCodes> m_prefix{};
    std::array<std::uint8_t, kMaxCodes> m_suffix{};
    std::array<std::uint8_t, kMaxCodes> m_stack{};
    int m_sp = 0;
    // Kept per decompressor, so that two expansions never disturb each other.
    int m_prev = 0;
    int m_firstByte = 0;

    // Two carried bytes, up to 255 packet bytes, and slack for the 24-bit code window.
    std::array<std::uint8_t, 2 + 255 + 8> m_buf{};
    int m_lastByte = 2;
    int m_bitPos = 0;
    int m_bitCount = 0;
    bool m_outOfPackets = false;
    bool m_firstCall = true;
    bool m_ended = false;
    bool m_endedByEndCode = false;
    int m_repairs = 0;
};

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input);
Expansion decompress(std::span<const std::uint8_t> stream, std::FILE* diagnostics = nullptr);

// File operations. compressFile: creates `destination` (nothing happens when it cannot), feeds
// it `source` (a source that cannot be opened gives a stream of a clear and an end code only).
// decompressFile: nothing happens when `source` cannot be opened; otherwise writes every decoded
// byte to `destination`. Diagnostics go to `diagnostics` (standard output by default). Both
// return false when a file could not be opened, read or written whole.
bool compressFile(const std::string& source, const std::string& destination,
                  std::FILE* diagnostics = stdout);
bool decompressFile(const std::string& source, const std::string& destination,
                    std::FILE* diagnostics = stdout, Expansion* result = nullptr);

}  // namespace orvane::core::lzw
