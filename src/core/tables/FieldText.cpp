// A field's value as a dump writes it, and a cell's text back into a value: the two directions
// side by side, so that what is written is what is read.
#include "core/tables/FieldText.h"

#include <charconv>

namespace orvane::core::tables {

std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string formatValue(const Field& field, std::int64_t value) {
    if (value == kAbsent) return {};
    if (field.list && value >= 0 && value < static_cast<std::int64_t>(field.list->size()))
        return (*field.list)[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

namespace {

// A whole number as people and spreadsheets write it: "9", "+9", and "9.0" or "9.00" where a
// float column gave it; a fraction is no whole number.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmedView(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        text = text.substr(0, point);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The entries of a list that a cell could mean: equal once spaces are trimmed on both sides.
std::vector<std::size_t> entriesMatching(const Field& field, std::string_view text) {
    std::vector<std::size_t> out;
    text = trimmedView(text);
    if (text.empty()) return out;
    for (std::size_t i = 0; i < field.list->size(); ++i) {
        if (trimmedView((*field.list)[i]) == text) out.push_back(i);
    }
    return out;
}

// A few entries near what was typed, for the message: those that begin alike or hold it.
std::string nearEntries(const Field& field, std::string_view text) {
    text = trimmedView(text);
    std::vector<std::string> near;
    if (!text.empty()) {
        for (std::size_t i = 0; i < field.list->size() && near.size() < 5; ++i) {
            const std::string_view entry = trimmedView((*field.list)[i]);
            const std::size_t head = std::min<std::size_t>(text.size(), 3);
            if (!entry.empty() && (entry.find(text) != std::string_view::npos ||
                                   text.find(entry) != std::string_view::npos ||
                                   entry.substr(0, head) == text.substr(0, head)))
                near.push_back(std::string(entry) + " (" + std::to_string(i) + ")");
        }
    }
    std::string out;
    for (const std::string& n : near) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

std::string acceptedValues(const Field& field, std::string_view typed) {
    std::string range = std::to_string(field.min) + "–" + std::to_string(field.max);
    if (field.list) {
        const auto matches = entriesMatching(field, typed);
        if (matches.size() > 1) {
            std::string which;
            for (std::size_t i : matches) which += (which.empty() ? "" : ", ") + std::to_string(i);
            return "more than one entry of its list is written so: give its number (" + which + ")";
        }
        const std::string near = nearEntries(field, typed);
        return "an entry of its list or its number " + range +
               (near.empty() ? " (none of its entries is written like it)" : "; near it: " + near);
    }
    return field.min == 0 && field.max == 1 ? std::string("0 or 1") : "a whole number " + range;
}

// `current` is accepted as it is even where the page could not show it (a type without an
// entry, say).
std::optional<std::int64_t> cellValue(const Field& field, std::string_view text,
                                      std::optional<std::int64_t> number, std::int64_t current) {
    if (current == kAbsent) return std::nullopt;
    // The value as dumped, compared without making its text (most cells of a dump are).
    const bool hasEntry =
        field.list && current >= 0 && current < static_cast<std::int64_t>(field.list->size());
    if (!number && hasEntry && text == (*field.list)[static_cast<std::size_t>(current)])
        return current;
    // The value as it is, written without the spaces its entry carries ("バルムンク" for
    // "バルムンク "): kept, even where another entry is written exactly so; a spreadsheet that
    // trims every cell must not move a record to that other entry.
    if (field.list && !number && !trimmedView(text).empty() &&
        trimmedView(text) == trimmedView(formatValue(field, current)))
        return current;
    if (field.list && !number) {
        // The entry as written, or the one entry equal to it once spaces are trimmed (entries
        // carry trailing spaces, which spreadsheets and hands drop).
        for (std::size_t i = 0; i < field.list->size(); ++i) {
            if ((*field.list)[i] == text && !text.empty()) return static_cast<std::int64_t>(i);
        }
        const auto matches = entriesMatching(field, text);
        if (matches.size() == 1) return static_cast<std::int64_t>(matches[0]);
        if (matches.size() > 1) return std::nullopt;
    }
    std::optional<std::int64_t> v = number ? number : parseInteger(text);
    if (v && *v == current) return current;
    if (!v && field.min == 0 && field.max == 1) {
        if (text == "true") v = 1;
        if (text == "false") v = 0;
    }
    if (!v) return std::nullopt;
    if (*v == current || (*v >= field.min && *v <= field.max)) return v;
    return std::nullopt;
}

std::string exactValue(const Field& field, std::int64_t value) {
    std::string text = formatValue(field, value);
    if (field.list && value != kAbsent && entriesMatching(field, text).size() > 1)
        return std::to_string(value);
    return text;
}

}  // namespace orvane::core::tables
