#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tables/Sheet.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// `text` without the spaces at its ends (list entries carry trailing spaces).
std::string_view trimmedView(std::string_view text);

// The text that names entry `n` of `list` and no other: the entry as it is where no other entry
// is written like it (spaces at the ends aside), else the entry without those spaces and its
// number in brackets, "ランスナイト (26)" (23 class texts and 23 item texts of the game name
// several entries). Every dump, message and changeset writes an entry so.
const std::string& entryText(const std::vector<std::string>& list, std::size_t n);
// All of them, in the order of the list.
const std::vector<std::string>& entryTexts(const std::vector<std::string>& list);
// Whether another entry of `list` is written like entry `n`, spaces at the ends aside.
bool sharedEntry(const std::vector<std::string>& list, std::size_t n);
// A text of the form `entryText` gives to a shared entry, "ランスナイト (26)", taken apart: the
// text before the brackets (its spaces at the ends aside) and the number; nothing for another.
std::optional<std::pair<std::string_view, std::size_t>> numberedText(std::string_view text);
// The entry a text of the form `entryText` gives to a shared entry names: "ランスナイト (26)"
// (full-width brackets and any spaces before them too), where its text is the entry's. Nothing
// where the text is not of that form or its text is not that entry's.
std::optional<std::size_t> numberedEntry(const std::vector<std::string>& list,
                                         std::string_view text);

// A field's value as written in a dump: the entry's text for list fields as `entryText` writes
// it (the number when it has no entry), else the number; empty for an absent value.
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
    if (field.list && current >= 0 && current < static_cast<std::int64_t>(field.list->size())) {
        const auto n = static_cast<std::size_t>(current);
        return text == (*field.list)[n] ||
               text == (field.texts ? (*field.texts)[n] : entryText(*field.list, n));
    }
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
// The field's value as a changeset writes it: as a dump does, which names one entry.
inline std::string exactValue(const Field& field, std::int64_t value) {
    return formatValue(field, value);
}

}  // namespace orvane::core::tables
