// A field's value as a dump writes it, and a cell's text back into a value: the two directions
// side by side, so that what is written is what is read.
#include "core/tables/FieldText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orvane::core::tables {

std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

namespace {

// Each entry of a list as it names that entry alone, made once for each list: the lists are the
// program's own, alive as long as it is.
struct ListTexts {
    std::vector<std::string> texts;
    std::vector<bool> shared;
};

ListTexts makeTexts(const std::vector<std::string>& list) {
    std::unordered_map<std::string_view, int> count;
    for (const std::string& entry : list) ++count[trimmedView(entry)];
    ListTexts out;
    out.texts.reserve(list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string_view text = trimmedView(list[n]);
        const bool shared = !text.empty() && count[text] > 1;
        out.shared.push_back(shared);
        out.texts.push_back(shared ? std::string(text) + " (" + std::to_string(n) + ")" : list[n]);
    }
    return out;
}

const ListTexts& textsOf(const std::vector<std::string>& list) {
    static std::mutex guard;
    static std::map<const std::vector<std::string>*, std::unique_ptr<ListTexts>> made;
    const std::lock_guard lock(guard);
    auto& texts = made[&list];
    if (!texts || texts->texts.size() != list.size())
        texts = std::make_unique<ListTexts>(makeTexts(list));
    return *texts;
}

// A code point of brackets or a space at the end of `text`, taken off; false where there is none.
bool dropEnd(std::string_view& text, std::string_view ascii, std::string_view wide) {
    if (text.ends_with(ascii)) {
        text.remove_suffix(ascii.size());
        return true;
    }
    if (text.ends_with(wide)) {
        text.remove_suffix(wide.size());
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::pair<std::string_view, std::size_t>> numberedText(std::string_view text) {
    text = trimmedView(text);
    if (!dropEnd(text, ")", "）")) return std::nullopt;
    const std::size_t ascii = text.rfind('('), wide = text.rfind("（");
    const std::size_t open = ascii == std::string_view::npos  ? wide
                             : wide == std::string_view::npos ? ascii
                                                              : std::max(ascii, wide);
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view digits = trimmedView(text.substr(open + (text[open] == '(' ? 1 : 3)));
    std::string_view name = text.substr(0, open);
    while (dropEnd(name, " ", "　")) {
    }
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (name.empty() || digits.empty() || error != std::errc() ||
        end != digits.data() + digits.size())
        return std::nullopt;
    return std::pair{trimmedView(name), n};
}

const std::string& entryText(const std::vector<std::string>& list, std::size_t n) {
    return textsOf(list).texts.at(n);
}

const std::vector<std::string>& entryTexts(const std::vector<std::string>& list) {
    return textsOf(list).texts;
}

bool sharedEntry(const std::vector<std::string>& list, std::size_t n) {
    return textsOf(list).shared.at(n);
}

std::optional<std::size_t> numberedEntry(const std::vector<std::string>& list,
                                         std::string_view text) {
    const auto parts = numberedText(text);
    if (parts && parts->second < list.size() && trimmedView(list[parts->second]) == parts->first)
        return parts->second;
    return std::nullopt;
}

std::string formatValue(const Field& field, std::int64_t value) {
    if (value == kAbsent) return {};
    if (field.list && value >= 0 && value < static_cast<std::int64_t>(field.list->size()))
        return field.texts ? (*field.texts)[static_cast<std::size_t>(value)]
                           : entryText(*field.list, static_cast<std::size_t>(value));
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
            // Every number, then the first entries as a dump writes them, to be copied.
            std::string numbers, texts;
            for (std::size_t k = 0; k < matches.size(); ++k) {
                const char* sep = k ? ", " : "";
                numbers += sep + std::to_string(matches[k]);
                if (k < 12) texts += sep + entryText(*field.list, matches[k]);
            }
            return "more than one entry of its list is written so: give its number (" + numbers +
                   "), as a dump writes it: " + texts + (matches.size() > 12 ? ", …" : "");
        }
        if (const auto parts = numberedText(typed); parts && matches.empty()) {
            const std::size_t n = parts->second;
            if (n < field.list->size())
                return "entry " + std::to_string(n) + " of its list is " +
                       entryText(*field.list, n) + ", not " + std::string(parts->first);
            return "an entry of its list, numbered " + range;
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
    // "バルムンク "), or written as its entry is where other entries are written alike: kept (an
    // unchanged cell of a dump, or one a spreadsheet trimmed, changes nothing).
    if (hasEntry && !number && !trimmedView(text).empty() &&
        trimmedView(text) == trimmedView((*field.list)[static_cast<std::size_t>(current)]))
        return current;
    if (field.list && !number) {
        // An entry by its text with its number, "ランスナイト (26)"; the entry as written, or
        // the one entry equal to it once spaces are trimmed (entries carry trailing spaces,
        // which spreadsheets and hands drop). A text that several entries share names none.
        const auto matches = entriesMatching(field, text);
        if (matches.size() == 1) return static_cast<std::int64_t>(matches[0]);
        if (text.empty()) {
            // The empty text, as a dump and a changeset write the one entry that holds none
            // (an empty item slot; entries written alike carry their numbers).
            const std::vector<std::string>& texts =
                field.texts ? *field.texts : entryTexts(*field.list);
            const auto at = std::find(texts.begin(), texts.end(), std::string());
            if (at != texts.end() && std::find(at + 1, texts.end(), std::string()) == texts.end())
                return static_cast<std::int64_t>(at - texts.begin());
            return std::nullopt;
        }
        if (matches.size() > 1) return std::nullopt;
        if (numberedText(text)) {
            const auto n = numberedEntry(*field.list, text);
            if (!n) return std::nullopt;
            return static_cast<std::int64_t>(*n);
        }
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

}  // namespace orvane::core::tables
