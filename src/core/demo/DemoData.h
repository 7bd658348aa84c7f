#pragma once

// The demo class and item tables in memory, from which the demo units are made to agree with
// them: what a class may wield, how many uses an item has.
#include <string>
#include <vector>

#include "core/class/ClassRecord.h"
#include "core/demo/DemoTables.h"
#include "core/item/ItemRecord.h"
#include "core/lists/NameLists.h"

namespace orvane::core {

struct DemoData {
    std::vector<std::uint8_t> classes = demoClassTable();
    std::vector<std::uint8_t> items = demoItemTable();

    std::span<const std::uint8_t> classRecord(int index) const {
        return std::span(classes).subspan(static_cast<std::size_t>(index) * classtable::kStride,
                                          classtable::kStride);
    }
    std::span<const std::uint8_t, itemtable::kStride> item(int n) const {
        return std::span(items)
            .subspan(static_cast<std::size_t>(n - 1) * itemtable::kStride)
            .first<itemtable::kStride>();
    }
    int typeOf(int n) const { return static_cast<int>(itemfield::kType.read(item(n))); }
    int usesOf(int n) const { return static_cast<int>(itemfield::kQuantity.read(item(n))); }
};

// One of the items in [first, last] whose type passes `wanted`, chosen by the dice; 0 when
// there is none. Spare entries ("予备") are never chosen.
template <class Wanted>
inline int pickItem(const DemoData& data, Dice& dice, int first, int last, Wanted wanted) {
    std::vector<int> candidates;
    for (int n = first; n <= last; ++n) {
        const std::string& name = itemNames()[static_cast<std::size_t>(n)];
        if (name.find("予备") != std::string::npos || name.find("预备") != std::string::npos)
            continue;
        if (wanted(data.typeOf(n))) candidates.push_back(n);
    }
    if (candidates.empty()) return 0;
    return candidates[static_cast<std::size_t>(dice.roll(static_cast<int>(candidates.size())))];
}

}  // namespace orvane::core
