/*
 * Streams the tables one after another into a single running SHA-256, so changing the order or
 * framing of what is fed in changes the result for the same data.
 */
#include "core/tables/Fingerprint.h"

#include "core/platform/Hash.h"

namespace orvane::core::tables {

std::optional<std::string> tablesFingerprint(const ReadSource& read, std::uint64_t base,
                                             const std::string& programDir, bool reference) {
    platform::Hasher hash(platform::HashKind::Sha256);
    const auto text = [&hash](const std::string& s) {
        hash.update({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    };
    for (const Table* table : allTables()) {
        const auto side = readSide(*table, read, base, programDir, reference);
        // A hash over only the tables that could be read would pass for a full fingerprint.
        if (!side) return std::nullopt;
        // Count and keys are taken from the side just read, whose records they index.
        const Table& t = side->table();
        text(t.name + "\n");
        for (int i = 0; i < t.count; ++i) {
            const auto record = side->data.record(i);
            text(t.recordKey(i) + "\n");
            const auto n = static_cast<std::uint32_t>(record.size());
            // Shifts fix the byte order on every machine: 300 gives 2C 01 00 00.
            const std::uint8_t length[4] = {
                static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
            hash.update(length);
            hash.update(record);
        }
    }
    const auto digest = hash.finish();
    if (digest.empty()) return std::nullopt;
    return platform::hexDigits(digest);
}

}  // namespace orvane::core::tables
