#include "core/lists/SkillFlags.h"

#include "core/lists/ListResource.h"
#include "core/lists/NameLists.h"

namespace orvane::core::SkillFlags {

const std::string& caption(int bit) {
    static const std::vector<std::string>& captions = listResource().at("SkillCaptions");
    return nameAt(captions, bit);
}

bool test(std::span<const std::uint8_t, kFieldBytes> field, int bit) {
    return (field[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
}

void set(std::span<std::uint8_t, kFieldBytes> field, int bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    auto& byte = field[static_cast<std::size_t>(bit / 8)];
    byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

}  // namespace orvane::core::SkillFlags
