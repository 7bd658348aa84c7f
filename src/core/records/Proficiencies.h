#pragma once

#include <array>
#include <string_view>

namespace orvane::core {

// The weapon proficiencies in the order every record stores them, with the names the class and
// unit fields are written by ("max_dagger" on a class, "dagger" on a unit) and the unit pages'
// captions.
struct Proficiency {
    std::string_view name;
    std::string_view caption;
};
inline constexpr std::array<Proficiency, 14> kProficiencyNames = {{{"dagger", "短剑"},
                                                                   {"sword", "剑"},
                                                                   {"spear", "枪"},
                                                                   {"axe", "斧"},
                                                                   {"bow", "弓"},
                                                                   {"crossbow", "石弓"},
                                                                   {"fire", "炎"},
                                                                   {"thunder", "雷"},
                                                                   {"wind", "风"},
                                                                   {"holy", "神圣"},
                                                                   {"dark", "黑暗"},
                                                                   {"small_shield", "Ｓ盾"},
                                                                   {"medium_shield", "Ｍ盾"},
                                                                   {"large_shield", "Ｌ盾"}}};

}  // namespace orvane::core
