// The ranges the game's data takes, stated here apart from the field definitions, so that a
// range mistyped or widened there fails a test; and every field's two ends written into a
// record and read back, with no bit beyond the fields' own changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/tables/EnemyUnits.h"
#include "core/tables/Table.h"
#include "support/FieldBits.h"

namespace orvane::core::tables {
namespace {

struct Range {
    std::int64_t min, max;
    bool operator==(const Range&) const = default;
};
using Ranges = std::map<std::string, Range>;

// A group of fields that take one range: a weapon's proficiencies, a slot's uses.
void add(Ranges& r, const std::vector<std::string>& names, Range range) {
    for (const auto& n : names) r[n] = range;
}
const std::vector<std::string> kWeapons = {
    "dagger",  "sword", "spear", "axe",  "bow",          "crossbow",      "fire",
    "thunder", "wind",  "holy",  "dark", "small_shield", "medium_shield", "large_shield"};
std::vector<std::string> affixed(std::string_view prefix, const std::vector<std::string>& names,
                                 std::string_view suffix = {}) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(std::string(prefix) + n + std::string(suffix));
    return out;
}

// Numbered fields ("slot3_uses", "learned2_level") stand for their group ("slotN_uses").
std::string group(const std::string& name) {
    static const std::regex numbered("^(slot|inventory|learned)[0-9]+_");
    return std::regex_replace(name, numbered, "$1N_");
}

Ranges unitRanges() {
    Ranges r;
    r["name_index"] = {0, 1565};  // the lines of CharList.txt
    r["portrait"] = {0, 686};     // the cells of the portrait sheets
    add(r, {"strength", "defence", "agility", "magic"}, {-15, 15});  // personal modifiers
    add(r, {"shield_slot", "weapon_slot", "arrow_slot", "accessory_slot"}, {0, 8});  // 8 slots
    add(r, {"horse_hp", "horse_max_hp"}, {0, 1010});
    add(r, kWeapons, {0, 600});  // weapon levels: ten points a proficiency level up to 60
    r["experience"] = {0, 99};   // a level up at 100
    r["slotN_uses"] = {0, 101};
    return r;
}

std::map<std::string, Ranges> expected() {
    std::map<std::string, Ranges> t;
    Ranges& c = t["classes"];
    c["hit_points"] = {0, 50};
    add(c, {"strength", "agility", "magic"}, {0, 30});
    c["defence"] = {0, 60};
    c["movement"] = {0, 15};
    add(c, affixed("max_", kWeapons), {0, 60});

    Ranges& i = t["items"];
    i["base_attack"] = {0, 60};
    add(i, {"extra_attack", "min_range", "follow_ups"}, {0, 15});
    add(i, {"accuracy", "critical", "critical_taken"}, {0, 120});
    add(i, {"weight", "max_range"}, {0, 30});  // a range of 31 is "unlimited", a flag of its own
    i["level"] = {0, 60};
    i["quantity"] = {0, 101};
    i["attack_count"] = {1, 7};
    i["price"] = {0, 65535};
    add(i, {"strength", "agility", "spirit", "magic_defence"}, {-15, 15});
    add(i,
        {"defence", "fire_defence", "wind_defence", "thunder_defence", "holy_defence",
         "dark_defence"},
        {-30, 30});
    add(i, {"hit", "evasion"}, {-120, 120});
    i["effect_parameter"] = {0, 100};  // a percentage

    Ranges growth;
    add(growth,
        {"hp_growth", "strength_growth", "agility_growth", "defence_growth", "magic_growth"},
        {0, 100});  // percent a level
    add(growth,
        affixed("",
                {"dagger", "sword", "spear", "axe", "bow", "crossbow", "fire", "thunder", "wind",
                 "holy", "dark", "shield"},
                "_growth"),
        {0, 10});
    growth["learnedN_level"] = {0, 30};  // the allies' levels
    t["growth"] = growth;

    Ranges& a = t["allies"] = unitRanges();
    a.merge(Ranges(growth));
    a["level"] = {1, 30};
    a["personal_hp"] = {0, 50};
    a["inventoryN_uses"] = {0, 101};
    // The first slot's uses hold a whole byte; the game counts the others to 101.
    a["slotN_uses"] = {0, 255};

    Ranges& e = t["enemies"] = unitRanges();
    e["level"] = {1, 60};
    add(e, {"hp", "max_hp"}, {0, 100});

    t["personal-weapons"]["owner"] = {0, 1566};  // a line of CharList.txt, 0 for none
    return t;
}

// A field typed as a number (neither chosen from a list nor a check box nor a skill's flag).
bool typed(const Field& f) { return !f.list && !(f.min == 0 && f.max == 1); }

TEST(FieldRanges, EveryTypedFieldTakesTheRangeTheGameTakes) {
    const auto want = expected();
    for (const Table* table : allTables()) {
        SCOPED_TRACE(table->name);
        const Ranges& ranges = want.at(table->name);
        std::map<std::string, std::vector<Range>> seen;
        for (const Field& f : table->fields) {
            if (!typed(f)) continue;
            const std::string g = group(f.name);
            ASSERT_TRUE(ranges.contains(g)) << f.name << " has no range stated here";
            seen[g].push_back({f.min, f.max});
        }
        for (const auto& [name, range] : ranges) {
            ASSERT_TRUE(seen.contains(name)) << name;
            // A group's members take the stated range, but for the first slot's wider uses.
            const bool anyMatch = std::ranges::find(seen[name], range) != seen[name].end();
            EXPECT_TRUE(anyMatch) << name << " takes " << seen[name].front().min << ".."
                                  << seen[name].front().max;
            if (name != "slotN_uses" || table->name != "allies") {
                for (const Range& r : seen[name])
                    EXPECT_EQ(r, range) << name << " takes " << r.min << ".." << r.max;
            }
        }
    }
    // The allies' later slots stop at 101, as the other uses do.
    const Table& allies = alliesTable();
    const Field& second = allies.fields[static_cast<std::size_t>(allies.fieldIndex("slot2_uses"))];
    EXPECT_EQ(second.max, 101);
}

// The bytes of record `index`, all `fill`.
std::vector<std::uint8_t> recordOf(const Table& table, int index, std::uint8_t fill) {
    std::size_t bytes = 0;
    for (const Region& r : table.regions(index)) bytes += r.length;
    return std::vector<std::uint8_t>(bytes, fill);
}

TEST(FieldRanges, EachEndOfEveryFieldIsWrittenAndReadBackAlone) {
    for (const Table* listed : allTables()) {
        const Table table = listed->bindsToImage() ? sampleUnitTable() : *listed;
        SCOPED_TRACE(table.name);
        const int index = 0;
        // A record of zero bits as the codec leaves it once, so that only the field written
        // moves; a personal weapon entry has both its numbers or neither.
        std::vector<std::uint8_t> base = recordOf(table, index, 0);
        Values start = table.decode(index, base);
        if (table.name == "personal-weapons") start = {1, 1};
        table.encode(index, base, start);
        const Values before = table.decode(index, base);
        for (std::size_t f = 0; f < table.fields.size(); ++f) {
            const Field& field = table.fields[f];
            if (before[f] == kAbsent) continue;
            for (const std::int64_t end : {field.min, field.max}) {
                SCOPED_TRACE(field.name + " = " + std::to_string(end));
                std::vector<std::uint8_t> bytes = base;
                Values values = before;
                values[f] = end;
                table.encode(index, bytes, values);
                const Values after = table.decode(index, bytes);
                EXPECT_EQ(after[f], end);
                EXPECT_FALSE(test::otherBitsDiffer(table, index, base, bytes,
                                                   test::follows(table, field.name)));
                // Written again, the same values leave the same bytes.
                std::vector<std::uint8_t> again = bytes;
                table.encode(index, again, after);
                EXPECT_EQ(again, bytes);
            }
        }
    }
}

}  // namespace
}  // namespace orvane::core::tables
