/*
 * Converts the 84-byte personal weapon table to entries and back, both ways through the one-entry
 * codec, so that a table and a single entry share one layout. packed works on decoded entries and
 * touches no bytes.
 */
#include "core/item/PersonalWeapons.h"

#include <algorithm>

namespace orvane::core::personalweapons {

Entry decodeEntry(std::span<const std::uint8_t, kEntryBytes> entry) {
    return {static_cast<int>(kItem.read(entry)), static_cast<int>(kOwner.read(entry))};
}

void encodeEntry(const Entry& e, std::span<std::uint8_t, kEntryBytes> entry) {
    kItem.write(entry, e.item);
    kOwner.write(entry, e.owner);
}

Table decode(std::span<const std::uint8_t, kBytes> bytes) {
    Table t;
    for (std::size_t e = 0; e < t.size(); ++e)
        t[e] = decodeEntry(bytes.subspan(e * kEntryBytes).first<kEntryBytes>());
    return t;
}

Bytes encode(const Table& table) {
    Bytes out{};
    for (std::size_t e = 0; e < table.size(); ++e)
        encodeEntry(table[e], std::span(out).subspan(e * kEntryBytes).first<kEntryBytes>());
    return out;
}

Table packed(const Table& table) {
    // Starts with every entry empty, so the places behind the last copied one need no filling.
    Table out{};
    std::copy_if(table.begin(), table.end(), out.begin(),
                 [](const Entry& e) { return !e.empty(); });
    return out;
}

Bytes defaultBytes() { return encode(kDefaults); }

}  // namespace orvane::core::personalweapons
