// The game's rules over the tables: each rule against a record that breaks it and the nearest
// record that must not, the demo image clean, and an image with one fault of every rule giving
// exactly those findings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "core/check/Check.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoImage.h"
#include "core/image/ImageFile.h"
#include "core/item/ItemRecord.h"
#include "core/item/PersonalWeapons.h"
#include "core/lists/NameLists.h"
#include "core/tables/FieldText.h"
#include "core/unit/UnitRecord.h"
#include "support/TestImage.h"

using namespace orvane::core;
using namespace orvane::core::tables;
using orvane::test::TempDir;

namespace {

// The lambda holds the image by reference, so the image must stay open and in scope for as long as
// the returned ReadSource is used.
ReadSource readerOf(ImageFile& image) {
    return
        [&image](std::uint64_t at, std::span<std::uint8_t> bytes) { return image.read(at, bytes); };
}

// The demo image with its CharList.txt, every table read.
struct Demo {
    // Members are built in declaration order: `path` is made from `dir`, so `dir` has to come
    // before it.
    TempDir dir;
    std::string path = dir.file("demo.iso");
    std::map<std::string, TableSide> sides;
    // These are EXPECT checks because googletest's ASSERT macros return from the enclosing
    // function with a void value, which a constructor does not allow.
    Demo() {
        EXPECT_TRUE(createDemoImage(path, nullptr));
        EXPECT_TRUE(writeDemoCharList(dir.path(), nullptr, nullptr));
        auto image = ImageFile::open(path, OpenMode::Read);
        for (const Table* t : allTables())
            sides[t->name] = *readSide(*t, readerOf(*image), 0, dir.path());
    }
};
// Built on the first call and shared by every later one in the process. It is const, so a test
// that changes a record must first copy the table's data or the record's bytes.
const Demo& demo() {
    static const Demo d;
    return d;
}

// An empty `starts` means records of equal size, found at index × stride. Otherwise `starts` holds
// byte offsets with one more entry than there are records: with starts {0, 40, 100}, record 1 is
// bytes 40–99. The span points into `data.bytes`, so writing through it changes the table, and it
// must not be kept after that vector is resized.
std::span<std::uint8_t> recordIn(TableData& data, int index) {
    const auto i = static_cast<std::size_t>(index);
    if (data.starts.empty()) return std::span(data.bytes).subspan(i * data.stride, data.stride);
    return std::span(data.bytes).subspan(data.starts[i], data.starts[i + 1] - data.starts[i]);
}

// The value is stored with no range check, which lets a test hand the codec a number that a rule
// should reject. On an unknown field name ASSERT_GE leaves this helper but not the calling test:
// the test is marked failed and goes on with `v` unchanged.
void set(const Table& t, Values& v, const std::string& field, std::int64_t value) {
    const int f = t.fieldIndex(field);
    ASSERT_GE(f, 0) << field;
    v[static_cast<std::size_t>(f)] = value;
}

// Looks classes up by their trimmed name, so the tests need no fixed class numbers. An unknown
// name marks the test failed and yields 0, which lets the caller run on to its own checks.
int classNamed(const char* name) {
    const auto& names = classNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (trimmedView(names[i]) == name) return static_cast<int>(i);
    ADD_FAILURE() << name;
    return 0;
}

using Change = std::function<void(const Table&, Values&)>;
using Raw = std::function<void(std::span<std::uint8_t>)>;

// A record of the demo changed: its values through the table's codec, then its bytes; its table
// and the others checked.
struct Changed {
    // `table` is a name in demo().sides and `key` is the text that Table::indexOfKey takes, such
    // as "0" for an ally or "C01-B0-U02" for an enemy.
    std::string table, key;
    // May be left empty, as in the cases that give only `raw`; the record is then decoded and
    // encoded with its values as they were.
    Change change;
    // Runs on the encoded bytes, after `change`, so the encoder cannot overwrite what it puts
    // there.
    Raw raw = {};
};

// The findings of the changed records, "RULE table key field", with `lines` lines of CharList.txt.
std::vector<std::string> findingsAfter(const std::vector<Changed>& changes,
                                       std::optional<int> lines = kDemoCharListLines) {
    // A fresh copy of the demo's tables for each call: the changes in one list add up in order,
    // but nothing carries over to the next call or into the shared demo.
    std::map<std::string, TableData> data;
    for (const auto& [name, side] : demo().sides) data[name] = side.data;
    for (const Changed& c : changes) {
        const Table& t = demo().sides.at(c.table).table();
        const auto index = t.indexOfKey(c.key);
        // A mistyped key fails the test here, and the return below keeps the empty optional from
        // being dereferenced.
        EXPECT_TRUE(index) << c.key;
        if (!index) return {};
        const auto record = recordIn(data[c.table], *index);
        Values v = t.decode(*index, record);
        if (c.change) c.change(t, v);
        t.encode(*index, record, v);
        if (c.raw) c.raw(record);
    }
    // The facts point at the copies, not at the demo, so a changed class or item record is also
    // what the rules look up for the units. `data` must outlive the checks; reading it with [] in
    // the loop moves no element, since map nodes stay in place.
    check::Facts facts{&data["classes"], &data["items"], lines};
    std::vector<std::string> out;
    // All tables are checked, not just the changed ones, so a side effect in another table shows
    // up too. The findings keep this order of tables, and the expected lists are compared in that
    // order.
    for (const Table* plain : allTables()) {
        const Table& t = demo().sides.at(plain->name).table();
        for (const check::Finding& f : check::checkTable(t, data[plain->name], facts))
            out.push_back(std::string(f.rule->id) + " " + f.table + " " + f.key + " " + f.field);
    }
    return out;
}

// The field list is captured by copy because the returned function runs long after the argument is
// gone. Fields are set in the order given.
Change values(std::vector<std::pair<std::string, std::int64_t>> fields) {
    return [fields](const Table& t, Values& v) {
        for (const auto& [name, value] : fields) set(t, v, name, value);
    };
}

// The unit record starts 16 bytes into the table's record, so the field is written through a
// subspan from there. Writing the raw item number reaches 529, one past the 517–528 that
// horseItemOf gives for entries 1 to 12.
Raw horse(int item) {
    return [item](std::span<std::uint8_t> r) {
        unitfield::kHorseItem.write(r.subspan(16, unitrecord::kBytes), item);
    };
}
// Writes item and owner straight into the record's bytes, so that either can be 0 while the other
// is not, as the E301 cases need.
Raw entry(int item, int owner) {
    return [item, owner](std::span<std::uint8_t> r) {
        personalweapons::kItem.write(r, item);
        personalweapons::kOwner.write(r, owner);
    };
}

// The quantity of the item in a slot of a record of the demo.
int quantityOf(const std::string& table, const std::string& key, const std::string& field) {
    // Follows the item number in the slot to that item's record. Item numbers start at 1 and
    // records at 0, so item 256 is record 255. The slot must hold an item: an empty one would ask
    // for record −1.
    const Table& t = demo().sides.at(table).table();
    const int index = *t.indexOfKey(key);
    const Values v = t.decode(index, demo().sides.at(table).data.record(index));
    const auto item = v[static_cast<std::size_t>(t.fieldIndex(field))];
    return static_cast<int>(itemfield::kQuantity.read(
        demo().sides.at("items").data.record(static_cast<int>(item) - 1)));
}

}  // namespace

