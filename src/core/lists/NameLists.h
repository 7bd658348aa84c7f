#pragma once

#include <string>
#include <vector>

namespace orvane::core {

// The game's names, in UTF-8, compiled into the program. Entry n of a list is what a record's
// number n (or the number the using page derives) stands for; texts are kept byte for byte,
// trailing spaces included. Every entry has a GBK form.

const std::vector<std::string>& itemNames();              // 643: item number, 0 = no item
const std::vector<std::string>& itemNamesWithoutEmpty();  // 642: item number − 1
const std::vector<std::string>&
itemNamesWithGroupLetters();                             // 643: group letters before 12 entries
const std::vector<std::string>& classNames();            // 244: class index
const std::vector<std::string>& skillNames();            // 91: skill number, 0 = no skill
const std::vector<std::string>& allyNames();             // 35: ally character number
const std::vector<std::string>& allyAndSkillNames();     // 125: allies 0–34, skill k at k + 34
const std::vector<std::string>& chapterNames();          // 41: chapter number
const std::vector<std::string>& weaponTypeNames();       // 25: item type code
const std::vector<std::string>& weaponEffectNames();     // 18: weapon effect list entry
const std::vector<std::string>& accessoryEffectNames();  // 11: accessory effect list entry
const std::vector<std::string>& enemyActionNames();      // 16: enemy behaviour code
const std::vector<std::string>& moveTypeNames();         // 15: movement type of a class
const std::vector<std::string>& horseNames();            // 13: horse entry, 0 = no horse
const std::vector<std::string>& weaponRankNames();       // 7: rank code, 0 = S … 6 = F

// Entry `n` of `list`, or an empty text when n is outside it.
const std::string& nameAt(const std::vector<std::string>& list, int n);

}  // namespace orvane::core
