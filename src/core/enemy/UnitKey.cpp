#include "core/enemy/UnitKey.h"

#include <charconv>

#include "core/enemy/ChapterTable.h"

namespace orvane::core {

std::string unitKey(const UnitAddress& a) {
    // "C%02d-B%d-U%02d", made without a formatted print: a table makes one for every unit.
    std::string key = "C";
    const auto twoDigits = [&key](int value) {
        if (value >= 0 && value < 10) key += '0';
        key += std::to_string(value);
    };
    twoDigits(a.chapter + 1);
    key += "-B";
    key += std::to_string(a.block);
    key += "-U";
    twoDigits(a.unit);
    return key;
}

std::optional<UnitAddress> parseUnitKey(std::string_view key) {
    // "C10-B3-U00", letters in either case; anything else, or a number out of range, is no key.
    std::string upper(key.substr(0, 32));
    if (upper.size() != key.size()) return std::nullopt;
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch);
    std::string_view rest = upper;
    const auto number = [&rest](char letter) -> std::optional<int> {
        if (rest.empty() || rest.front() != letter) return std::nullopt;
        rest.remove_prefix(1);
        int value = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc{} || end == rest.data()) return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
        return value;
    };
    const auto chapter = number('C'), block = number('B'), unit = number('U');
    if (!chapter || !block || !unit || !rest.empty()) return std::nullopt;
    if (*chapter < 1 || *chapter > kChapterCount || *block < 0 || *unit < 0) return std::nullopt;
    const UnitAddress address{*chapter - 1, *block, *unit};
    // Only the key's own spelling: "C4-B3-U0" is not a key the tables print.
    if (unitKey(address) != upper) return std::nullopt;
    return address;
}

}  // namespace orvane::core