// The baseline for the tests below: they compare whole lists of findings, so a finding in the
// unchanged demo would turn up in their results as well.
TEST(Check, TheDemoImageChecksClean) {
    for (const std::optional<int> lines :
         {std::optional<int>(kDemoCharListLines), std::optional<int>()})
        EXPECT_EQ(findingsAfter({}, lines), std::vector<std::string>{});
    auto image = ImageFile::open(demo().path, OpenMode::Read);
    // The same check by way of the image file instead of the tables in memory. The empty list at
    // the end names no table, which means all of them.
    const auto all = check::checkSource(readerOf(*image), 0, demo().dir.path(), {});
    ASSERT_TRUE(all);
    // googletest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(all->empty()) << check::describe(all->front());
}

// Each case is run twice from the unchanged demo: the fault must give exactly the findings listed,
// and a record just on the sound side of the limit must not raise the rule in question.
TEST(Check, EachRuleFiresOnItsFaultAndNotOnTheNearestSoundRecord) {
    const int mage = classNamed("マージ"), knight = classNamed("王国骑士");
    // Read from the demo's item table, so the uses case sits right at the limit whatever that
    // quantity is: `sword` uses pass, `sword + 1` do not.
    const int sword = quantityOf("allies", "0", "slot2_item");
    const struct {
        const char* what;
        Changed changed;
        std::vector<std::string> fault;  // with the change; without the fault, the near change
        Changed near;
    } cases[] = {
        {"weapon in a class that cannot wield it",
         {"allies", "0", values({{"class", mage}})},
         {"E101 allies 0 shield_slot", "E101 allies 0 weapon_slot"},
         {"allies", "0", values({{"class", knight}})}},
        {"a lance through the unit's own skill",
         {"allies", "2", values({{"class", knight}})},
         {"E101 allies 2 weapon_slot"},
         {"allies", "2", values({{"class", knight}, {"skill_59", 1}})}},
        {"an enemy's staff in a mage's hands",
         {"enemies", "C01-B0-U02", values({{"class", mage}})},
         {"E101 enemies C01-B0-U02 weapon_slot"},
         {"enemies", "C01-B0-U02", values({})}},
        {"equipped empty slot",
         {"allies", "0", values({{"weapon_slot", 5}})},
         {"E102 allies 0 weapon_slot"},
         {"allies", "0", values({{"weapon_slot", 0}})}},
        {"enemy's equipped empty slot",
         {"enemies", "C01-B0-U01", values({{"weapon_slot", 3}})},
         {"E102 enemies C01-B0-U01 weapon_slot"},
         {"enemies", "C01-B0-U01", values({{"weapon_slot", 1}})}},
        {"a shield as the weapon",
         {"allies", "0", values({{"weapon_slot", 4}})},
         {"E103 allies 0 weapon_slot"},
         {"allies", "0", values({{"weapon_slot", 2}})}},
        {"a shield beside an accessory",
         {"allies", "4", values({{"slot5_item", 340}, {"slot5_uses", 1}, {"shield_slot", 5}})},
         {"E101 allies 4 shield_slot", "E104 allies 4 accessory_slot"},
         {"allies", "4",
          values({{"slot5_item", 340},
                  {"slot5_uses", 1},
                  {"shield_slot", 5},
                  {"accessory_slot", 0}})}},
        {"an item with no record",
         {"allies", "0", values({{"slot5_item", 643}})},
         {"E111 allies 0 slot5_item"},
         {"allies", "0", values({{"slot5_item", 642}})}},
        {"in the inventory",
         {"allies", "0", values({{"inventory1_item", 643}})},
         {"E111 allies 0 inventory1_item"},
         {"allies", "0", values({{"inventory1_item", 500}, {"inventory1_uses", 1}})}},
        {"more uses than the quantity",
         {"allies", "0", values({{"slot2_uses", sword + 1}})},
         {"W112 allies 0 slot2_uses"},
         {"allies", "0", values({{"slot2_uses", sword}})}},
        {"a locked empty slot",
         {"allies", "0", values({{"slot5_locked", 1}})},
         {"W113 allies 0 slot5_locked"},
         {"allies", "0", values({{"slot2_locked", 1}})}},
        {"a class beyond the class table",
         {"enemies", "C01-B0-U00", values({{"class", 244}})},
         {"E201 enemies C01-B0-U00 class"},
         {"enemies", "C01-B0-U00", values({{"class", classNamed("ハイランダー")}})}},
        {"no class",
         {"enemies", "C01-B0-U00", values({{"class", -1}})},
         {"W202 enemies C01-B0-U00 class"},
         {"enemies", "C01-B0-U00", values({})}},
        {"a portrait beyond the sheets",
         {"enemies", "C01-B0-U00", values({{"portrait", 687}})},
         {"E203 enemies C01-B0-U00 portrait"},
         {"enemies", "C01-B0-U00", values({{"portrait", 686}})}},
        {"a name index beyond the lines read",
         {"allies", "0", values({{"name_index", 1566}})},
         {"E204 allies 0 name_index"},
         {"allies", "0", values({{"name_index", 1565}})}},
        {"a learned skill with no skill",
         {"growth", "0", values({{"learned1_skill", 91}})},
         {"E205 growth 0 learned1_skill"},
         {"growth", "0", values({{"learned1_skill", 90}})}},
        {"a horse that is no horse",
         {"allies", "0", {}, horse(529)},
         {"E206 allies 0 horse"},
         {"allies", "0", {}, horse(528)}},
        {"an item with no owner",
         {"personal-weapons", "1", {}, entry(256, 0)},
         {"E301 personal-weapons 1 owner"},
         {"personal-weapons", "1", {}, entry(0, 0)}},
        {"an owner with no item",
         {"personal-weapons", "1", {}, entry(0, 132)},
         {"E301 personal-weapons 1 item"},
         {"personal-weapons", "1", {}, entry(256, 132)}},
        {"an owner beyond the lines read",
         {"personal-weapons", "1", values({{"owner", 1567}})},
         {"E302 personal-weapons 1 owner"},
         {"personal-weapons", "1", values({{"owner", 1566}})}},
        {"a level the page refuses",
         {"allies", "0", values({{"level", 31}})},
         {"E001 allies 0 level"},
         {"allies", "0", values({{"level", 30}})}},
        {"an item type with no entry",
         {"items", "642", {}, [](std::span<std::uint8_t> r) { itemfield::kType.write(r, 25); }},
         {"E002 items 642 type"},
         {"items", "642", values({{"type", 24}})}},
        {"a behaviour code with no entry",
         {"enemies", "C01-B0-U00", values({{"behaviour1", 16}})},
         {"E002 enemies C01-B0-U00 behaviour1"},
         {"enemies", "C01-B0-U00", values({{"behaviour1", 15}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as a whole and in order, so an extra finding fails the case just as a missing
        // one does.
        EXPECT_EQ(findingsAfter({c.changed}), c.fault);
        const auto near = findingsAfter({c.near});
        // The near record breaks not the rule of the fault (the last one named; another rule
        // may see it).
        const std::string rule = c.fault.back().substr(0, 4);
        // Rule ids have four characters, so substr(0, 4) cuts the id out of the text. For the
        // shield beside an accessory the last finding is "E104 allies 4 accessory_slot", so `rule`
        // is E104. The near record empties the accessory slot and may still raise E101, because
        // the class cannot equip the shield either way.
        EXPECT_TRUE(std::none_of(near.begin(), near.end(), [&](const std::string& n) {
            return n.starts_with(rule);
        })) << rule;
    }
}

// The bound for names and owners follows the number of lines passed in. Lines count from 0, so
// with 1000 of them index 999 is the last one accepted and 1000 is the first fault.
TEST(Check, NamesAndOwnersBeyondAShorterCharListAreFound) {
    const struct {
        Changed changed;
        std::vector<std::string> found;
    } cases[] = {
        {{"allies", "0", values({{"name_index", 1000}})}, {"E204 allies 0 name_index"}},
        {{"allies", "0", values({{"name_index", 999}})}, {}},
        {{"personal-weapons", "2", values({{"owner", 1000}})}, {"E302 personal-weapons 2 owner"}},
        {{"personal-weapons", "2", values({{"owner", 999}})}, {}},
    };
    for (const auto& c : cases) {
        // The demo's enemies are named from lines above 1000: only the changed record counts.
        std::vector<std::string> found;
        // The table and key are matched with a space on each side, so key "2" does not also pick
        // up records such as "20" or "12".
        for (const std::string& f : findingsAfter({c.changed}, 1000))
            if (f.find(" " + c.changed.table + " " + c.changed.key + " ") != std::string::npos)
                found.push_back(f);
        EXPECT_EQ(found, c.found) << c.changed.key;
    }
    // Without a CharList.txt, the lines the lists read are the bound.
    EXPECT_EQ(findingsAfter({cases[0].changed}, std::nullopt), std::vector<std::string>{});
}

TEST(Check, TheGamesOwnPersonalWeaponTableChecksClean) {
    // It gives バスカニオン twice, to the same owner: no finding.
    std::vector<Changed> reset;
    // Replaces every entry of the demo's table with the game's default. The defaults are indexed
    // from 0 but the record keys start at 1, hence e + 1.
    for (int e = 0; e < personalweapons::kEntries; ++e) {
        const auto d = personalweapons::kDefaults[static_cast<std::size_t>(e)];
        reset.push_back({"personal-weapons", std::to_string(e + 1), {}, entry(d.item, d.owner)});
    }
    EXPECT_EQ(findingsAfter(reset), std::vector<std::string>{});
}

// Pins the full wording of one finding. The expected text is put together from the demo's own
// item, type and class names, so it follows the data instead of repeating it.
TEST(Check, AFindingSaysWhatIsWrongInWordsAndValues) {
    auto image = ImageFile::open(demo().path, OpenMode::Read);
    const Table& allies = alliesTable();
    const auto index = 0;
    // A copy, since the record is encoded back into it below. The shield slot is emptied along
    // with the change of class because a mage cannot equip the shield either, and that would add a
    // second E101 to the one expected.
    TableData data = demo().sides.at("allies").data;
    Values v = allies.decode(index, data.record(index));
    set(allies, v, "class", classNamed("マージ"));
    set(allies, v, "shield_slot", 0);
    allies.encode(index, recordIn(data, index), v);
    // The empty third member means that no count of CharList.txt lines is given.
    check::Facts facts{&demo().sides.at("classes").data, &demo().sides.at("items").data, {}};
    const auto found = check::checkTable(allies, data, facts);
    // ASSERT, because found[0] is read below and there must be an element to read.
    ASSERT_EQ(found.size(), 1u);
    const Values now = allies.decode(index, data.record(index));
    const auto item = now[static_cast<std::size_t>(allies.fieldIndex("slot1_item"))];
    // The item's record is found at its number less one, while itemNames() below is indexed by the
    // number itself.
    const int type = static_cast<int>(
        itemfield::kType.read(demo().sides.at("items").data.record(static_cast<int>(item) - 1)));
    EXPECT_EQ(check::describe(found[0]),
              "error E101 allies 0 リース weapon_slot 1: slot 1 holds " +
                  std::string(trimmedView(itemNames()[static_cast<std::size_t>(item)])) + " (" +
                  std::string(trimmedView(weaponTypeNames()[static_cast<std::size_t>(type)])) +
                  "), which class " + std::to_string(classNamed("マージ")) +
                  " マージ cannot equip");
    EXPECT_FALSE(found[0].fix);
}

// Puts four faults into one record and looks at the value each finding offers as a fix. An
// equipped slot that is empty or out of range, or a lock on an empty slot, can simply be set to 0.
// A level of 31 breaks the same rule E001 as arrow slot 9, but it gets no fix.
TEST(Check, OnlyFindingsWithOneSoundFixOfferIt) {
    // Keyed by rule and field, so the order in which the findings come does not matter. The field
    // is needed in the key because E001 occurs twice.
    std::map<std::string, std::optional<std::int64_t>> fixes;
    TableData data = demo().sides.at("allies").data;
    const Table& allies = alliesTable();
    Values v = allies.decode(0, data.record(0));
    set(allies, v, "weapon_slot", 5);
    set(allies, v, "slot5_locked", 1);
    set(allies, v, "level", 31);
    set(allies, v, "arrow_slot", 9);  // equips nothing, as 0 does
    allies.encode(0, recordIn(data, 0), v);
    check::Facts facts{&demo().sides.at("classes").data, &demo().sides.at("items").data, {}};
    for (const check::Finding& f : check::checkTable(allies, data, facts))
        fixes[std::string(f.rule->id) + " " + f.field] = f.fix;
    // Whole maps are compared, so a finding beyond these four also fails the test.
    EXPECT_EQ(fixes,
              (std::map<std::string, std::optional<std::int64_t>>{{"E001 level", std::nullopt},
                                                                  {"E001 arrow_slot", 0},
                                                                  {"E102 weapon_slot", 0},
                                                                  {"W113 slot5_locked", 0}}));
}

// One fault of every rule in an image: each rule found once, nothing else (the shield beside an
// accessory is also a shield the class cannot equip).
TEST(Check, AnImageWithOneFaultOfEveryRuleGivesExactlyThose) {
    // The faults are spread over records so that they do not hide or trigger one another. Ally 4
    // gives E101 and E104, ally 2 gives E111 and E001, ally 3 gives W112 and W113, ally 5 gives
    // E204 and E206, and enemy U00 gives E201, E203 and E002. A new rule needs a fault of its own
    // in this list.
    const std::vector<Changed> faults = {
        {"allies", "4", values({{"slot5_item", 340}, {"slot5_uses", 1}, {"shield_slot", 5}})},
        {"allies", "0", values({{"weapon_slot", 5}})},
        {"allies", "1", values({{"weapon_slot", 4}})},
        {"allies", "2", values({{"slot5_item", 643}, {"level", 31}})},
        {"allies", "3", values({{"slot2_uses", 101}, {"slot7_locked", 1}})},
        {"enemies", "C01-B0-U00", values({{"class", 244}, {"portrait", 687}, {"behaviour1", 16}})},
        {"enemies", "C01-B0-U01", values({{"class", -1}})},
        {"allies", "5", values({{"name_index", 1566}}), horse(529)},
        {"growth", "100", values({{"learned1_skill", 91}})},
        {"personal-weapons", "1", {}, entry(256, 0)},
        {"personal-weapons", "2", values({{"owner", 1567}})},
    };
    // Written into a copy of the demo image, then checked as the command checks it.
    TempDir dir;
    // A separate image, because the one behind demo() is shared with the other tests and has to
    // stay unchanged.
    const std::string path = dir.file("faults.iso");
    ASSERT_TRUE(createDemoImage(path, nullptr));
    ASSERT_TRUE(writeDemoCharList(dir.path(), nullptr, nullptr));
    {
        for (const Changed& c : faults) {
            const Table& t = demo().sides.at(c.table).table();
            const int index = *t.indexOfKey(c.key);
            // Starts from the demo's bytes, which equal those of the new image. Each record may
            // appear only once in `faults`: a second entry would start from the unchanged bytes
            // again and overwrite the first.
            std::vector<std::uint8_t> record(demo().sides.at(c.table).data.record(index).begin(),
                                             demo().sides.at(c.table).data.record(index).end());
            Values v = t.decode(index, record);
            if (c.change) c.change(t, v);
            t.encode(index, record, v);
            if (c.raw) c.raw(record);
            // Counts how far into the record the regions have got. A record can lie in several
            // places in the image, so r.offset jumps while `at` runs on: with regions of 16 and 72
            // bytes, the second write takes record bytes 16–87.
            std::size_t at = 0;
            for (const Region& r : t.regions(index)) {
                orvane::test::writeRange(
                    path, r.offset,
                    std::string(record.begin() + static_cast<std::ptrdiff_t>(at),
                                record.begin() + static_cast<std::ptrdiff_t>(at + r.length)));
                at += r.length;
            }
        }
    }
    // Opened after all the writes, so that the check reads the changed bytes.
    auto image = ImageFile::open(path, OpenMode::Read);
    const auto found = check::checkSource(readerOf(*image), 0, dir.path(), {});
    ASSERT_TRUE(found);
    // Repeats are kept, so a rule found twice makes the lists differ just as a rule not found
    // does. Both lists are sorted because the findings come in the order of the tables, not of the
    // rules.
    std::vector<std::string> rules;
    for (const check::Finding& f : *found) rules.push_back(std::string(f.rule->id));
    std::sort(rules.begin(), rules.end());
    std::vector<std::string> every;
    // Taken from the checker's own list, so a rule added there without a fault above fails this
    // test.
    for (const check::Rule& r : check::allRules()) every.push_back(std::string(r.id));
    std::sort(every.begin(), every.end());
    EXPECT_EQ(rules, every);
    // Tables named alone: only their findings, the class and item tables read all the same.
    const auto growth = check::checkSource(readerOf(*image), 0, dir.path(), {&growthTable()});
    ASSERT_TRUE(growth);
    ASSERT_EQ(growth->size(), 1u);
    EXPECT_EQ(growth->front().rule->id, "E205");
}

// Findings are compared before and after a set of writes that are not made: the image is opened
// for reading, and the new bytes are handed over beside it.
TEST(Check, AChangeSaysWhatItIntroducesAndClears) {
    auto image = ImageFile::open(demo().path, OpenMode::Read);
    const Table& allies = alliesTable();
    std::vector<std::uint8_t> record(demo().sides.at("allies").data.record(0).begin(),
                                     demo().sides.at("allies").data.record(0).end());
    Values v = allies.decode(0, record);
    set(allies, v, "weapon_slot", 5);
    allies.encode(0, record, v);
    // Each write holds a span into `record` and no bytes of its own, so `record` must be neither
    // resized nor destroyed before impactOfWrites returns.
    std::vector<check::Write> writes;
    std::size_t at = 0;
    // Cuts the record into one write for each region, with `at` as the position in the record and
    // r.offset as the position in the image.
    for (const Region& r : allies.regions(0)) {
        writes.push_back({r.offset, std::span<const std::uint8_t>(record).subspan(at, r.length)});
        at += r.length;
    }
    const auto impact = check::impactOfWrites(readerOf(*image), 0, demo().dir.path(), writes);
    ASSERT_TRUE(impact);
    ASSERT_EQ(impact->introduced.size(), 1u);
    EXPECT_EQ(impact->introducedErrors(), 1);
    // The demo has no findings to begin with, so a change to it has nothing to clear.
    EXPECT_TRUE(impact->cleared.empty());
    EXPECT_EQ(
        check::describeImpact(*impact),
        (std::vector<std::string>{"introduces 1 error:",
                                  "  error E102 allies 0 リース weapon_slot 5: slot 5 is empty"}));
    // The other way: what the image holds against what the change would make of it.
    const auto back = check::compareFindings(impact->introduced, {});
    // With the E102 finding as the state before and nothing after, the comparison reports it as
    // cleared.
    EXPECT_EQ(back.cleared.size(), 1u);
    // A change of an item's type reaches the units that hold it: ally 0's equipped sword becomes
    // a shield in its weapon slot.
    const Table& items = itemsTable();
    // Read from the demo's data, not from `record`, whose weapon slot was changed above.
    const Values ally = allies.decode(0, demo().sides.at("allies").data.record(0));
    const auto sword = ally[static_cast<std::size_t>(allies.fieldIndex("slot1_item"))];
    std::vector<std::uint8_t> item(
        demo().sides.at("items").data.record(static_cast<int>(sword) - 1).begin(),
        demo().sides.at("items").data.record(static_cast<int>(sword) - 1).end());
    Values iv = items.decode(static_cast<int>(sword) - 1, item);
    set(items, iv, "type", 18);
    items.encode(static_cast<int>(sword) - 1, item, iv);
    // Item records have a fixed stride, so item n lies at the table's offset + (n − 1) × stride.
    // The write covers the whole record, though the type is the one value set in it.
    const auto typed =
        check::impactOfWrites(readerOf(*image), 0, demo().dir.path(),
                              {{items.offset + static_cast<std::uint64_t>(sword - 1) *
                                                   static_cast<std::uint64_t>(items.stride),
                                item}});
    ASSERT_TRUE(typed);
    std::vector<std::string> introduced;
    // Other units may hold the same item and be affected too, so only ally 0's findings are picked
    // out.
    for (const check::Finding& f : typed->introduced)
        if (f.table == "allies" && f.key == "0")
            introduced.push_back(std::string(f.rule->id) + " " + f.field);
    EXPECT_EQ(introduced, std::vector<std::string>{"E103 weapon_slot"});
}

TEST(Check, AnIgnoreListNamesRuleRecordAndField) {
    std::string error;
    // The text mixes a comment line, an empty line, a CR LF ending and a comment after an entry.
    // Two entries must come out of it, with neither the CR nor the trailing comment taken as part
    // of a field.
    const auto list = check::readIgnoreList(
        "# known oddities\n\nE101 enemies C10-B3-U00\r\nW113 allies 0 slot5_locked  # by design\n",
        error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), 2u);
    check::Finding f;
    f.rule = check::ruleNamed("W113");
    f.table = "allies";
    f.key = "0";
    f.field = "slot5_locked";
    // This entry names a field, so it covers the finding on slot5_locked and not the one on
    // slot6_locked in the same record.
    EXPECT_TRUE((*list)[1].covers(f));
    f.field = "slot6_locked";
    EXPECT_FALSE((*list)[1].covers(f));
    f.rule = check::ruleNamed("E101");
    f.table = "enemies";
    f.key = "C10-B3-U00";
    // This entry names no field, so it covers the rule on any field of that record; `f.field`
    // still holds slot6_locked here. Another record, such as U01, is not covered.
    EXPECT_TRUE((*list)[0].covers(f));
    f.key = "C10-B3-U01";
    EXPECT_FALSE((*list)[0].covers(f));
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"E101 enemies\n", "line 1: write RULE TABLE RECORD [FIELD]"},
        {"\nE999 allies 0\n", "line 2: no rule E999"},
        {"E101 ally 0\n", "line 1: no table ally"},
        {"E101 allies 0 class extra\n", "line 1: write RULE TABLE RECORD [FIELD]"},
    };
    for (const auto& b : bad) {
        // Emptied each time, so that a message left over from the previous case cannot pass for
        // this one.
        error.clear();
        EXPECT_FALSE(check::readIgnoreList(b.text, error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

TEST(Check, CharListLinesAreCountedAsTheListsSplitThem) {
    // A newline ends a line and does not open another: "a" and "a\n" both count as 1, while text
    // after the last newline counts as a line of its own. An empty file has 0 lines.
    const struct {
        std::string text;
        std::optional<int> lines;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"a\n", 1},
        {"a\r\nb\r\n", 2},
        {"a\n\nb", 3},                        // an empty line names nobody, but it is a line
        {std::string(5000, '\n'), 1567},      // no more than the lists read
        {std::string(20000, 'x') + "\n", 1},  // a long line is one line
    };
    for (const auto& c : cases) {
        TempDir dir;
        orvane::test::writeAll(dir.file("CharList.txt"), c.text);
        // The text's length is shown on failure instead of the text, which can run to 20,000
        // characters.
        EXPECT_EQ(check::charListLines(dir.path()), c.lines) << c.text.size();
    }
    TempDir none;
    // A missing file gives no value, which is kept apart from the 0 of an empty file: with 0 lines
    // every name would be out of range, with no value the lists' own bound applies.
    EXPECT_EQ(check::charListLines(none.path()), std::nullopt);
    orvane::test::makeSpecialFile(none.file("CharList.txt"));  // never a pipe that may not end
    EXPECT_EQ(check::charListLines(none.path()), std::nullopt);
}
