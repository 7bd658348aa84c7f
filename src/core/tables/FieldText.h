#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/tables/Sheet.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// `text` without the spaces at its ends (list entries carry trailing spaces).
std::string_view trimmedView(std::string_view text);

// A field's value as written in a dump: the entry's text for list fields (the number when it
// has no entry), else the number; empty for an absent value.
std::string formatValue(const Field& field, std::int64_t value);

// Digits alone, with a minus sign before them or not, and few enough that they cannot
// overflow: a number as a dump writes it.
bool plainNumber(std::string_view text, std::int64_t& value);
// Whether a cell's text is `current` exactly as a dump writes it (most cells of a dump are):
// the answer of `cellValue` without its work.
bool cellHolds(const Field& field, std::string_view text, std::int64_t current);

// The value a cell stands for in `field`, where the record holds `current` now: a list entry
// by its text (spaces at the ends aside) or number, a whole number in the field's range, or
// `current` as it is written; nothing when it stands for no value the field takes.
std::optional<std::int64_t> cellValue(const Field& field, std::string_view text,
                                      std::optional<std::int64_t> number, std::int64_t current);
inline std::optional<std::int64_t> cellValue(const Field& field, const Cell& cell,
                                             std::int64_t current) {
    return cellValue(field, cell.text, cell.number, current);
}
// What a field takes, for a message about `typed`.
std::string acceptedValues(const Field& field, std::string_view typed);
// The field's value as a changeset writes it: as a dump does, but the number where the entry's
// text names more than one entry of its list.
std::string exactValue(const Field& field, std::int64_t value);

}  // namespace orvane::core::tables
