/*
 * Answers where a table's records lie, how they are named, and which tables exist. Most of the
 * record methods split on `units`: with it they ask the unit list, without it they count records
 * from firstNumber. The lookups at the end go through one ordered array of functions, and a
 * table's place in that array is its place in allTables().
 */
#include "core/tables/Table.h"

#include <algorithm>
#include <charconv>

#include "core/lists/NameLists.h"
#include "core/tables/EnemyUnits.h"

namespace orvane::core::tables {

// The match is exact, including case. Callers must test for -1 before using the result as a
// position.
int Table::fieldIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName) return static_cast<int>(i);
    }
    return -1;
}

// A layout function takes precedence; otherwise records lie at even steps. With offset 1000,
// backupOffset 5000 and stride 24, index 2 gives 24 bytes at 1048 and at 5048. The index is not
// checked here, and it is widened before multiplying so that the product cannot overflow an int.
std::vector<Region> Table::regions(int index) const {
    if (functions.layout) return functions.layout(*this, index);
    const auto at = static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(stride);
    return {{offset + at, backupOffset + at, static_cast<std::size_t>(stride)}};
}

// The reverse of indexOfKey: with firstNumber 1, index 0 is written "1" and reads back as 0.
std::string Table::recordKey(int index) const {
    return units ? units->key(index) : std::to_string(index + firstNumber);
}

std::optional<int> Table::indexOfKey(std::string_view text) const {
    if (units) {
        // As the table writes it: its letters upper case.
        const auto address = parseUnitKey(text);
        // Refuses lower-case c, b or u even if the key parses, so that a record has no second
        // spelling by case.
        if (!address || text.find_first_of("cbu") != std::string_view::npos) return std::nullopt;
        return units->indexOf(*address);
    }
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // from_chars reads a minus sign but no plus, so one plus is dropped first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), number);
    // The number must fill the whole text: "12a" stops early and is refused, as is a number too
    // large for an int.
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
    // With firstNumber 1 and count 5, "5" gives index 4 while "0" and "6" give nothing.
    if (number < firstNumber || number >= firstNumber + count) return std::nullopt;
    return number - firstNumber;
}

std::string Table::keyRange() const {
    if (keyed()) return "a key " + keyForm + " of a record of this image";
    return "a record number " + std::to_string(firstNumber) + "–" +
           std::to_string(firstNumber + count - 1);
}

std::string Table::label(int index) const {
    return units ? chapterNames()[static_cast<std::size_t>((*units)[index].chapter)]
                 : std::string();
}

// Tables with an empty foundIn have no old keys to explain or restore, so both methods answer
// nothing for them.
std::optional<std::string> Table::explainKey(std::string_view text) const {
    return foundIn.empty() ? std::nullopt : explainOldEnemyKey(text);
}

std::optional<std::vector<Region>> Table::restoreKey(std::string_view key) const {
    return foundIn.empty() ? std::nullopt : restoreChapterKey(key);
}

std::string Table::namesProblem() const { return units ? units->namesProblem() : std::string(); }

// Without units this is false and `out` is left untouched.
bool Table::takeBound(TableData& out) const { return units && units->takeBound(out); }

namespace {

// The tables in their order, each built the first time it is asked for: a script or a command
// that names one table does not build the others (their fields, lists and texts).
constexpr const Table& (*kTables[])() = {&classesTable, &itemsTable,           &alliesTable,
                                         &growthTable,  &personalWeaponsTable, &enemiesTable};

}  // namespace

// The first call builds every table; later calls return the same list. stackTables compares these
// addresses, so they also serve as the tables' identity.
const std::vector<const Table*>& allTables() {
    static const std::vector<const Table*> tables = [] {
        std::vector<const Table*> out;
        for (const auto table : kTables) out.push_back(&table());
        return out;
    }();
    return tables;
}

int tablePlace(std::string_view name) {
    // Stops at the match, so the tables after it are not asked for.
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        if (kTables[i]().name == name) return static_cast<int>(i);
    }
    return -1;
}

const Table* findTable(std::string_view name) {
    const int place = tablePlace(name);
    return place < 0 ? nullptr : &kTables[static_cast<std::size_t>(place)]();
}

}  // namespace orvane::core::tables
