#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::core {

// An enemy unit's key as the tables print it: "C10-B3-U00" is chapter 10 of the chapter list
// (counted from 1, as the map files are), its unit block 3 and the block's first unit (both
// counted from 0, as the image holds them). No spreadsheet turns it into a date or a number.
struct UnitAddress {
    int chapter = 0;  // place in the chapter list, from 0
    int block = 0;
    int unit = 0;
};

std::string unitKey(const UnitAddress& address);
// The address a key names (letters in either case); nothing for anything else.
std::optional<UnitAddress> parseUnitKey(std::string_view key);

}  // namespace orvane::core
