#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records/BitField.h"

namespace orvane::core {

// Called only where a field's range does not fit its bits: being no constant expression, it
// stops the build at the definition that is wrong.
void fieldRangeExceedsItsBits();

// What the editor's pages and the command line accept for one field of a record: its name in
// dumps and on the command line, its range, and the bits of the record it is stored in. A field
// chosen from a list (a drop-down box, a set of radio buttons) names the list; its range is then
// the list's entries, 0 to the last. Each record states its fields once, beside its codec; the
// pages' data exchange, the tables and the diff all read them, so a range and its bits are
// written in one place, and a range wider than its bits does not build.
struct FieldDef {
    std::string_view name;
    int min = 0, max = 0;
    const std::vector<std::string>& (*list)() = nullptr;
    // What the page calls it, where its box has a caption of its own (empty where the core
    // does not know it).
    std::string_view caption{};
    // Where the value is stored; width 0 for a field that is no plain run of bits (a value
    // spread over flags, or one the codec derives).
    BitField bits{0, 0};

    consteval FieldDef(std::string_view name_, int min_, int max_,
                       const std::vector<std::string>& (*list_)() = nullptr,
                       std::string_view caption_ = {}, BitField bits_ = {0, 0})
        : name(name_), min(min_), max(max_), list(list_), caption(caption_), bits(bits_) {
        // A list field states 0..0 here (its range is its list's, known only when the program
        // runs), which any bits hold; the list's entries are checked against the bits by a test.
        if (bits.width > 0 && (min < bits.min() || max > bits.max())) fieldRangeExceedsItsBits();
    }
    // A field stored in `bits_`, stated first so that a record's definitions read as its map.
    consteval FieldDef(std::string_view name_, BitField bits_, int min_, int max_,
                       const std::vector<std::string>& (*list_)() = nullptr,
                       std::string_view caption_ = {})
        : FieldDef(name_, min_, max_, list_, caption_, bits_) {}

    int last() const { return list ? static_cast<int>(list().size()) - 1 : max; }
};

// A field of 0 and 1: a check box.
consteval FieldDef flagDef(std::string_view name, std::string_view caption = {}) {
    return {name, 0, 1, nullptr, caption};
}
// A check box stored in one bit of the record.
consteval FieldDef flagDef(std::string_view name, BitField bit, std::string_view caption = {}) {
    return {name, bit, 0, 1, nullptr, caption};
}

}  // namespace orvane::core
