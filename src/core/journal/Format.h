#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/Journal.h"
#include "core/platform/Files.h"

// The bytes of a journal file. A header names the image (its full path and size); then come the
// entries, each in a frame: its length, its CRC-32, the entry, and its length once more, so that
// the frames can be walked from either end and a frame cut short or damaged is found without
// trusting any one length.
namespace orvane::core::journal::format {

constexpr std::uint8_t kFirstVersion = 1;  // no header checksum; every entry counts as done
constexpr std::uint8_t kVersion = 2;
// An entry larger than this is no entry of ours (the largest, a patch import, is ~5 MB).
constexpr std::uint32_t kLargestEntry = 64u << 20;
// The little-endian 32-bit number in the four bytes at `b` (a frame's lengths).
std::uint32_t get32(const unsigned char* b);

struct Header {
    std::uint8_t version = kVersion;
    std::string imagePath;
    std::uint64_t imageSize = 0;
    // Entries that end at or before this offset came over from a first-version journal, which
    // knew no marks: they count as done.
    std::uint64_t carriedOverEnd = 0;
    std::uint64_t firstEntry = 0;  // where the first frame starts
};

std::string encodeHeader(const Header& header);  // always the current version

enum class HeaderRead { Missing, Ours, Damaged };
// The header of `file`: Missing for an empty file, Damaged for one that is not (or no longer)
// a journal header of a version this program reads.
HeaderRead readHeader(platform::File& file, Header& header);

// The bytes `entry` takes in its frame.
std::uint64_t frameSize(const Entry& entry);
// Writes `entry` in its frame at `at` of `file`: length, checksum, the entry, length once more.
// False when a write failed.
bool writeFrame(platform::File& file, std::uint64_t at, const Entry& entry);
std::optional<Entry> decodeEntry(std::string_view payload, bool withBytes);

struct Frame {
    std::uint64_t at = 0;      // where the frame starts
    std::uint32_t length = 0;  // of its payload
    std::uint64_t end() const { return at + 12 + length; }
};

struct Layout {
    std::vector<Frame> frames;    // the whole, readable frames in order
    std::vector<Damage> damaged;  // what lies between them and cannot be read
    std::uint64_t end = 0;        // where the next frame goes
    bool cutShort = false;        // the bytes from `end` on are a frame never finished
};

// Walks the frames from the header's end. `checkAll` reads every frame and checks its CRC and
// its entry; otherwise only the lengths are walked and the last frame alone is checked whole,
// which finds what a crash leaves (a last frame cut short) and damage to the framing at the
// cost of two small reads per entry.
Layout walk(platform::File& file, std::uint64_t first, bool checkAll);

// The payload of a frame, when it checks out.
std::optional<std::string> readPayload(platform::File& file, const Frame& frame);

// The frame that ends at `end`, when it checks out whole (both lengths, its checksum and its
// entry) and does not reach before `floor`; its payload in `payload` when asked.
std::optional<Frame> frameEndingAt(platform::File& file, std::uint64_t end, std::uint64_t floor,
                                   std::string* payload = nullptr);

// The id of the entry in a frame (0 when it cannot be read).
std::uint64_t idOf(platform::File& file, const Frame& frame);

// Whether the numbers of the `count` frames that end at `end`, going back (not before `floor`),
// fall from `above`: false when a whole frame's number is not below the one after it, an older
// frame found again. Frames are numbered one above the one before them.
bool numbersFall(platform::File& file, std::uint64_t end, std::uint64_t floor, std::uint64_t above,
                 int count);
// How many frames back the numbers are checked from where a reading or an append looks: a run
// of older frames found again is caught when it is shorter than this (a few small reads each).
constexpr int kNumbersChecked = 16;

}  // namespace orvane::core::journal::format
