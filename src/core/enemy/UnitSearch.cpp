/*
 * Walks a unit block one 4-byte word at a time to collect the positions of its unit tags, and
 * scans the words from a record onward for its behaviour tags. Nothing is kept between calls. Both
 * scans rely on the read function zero-filling a short read, since zeros match no tag.
 */
#include "core/enemy/UnitSearch.h"

#include <algorithm>
#include <cstring>

namespace orvane::core {

using namespace unitsearch;

namespace {
bool isWord(const std::uint8_t* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }
}  // namespace

std::vector<std::uint64_t> findUnitTags(const ReadAt& read, std::uint64_t working,
                                        std::size_t wanted, std::size_t firstRead) {
    std::vector<std::uint64_t> tags;
    if (wanted == 0) return tags;
    std::vector<std::uint8_t> chunk;
    // Rounded down to a multiple of 4 and at least 4, so 1003 becomes 1000 and 2 becomes 4: no tag
    // is split between two reads, and a zero length cannot stall the loop.
    std::size_t next = std::max<std::size_t>(4, firstRead & ~std::size_t{3});  // whole words
    for (std::uint64_t done = 0; done < kLongestScan;) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(next, kLongestScan - done)));
        next = kChunk;
        const bool whole = read(working + done, chunk);
        for (std::size_t i = 0; i + 4 <= chunk.size(); i += 4) {
            if (isWord(&chunk[i], "UNIT")) {
                tags.push_back(working + done + i);
                if (tags.size() >= wanted) return tags;
            } else if (isWord(&chunk[i], "team")) {
                return tags;
            }
        }
        // Checked after the scan, so tags in the bytes that did arrive still count.
        if (!whole) return tags;  // the end of the image
        done += chunk.size();
    }
    return tags;
}

BehaviourSlots findBehaviours(const ReadAt& read, std::uint64_t record) {
    // 250 words, and the code byte of a tag in the last words beside them.
    UnitSpanBytes bytes{};
    read(record, bytes);
    return findBehaviours(bytes, record);
}

BehaviourSlots findBehaviours(std::span<const std::uint8_t, kUnitSpan> bytes,
                              std::uint64_t record) {
    BehaviourSlots slots{};
    for (int j = 0; j < kBehaviourWords; ++j) {
        const std::uint8_t* w = &bytes[static_cast<std::size_t>(4 * j)];
        if (w[0] == 'C' && w[1] == 'P' && w[2] == '2' && w[3] >= '1' && w[3] <= '8') {
            // A repeated tag overwrites its slot, so the last one found wins.
            BehaviourSlot& s = slots[static_cast<std::size_t>(w[3] - '1')];
            s.present = true;
            s.position = record + static_cast<std::uint64_t>(4 * j + kCodeAfterTag);
            // For the last word, j = 249, this reads byte 1006 of the 1,012.
            s.code = bytes[static_cast<std::size_t>(4 * j + kCodeAfterTag)];
        }
        // Without this stop, the tags of a following unit could fill this unit's slots.
        if (isWord(w, "UNIT") || isWord(w, "ENDC")) break;
    }
    return slots;
}

}  // namespace orvane::core
