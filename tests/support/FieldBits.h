#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tables/Table.h"

namespace orvane::test {

// Bits a field's value is written into beside its own: the riding flag follows the movement
// mode; a unit's agility is written as a whole signed byte.
inline std::vector<core::BitField> follows(const core::tables::Table& table,
                                           const std::string& field) {
    if (table.name == "classes" && field == "move_mode") return {{39, 1}};
    if (table.name == "allies" && field == "agility") return {{16 * 8 + 101, 3}};
    if (table.name == "enemies" && field == "agility") return {{101, 3}};
    return {};
}

// Whether bytes a and b of record `index` differ outside every field's bits and `also`.
template <class A, class B>
bool otherBitsDiffer(const core::tables::Table& table, int index, const A& a, const B& b,
                     const std::vector<core::BitField>& also) {
    std::vector<std::uint8_t> mask(a.size(), 0xFF);
    std::vector<core::BitField> bits = table.knownBits(index);
    bits.insert(bits.end(), also.begin(), also.end());
    for (const core::BitField& f : bits) {
        for (int bit = f.start; bit < f.end(); ++bit)
            mask[static_cast<std::size_t>(bit >> 3)] &=
                static_cast<std::uint8_t>(~(1u << (bit & 7)));
    }
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] ^ b[i]) & mask[i]) return true;
    return false;
}

}  // namespace orvane::test
