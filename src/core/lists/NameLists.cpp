/*
 * Gives out the name lists held by the parsed list resource, and builds three derived ones from
 * them on first use. The lists live in static storage, so the returned references stay valid and
 * repeated calls copy nothing. Derived lists work on copies, leaving the source sections
 * unchanged.
 */
#include "core/lists/NameLists.h"

#include <cstdlib>
#include <map>
#include <string_view>

#include "core/lists/ListResource.h"

namespace orvane::core {
namespace {

// `name` must match a section heading exactly; a missing one ends the program instead of returning
// an empty list.
const std::vector<std::string>& section(const char* name) {
    const auto& sections = listResource();
    const auto it = sections.find(name);
    if (it == sections.end())
        std::abort();  // the resource is compiled in; a missing list is a build fault
    return it->second;
}

}  // namespace

const std::vector<std::string>& itemNames() { return section("ItemNames"); }
const std::vector<std::string>& classNames() { return section("ClassNames"); }
const std::vector<std::string>& skillNames() { return section("SkillNames"); }
const std::vector<std::string>& allyNames() { return section("AllyNames"); }
const std::vector<std::string>& chapterNames() { return section("ChapterNames"); }
const std::vector<std::string>& weaponTypeNames() { return section("WeaponTypeNames"); }
const std::vector<std::string>& weaponEffectNames() { return section("WeaponEffectNames"); }
const std::vector<std::string>& accessoryEffectNames() { return section("AccessoryEffectNames"); }
const std::vector<std::string>& enemyActionNames() { return section("EnemyActionNames"); }
const std::vector<std::string>& moveTypeNames() { return section("MoveTypeNames"); }
const std::vector<std::string>& horseNames() { return section("HorseNames"); }
const std::vector<std::string>& weaponRankNames() { return section("WeaponRankNames"); }

// Dropping entry 0 shifts every item down by one, so item 5 is found at index 4. The source list
// must have at least one entry for begin() + 1 to be valid.
const std::vector<std::string>& itemNamesWithoutEmpty() {
    static const std::vector<std::string> list(itemNames().begin() + 1, itemNames().end());
    return list;
}

const std::vector<std::string>& itemNamesWithGroupLetters() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names = itemNames();
        // Each line of the section is "entry<TAB>letter"; the parser keeps the letter as the text
        // and the entry number as its index.
        const auto& letters = section("ItemGroupLetters");
        // Entries with no letter are gaps in the section and keep their plain name. The highest
        // entry number in the letters must lie within the item names, as names[entry] is not
        // range-checked.
        for (std::size_t entry = 0; entry < letters.size(); ++entry) {
            if (!letters[entry].empty()) names[entry] = letters[entry] + names[entry];
        }
        return names;
    }();
    return list;
}

const std::vector<std::string>& allyAndSkillNames() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names = allyNames();
        // Skill 0 is left out, so with 35 allies at 0 to 34, skill 1 follows directly at 35.
        names.insert(names.end(), skillNames().begin() + 1, skillNames().end());
        return names;
    }();
    return list;
}

// The sign is tested before the cast, so -1 gives the empty text instead of a huge index. The
// result refers into `list` or to a shared static string; do not pass a temporary list and keep
// the reference.
const std::string& nameAt(const std::vector<std::string>& list, int n) {
    static const std::string empty;
    return n >= 0 && static_cast<std::size_t>(n) < list.size() ? list[static_cast<std::size_t>(n)]
                                                               : empty;
}

}  // namespace orvane::core
