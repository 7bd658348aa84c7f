#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables/Table.h"

namespace orvane::core::tables {

// Finding records and what uses them, over the tables' own descriptions: names, keys and the
// lists their fields take their values from.

// Text as it is compared when searching: full-width letters, digits and signs as their ASCII
// forms, half-width katakana as full-width (with their voicing marks joined), hiragana as
// katakana, ASCII letters in lower case, and no spaces at either end.
std::string searchForm(std::string_view utf8);

// The records of `table` whose name holds `text` (compared in their search forms), or whose
// key is `text` as the table commands print it, in the table's order. An empty text finds
// nothing.
std::vector<int> findRecords(const Table& table, std::string_view text);

// What can be looked up by its users.
enum class Referent { Item, Class, Skill, Portrait };
std::optional<Referent> referentNamed(
    std::string_view word);  // "item", "class", "skill", "portrait"
const char* referentName(Referent referent);

// The number `text` names: a number in the referent's range (items 1–642, classes 0–243, skills
// 1–90, portraits 0–686), or a name of its list (compared in search forms) that names one entry.
// Nothing, with the reason in `why`, otherwise.
std::optional<int> referentNumber(Referent referent, std::string_view text, std::string& why);
// The name of that number in its list (nothing for a portrait).
std::string referentLabel(Referent referent, int number);

// One use: a record of the table and the field that holds the referent.
struct Use {
    int index = 0;
    std::string field;
};
// Where `number` is used in the records of `table`: an item in a field chosen from the item
// list (slots, inventory, the personal weapon table), a class in one chosen from the class
// list, a skill in its skill flag or a learned-skill field, a portrait in a "portrait" field.
std::vector<Use> usesOf(const Table& table, const TableData& data, Referent referent, int number);

}  // namespace orvane::core::tables
