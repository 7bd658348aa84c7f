#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/tables/Compare.h"

namespace orvane::core::tables {

// The tables fingerprint of an image: the SHA-256, in lower-case hex, of the game data the editor
// edits, so that two images of the same data have the same one whatever their size and whatever
// lies around it. Taken over every table's live records, the tables in the order of allTables()
// (classes, items, allies, growth, personal_weapons, enemies), each as its name and a line end,
// then each record (in its order: by number, or the enemy units as found, by chapter, block and
// place) as its key, a line end, its length in bytes (4 bytes, little-endian) and its bytes.
// A few hundred kilobytes are read. With `reference`, the same of the reference copies (the
// enemy units found in the live blocks, read from their copies): what the image held before it
// was edited. Nothing on a short read.
std::optional<std::string> tablesFingerprint(const ReadSource& read, std::uint64_t base,
                                             const std::string& programDir, bool reference = false);

}  // namespace orvane::core::tables
