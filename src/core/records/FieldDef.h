#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::core {

// What the editor's pages and the command line accept for one field of a record: its name in
// dumps and on the command line, and its range. A field chosen from a list (a drop-down box, a
// set of radio buttons) names the list; its range is then the list's entries, 0 to the last.
// Each record states its fields once, beside its codec; the pages' data exchange and the
// tables both read them, so a range is written in one place.
struct FieldDef {
    std::string_view name;
    int min = 0, max = 0;
    const std::vector<std::string>& (*list)() = nullptr;
    // What the page calls it, where its box has a caption of its own (empty where the core
    // does not know it).
    std::string_view caption{};

    int last() const { return list ? static_cast<int>(list().size()) - 1 : max; }
};

// A field of 0 and 1: a check box.
constexpr FieldDef flagDef(std::string_view name, std::string_view caption = {}) {
    return {name, 0, 1, nullptr, caption};
}

}  // namespace orvane::core
