#pragma once

#include <array>

namespace orvane::gui {

// The captions of the 14 weapon levels, in the order of the unit record, as the ally and the
// enemy page both show them.
inline constexpr std::array<const char*, 14> kProficiencyCaptions = {
    "短剑", "剑", "枪",   "斧",   "弓",   "石弓", "炎",
    "雷",   "风", "神圣", "黑暗", "Ｓ盾", "Ｍ盾", "Ｌ盾"};

}  // namespace orvane::gui
