#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orvane::core {

// The skill field of a class or enemy record: 12 bytes read as three little-endian 32-bit
// words, 30 skills in bits 0–29 of each; bits 30 and 31 of each word hold no skill. Bits are
// numbered over the whole field: bit n is bit n mod 8 of byte n div 8.
namespace SkillFlags {

inline constexpr int kFieldBytes = 12;
inline constexpr int kBits = 96;
inline constexpr int kSkills = 90;
using Field = std::array<std::uint8_t, kFieldBytes>;

// Bit of skill number `skill` (1–90), or −1 for any other number.
constexpr int bitOfSkill(int skill) {
    if (skill < 1 || skill > kSkills) return -1;
    return 32 * ((skill - 1) / 30) + (skill - 1) % 30;
}

// Skill number held by `bit`, or 0 for the six bits that hold none (30, 31, 62, 63, 94, 95).
constexpr int skillOfBit(int bit) {
    if (bit < 0 || bit >= kBits || bit % 32 >= 30) return 0;
    return 30 * (bit / 32) + bit % 32 + 1;
}

// The bits without a skill have hidden check boxes captioned "??".
constexpr bool isHiddenBit(int bit) { return bit >= 0 && bit < kBits && bit % 32 >= 30; }

// Check box id of `bit` on the class and enemy pages: 1013 + n below 8, 1021 + n from 8 on
// (the ids 1021–1028 in between belong to other controls).
constexpr int checkBoxOfBit(int bit) { return bit < 8 ? 1013 + bit : 1021 + bit; }

// Bit of check box `id`, or −1 when the id is not a skill box.
constexpr int bitOfCheckBox(int id) {
    if (id >= 1013 && id <= 1020) return id - 1013;
    if (id >= 1029 && id <= 1116) return id - 1021;
    return -1;
}

// Caption of the check box of `bit` (not always the skill's list name).
const std::string& caption(int bit);

// Inline: every record of a unit table is read and written skill by skill.
inline bool test(std::span<const std::uint8_t, kFieldBytes> field, int bit) {
    return (field[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
}
inline void set(std::span<std::uint8_t, kFieldBytes> field, int bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    auto& byte = field[static_cast<std::size_t>(bit / 8)];
    byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

}  // namespace SkillFlags
}  // namespace orvane::core
