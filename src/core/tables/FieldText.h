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
inline bool plainNumber(std::string_view text, std::int64_t& value) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (const char c : text) {
        const auto digit = static_cast<unsigned>(c) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        v = v * 10 + static_cast<std::int64_t>(digit);
    }
    value = negative ? -v : v;
    return true;
}

// Whether a cell's text is `current` exactly as a dump writes it (most cells of a dump are):
// the answer of `cellValue` without its work. Inline: it is asked of every cell.
inline bool cellHolds(const Field& field, std::string_view text, std::int64_t current) {
    if (current == kAbsent) return false;
    if (field.list && current >= 0 && current < static_cast<std::int64_t>(field.list->size()))
        return text == (*field.list)[static_cast<std::size_t>(current)];
    std::int64_t value = 0;
    return plainNumber(text, value) && value == current;
}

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
