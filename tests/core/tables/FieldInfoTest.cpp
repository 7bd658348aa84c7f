// What `fields` tells of a table: where each field lies (as the codecs write it), a JSON Schema
// of the table's JSON dump that agrees with what apply takes, and the fields a misspelt name meant.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "core/character/CharacterRecord.h"
#include "core/character/CharacterTable.h"
#include "core/class/ClassRecord.h"
#include "core/enemy/EnemyRecord.h"
#include "core/item/ItemRecord.h"
#include "core/item/PersonalWeapons.h"
#include "core/tables/FieldInfo.h"
#include "core/tables/FieldText.h"
#include "core/unit/UnitRecord.h"

namespace orvane::core::tables {
namespace {

// A stated field as its one place: the byte it begins in and its bits from bit 0 of that byte.
FieldPlace at(const char* part, const BitField& f, int shift = 0) {
    return {part, f.start / 8 + shift, f.start % 8, f.start % 8 + f.width - 1};
}

// Each table's places, found once.
const std::vector<std::vector<FieldPlace>>& placesOf(const Table& table) {
    static std::map<const Table*, std::vector<std::vector<FieldPlace>>> found;
    auto it = found.find(&table);
    if (it == found.end()) it = found.emplace(&table, fieldPlaces(table)).first;
    return it->second;
}

std::vector<FieldPlace> placesOf(const Table& table, const std::string& field) {
    const int f = table.fieldIndex(field);
    EXPECT_GE(f, 0) << field;
    return f < 0 ? std::vector<FieldPlace>{} : placesOf(table)[static_cast<std::size_t>(f)];
}

TEST(FieldPlaces, EachFieldLiesWhereItsCodecStatesIt) {
    struct Case {
        const Table& table;
        const char* field;
        std::vector<FieldPlace> expected;
    };
    const int slot3 = unitrecord::kSlotsAt + 2 * unitrecord::kSlotStride;
    const Case cases[] = {
        {classesTable(), "hit_points", {at("record", classfield::kHitPoints)}},
        {classesTable(), "max_thunder", {at("record", classfield::kProficiencies[7])}},
        // The riding flag follows the movement mode: written with it.
        {classesTable(),
         "move_mode",
         {at("record", classfield::kMoveMode), at("record", classfield::kRidingFlag)}},
        {classesTable(), "weapon_spear", {{"record", 9, 0, 0}}},  // bit 4 of the type bits
        {classesTable(),
         "skill_31",
         {{"record", classfield::kSkillByte + 4, 0, 0}}},  // skill 31 is bit 32 of the field
        {itemsTable(), "price", {at("record", itemfield::kPrice)}},
        {itemsTable(), "strength", {at("record", itemfield::kStrength)}},
        {itemsTable(), "rank", {at("record", itemfield::kRank)}},
        {itemsTable(), "flag_11", {{"record", itemfield::kFlagByte + 1, 3, 3}}},
        {itemsTable(), "weapon_effect", {at("record", itemfield::kEffectCode)}},
        {alliesTable(), "level", {at("record", unitfield::kLevel)}},
        {alliesTable(), "horse", {at("record", unitfield::kHorseItem)}},
        {alliesTable(), "slot3_item", {at("record", slotfield::kItem, slot3)}},
        {alliesTable(), "slot3_locked", {{"record", slot3 + 4, 2, 2}}},
        {alliesTable(),
         "inventory4_item",
         {at("record", slotfield::kItem, chartable::kInventoryAt + 3 * inventory::kEntryBytes)}},
        {alliesTable(), "sex", {at("growth record", growthfield::kSex)}},
        {alliesTable(), "learned6_skill", {at("growth record", growthfield::learnedSkill(5))}},
        {growthTable(), "agility_growth", {at("record", growthfield::kAgility)}},
        {personalWeaponsTable(), "owner", {at("record", personalweapons::kOwner)}},
        {enemiesTable(), "hp", {at("record", enemyfield::kHitPoints)}},
        {enemiesTable(), "light_wound", {{"record", enemyfield::kStatus.start / 8, 7, 7}}},
        {enemiesTable(), "slot3_item", {at("record", slotfield::kItem, slot3)}},
        {enemiesTable(), "behaviour8", {{"behaviour entry 8 code", 0, 0, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name + " " + c.field);
        const auto places = placesOf(c.table, c.field);
        ASSERT_EQ(places.size(), c.expected.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].part, c.expected[i].part);
            EXPECT_EQ(places[i].byte, c.expected[i].byte);
            EXPECT_EQ(places[i].firstBit, c.expected[i].firstBit);
            EXPECT_EQ(places[i].lastBit, c.expected[i].lastBit);
        }
    }
    // Every field of every table lies somewhere, and no two fields of a record share a bit but
    // those written together (the riding flag is the movement mode's alone).
    for (const Table* table : allTables()) {
        const auto& all = placesOf(*table);
        ASSERT_EQ(all.size(), table->fields.size());
        std::map<std::pair<std::string, int>, std::string> owner;  // (part, bit) → field
        for (std::size_t f = 0; f < all.size(); ++f) {
            const std::string& name = table->fields[f].name;
            EXPECT_FALSE(all[f].empty()) << table->name << " " << name;
            // The two effect lists share the effect code, as the page's two boxes do; the
            // unlimited range is a max range of 31.
            if (name == "accessory_effect" || name == "unlimited_range") continue;
            for (const FieldPlace& p : all[f]) {
                for (int bit = p.byte * 8 + p.firstBit; bit <= p.byte * 8 + p.lastBit; ++bit) {
                    const auto [it, fresh] = owner.try_emplace({p.part, bit}, name);
                    EXPECT_TRUE(fresh) << table->name << " " << name << " and " << it->second
                                       << " at " << p.part << " bit " << bit;
                }
            }
        }
    }
}

// The schema of each table's JSON dump: its keys are the dump's, its ranges the fields', and
// every text it lets through for a list field is one apply reads as an entry.
TEST(TableSchema, AgreesWithTheFieldsAndWithWhatApplyTakes) {
    for (const Table* table : allTables()) {
        SCOPED_TRACE(table->name);
        const auto schema = nlohmann::json::parse(tableSchema(*table));
        EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
        EXPECT_EQ(schema["properties"]["table"]["const"], table->name);
        const auto& records = schema["properties"]["records"];
        if (!table->bindsToImage()) {
            EXPECT_EQ(records["maxItems"], table->count);
        }
        const auto& record = records["items"];
        EXPECT_EQ(record["additionalProperties"], false);
        const auto& properties = record["properties"];
        EXPECT_EQ(properties.size(),
                  table->fields.size() + 3 + (table->labelColumn.empty() ? 0 : 1));
        EXPECT_TRUE(properties.contains("token"));
        for (const Field& field : table->fields) {
            SCOPED_TRACE(field.name);
            ASSERT_TRUE(properties.contains(field.name));
            // Each field's schema, or null (which leaves the value as it is).
            const auto& p = properties[field.name]["anyOf"][0];
            EXPECT_EQ(properties[field.name]["anyOf"][1]["type"], "null");
            if (!field.list && field.max > 1) {
                EXPECT_EQ(p["minimum"], field.min);
                EXPECT_EQ(p["maximum"], field.max);
                continue;
            }
            if (!field.list) continue;
            const std::string ref = p["$ref"];
            const auto& def = schema["$defs"][ref.substr(ref.rfind('/') + 1)]["anyOf"];
            EXPECT_EQ(def[0]["maximum"], field.list->size() - 1);
            const auto& texts = def[1]["enum"];
            for (std::size_t n = 0; n < field.list->size(); ++n) {
                EXPECT_NE(std::find(texts.begin(), texts.end(), entryText(*field.list, n)),
                          texts.end())
                    << n;
            }
            for (const std::string text : texts) {
                // Over a record holding another entry: each text names an entry by itself ("":
                // left as it is).
                const auto v = cellValue(field, text, std::nullopt, 1);
                EXPECT_TRUE(text.empty() || v) << text;
            }
        }
    }
}

TEST(FieldNames, AMisspeltNameIsAnsweredWithTheFieldsNearIt) {
    struct Case {
        const Table& table;
        const char* typed;
        const char* said;
    };
    const Case cases[] = {
        {itemsTable(), "base_atack", " (did you mean base_attack?)"},
        {itemsTable(), "Price", " (did you mean price?)"},
        {alliesTable(), "slot1_itme", " (did you mean slot1_item?)"},
        {classesTable(), "weapon_swords", " (did you mean weapon_sword?)"},
        {alliesTable(), "levle", " (did you mean level?)"},
        {itemsTable(), "attack", " (did you mean base_attack, extra_attack or attack_count?)"},
        {itemsTable(), "colour", ""},
        {itemsTable(), "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(didYouMean(c.table, c.typed), c.said) << c.typed;
}

}  // namespace
}  // namespace orvane::core::tables
