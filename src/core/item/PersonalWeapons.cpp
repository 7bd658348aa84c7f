/*
 * Converts the personal weapon table between its 84 stored bytes and an array of entries, and
 * closes the gaps in it.
 */
#include "core/item/PersonalWeapons.h"

#include <algorithm>

namespace orvane::core::personalweapons {

Table decode(std::span<const std::uint8_t, kBytes> bytes) {
    Table t;
    for (std::size_t e = 0; e < t.size(); ++e) {
        // Entry e starts at byte 4e, so the bit positions of kItem and kOwner count from there.
        const auto entry = bytes.subspan(e * kEntryBytes, kEntryBytes);
        t[e] = {static_cast<int>(kItem.read(entry)), static_cast<int>(kOwner.read(entry))};
    }
    return t;
}

Bytes encode(const Table& table) {
    Bytes out{};
    for (std::size_t e = 0; e < table.size(); ++e) {
        const auto entry = std::span(out).subspan(e * kEntryBytes, kEntryBytes);
        kItem.write(entry, table[e].item);
        kOwner.write(entry, table[e].owner);
    }
    return out;
}

Table packed(const Table& table) {
    // Starts as all zeros, so the places left after the copied entries are already empty ones.
    Table out{};
    std::copy_if(table.begin(), table.end(), out.begin(),
                 [](const Entry& e) { return !e.empty(); });
    return out;
}

Bytes defaultBytes() { return encode(kDefaults); }

}  // namespace orvane::core::personalweapons
