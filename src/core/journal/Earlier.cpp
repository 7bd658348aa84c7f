/*
 * Walks the journal backwards from the image's present bytes, undoing one finished write at a time
 * within the given spans, until the caller's test accepts a state.
 */
#include "core/journal/Earlier.h"

#include <algorithm>

namespace orvane::core::journal {

std::optional<std::vector<std::uint8_t>> earlierBytes(
    const std::vector<Entry>& entries, std::span<const Span> spans,
    std::span<const std::uint8_t> now,
    const std::function<bool(std::span<const std::uint8_t>)>& wanted) {
    std::vector<std::uint8_t> bytes(now.begin(), now.end());
    // Entries must come oldest first; bytes is never reset, so each step back builds on the later
    // writes already undone.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->state != State::Done || e->regions.empty()) continue;
        bool touched = false;
        // Regions of one entry do not overlap (the edit merges them), so their order is free.
        for (const Region& r : e->regions) {
            const std::uint64_t rEnd = r.position + r.before.size();
            std::size_t at = 0;
            for (const Span& s : spans) {
                // Span 100–109 and a region of 8 bytes at 96 share 100–103: before[4] to before[7]
                // go to the span's first four bytes.
                const std::uint64_t from = std::max(s.position, r.position);
                const std::uint64_t to = std::min(s.position + s.length, rEnd);
                if (from < to) {
                    std::copy_n(
                        r.before.begin() + static_cast<std::ptrdiff_t>(from - r.position),
                        static_cast<std::size_t>(to - from),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + (from - s.position)));
                    touched = true;
                }
                at += s.length;
            }
        }
        // An entry outside the spans left bytes unchanged, so there is no new state to test.
        if (touched && wanted(bytes)) return bytes;
    }
    return std::nullopt;
}

}  // namespace orvane::core::journal
