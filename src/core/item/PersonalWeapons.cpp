#include "core/item/PersonalWeapons.h"

#include <algorithm>

namespace orvane::core::personalweapons {

namespace {
int signed16(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}
}  // namespace

Table decode(std::span<const std::uint8_t, kBytes> bytes) {
    Table t;
    for (std::size_t e = 0; e < t.size(); ++e) {
        const std::size_t at = e * kEntryBytes;
        t[e] = {signed16(bytes[at], bytes[at + 1]), signed16(bytes[at + 2], bytes[at + 3])};
    }
    return t;
}

Bytes encode(const Table& table) {
    Bytes out{};
    for (std::size_t e = 0; e < table.size(); ++e) {
        const std::size_t at = e * kEntryBytes;
        const auto item = static_cast<std::uint16_t>(table[e].item);
        const auto owner = static_cast<std::uint16_t>(table[e].owner);
        out[at] = static_cast<std::uint8_t>(item & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>(item >> 8);
        out[at + 2] = static_cast<std::uint8_t>(owner & 0xFF);
        out[at + 3] = static_cast<std::uint8_t>(owner >> 8);
    }
    return out;
}

Table packed(const Table& table) {
    Table out{};
    std::copy_if(table.begin(), table.end(), out.begin(), [](const Entry& e) { return !e.empty(); });
    return out;
}

Bytes defaultBytes() { return encode(kDefaults); }

}  // namespace orvane::core::personalweapons
