#include "enemy/UnitKey.h"

#include <cstdio>

#include "enemy/ChapterTable.h"

namespace orvane::core {

std::string unitKey(const UnitAddress& a) {
    char key[32];
    std::snprintf(key, sizeof key, "C%02d-B%d-U%02d", a.chapter + 1, a.block, a.unit);
    return key;
}

std::optional<UnitAddress> parseUnitKey(std::string_view key) {
    const std::string copy(key);
    int chapter = 0, block = 0, unit = 0;
    char c = 0, b = 0, u = 0, rest = 0;
    if (std::sscanf(copy.c_str(), "%c%d-%c%d-%c%d%c", &c, &chapter, &b, &block, &u, &unit, &rest) != 6) return std::nullopt;
    if ((c | 0x20) != 'c' || (b | 0x20) != 'b' || (u | 0x20) != 'u') return std::nullopt;
    if (chapter < 1 || chapter > kChapterCount || block < 0 || unit < 0) return std::nullopt;
    const UnitAddress address{chapter - 1, block, unit};
    // Only the key's own spelling (in either case): "C4-B3-U0" is not a key the tables print.
    std::string upper = copy;
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch);
    if (unitKey(address) != upper) return std::nullopt;
    return address;
}

}  // namespace orvane::core
