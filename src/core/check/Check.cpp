/*
 * Checks game data records against a fixed list of rules and works out which findings a planned
 * change would add or remove. A Checker goes over one decoded record at a time, field by field and
 * then across fields, using per-table field positions that rulesOf works out once. Units are
 * judged against the class and item tables passed in Facts, so those two are read even when nobody
 * asked to have them checked. The impact functions run the same checks on data before and after a
 * change and keep the differences. Callers get findings, messages or an empty optional when a
 * source cannot be read; nothing here writes to disk.
 */
#include "core/check/Check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/character/CharacterTable.h"
#include "core/class/ClassRecord.h"
#include "core/item/ItemRecord.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/platform/Files.h"
#include "core/tables/FieldText.h"
#include "core/tables/TableOps.h"
#include "core/text/LineReader.h"
#include "core/unit/UnitRules.h"

namespace orvane::core::check {

using namespace orvane::core::tables;

namespace {

// Each id that add() is given must be listed here, and ignore lists are validated against the same
// ids. A Finding keeps a pointer to its entry, which stays valid because the vector is const and
// lives as long as the program.
const std::vector<Rule> kRules = {
    {"E001", Severity::Error, "a value outside the range the page accepts"},
    {"E002", Severity::Error, "a value with no entry in its field's list"},
    {"E101", Severity::Error,
     "an equipped item the unit's class, with the unit's skills, cannot equip"},
    {"E102", Severity::Error, "an equipped slot that is empty"},
    {"E103", Severity::Error, "an equipped slot holding an item of another kind"},
    {"E104", Severity::Error, "a shield and an accessory equipped at once"},
    {"E111", Severity::Error, "an item number with no item record"},
    {"W112", Severity::Warning, "more uses than the item's quantity"},
    {"W113", Severity::Warning, "an empty slot that is locked"},
    {"E201", Severity::Error, "a class number with no class record"},
    {"W202", Severity::Warning, "a unit without a class"},
    {"E203", Severity::Error, "a portrait number beyond the portrait sheets"},
    {"E204", Severity::Error, "a name index beyond the lines of CharList.txt"},
    {"E205", Severity::Error, "a skill number with no skill"},
    {"E206", Severity::Error, "a horse item that is no horse"},
    {"E301", Severity::Error, "a personal weapon entry with an item and no owner, or the reverse"},
    {"E302", Severity::Error, "a personal weapon owner beyond the lines of CharList.txt"},
};

// Dereferences the lookup without a test, so the id must be one of kRules.
const Rule& rule(std::string_view id) { return *ruleNamed(id); }

std::string trimmedText(std::string_view text) { return std::string(trimmedView(text)); }
std::string num(std::int64_t v) { return std::to_string(v); }

// An index outside the list comes back as its number, so a message can be built for a bad value
// too: with a list of 3 entries, 3 gives "3" while 2 gives the trimmed last entry.
std::string entryOf(const std::vector<std::string>& list, std::int64_t n) {
    if (n < 0 || n >= static_cast<std::int64_t>(list.size())) return num(n);
    return trimmedText(list[static_cast<std::size_t>(n)]);
}

// What a field's value is checked against: its list, or the reference it makes.
enum class Kind { Range, List, Item, Class, Skill, Portrait, NameIndex, Owner };

// Lists are recognised by address, not by content, so a field must point at the very object that
// itemNames(), classNames() or skillNames() returns. The list is tested before the field name: a
// portrait field that had a list would be checked as a list field.
Kind kindOf(const Table& table, const Field& field) {
    if (field.list == &itemNames()) return Kind::Item;
    if (field.list == &classNames()) return Kind::Class;
    if (field.list == &skillNames()) return Kind::Skill;
    if (field.list) return Kind::List;
    if (field.name == "portrait") return Kind::Portrait;
    if (field.name == "name_index") return Kind::NameIndex;
    if (table.name == "personal-weapons" && field.name == "owner") return Kind::Owner;
    return Kind::Range;
}

// A slot's fields (slots and inventory entries): its item, and its uses and lock where it has
// them; −1 for none.
struct SlotFields {
    int number = 0;  // 1–8 for the slots, 0 for the others
    int item = -1, uses = -1, locked = -1;
};

// The fields the equip rules read, −1 where the table has none.
struct UnitFields {
    int classField = -1, shield = -1, weapon = -1, arrow = -1, accessory = -1;
    int lance = -1, greatSword = -1, fork = -1;
    // Having a weapon_slot field is what makes a table a unit table here; the horse and equipment
    // rules run on no other.
    bool unit() const { return weapon >= 0; }
};

// What the rules read of a table's fields, worked out once for each table: the tables' fields
// are fixed, and a table bound to an image has its unbound table's fields.
struct TableRules {
    // Runs parallel to the table's fields, so the index of a field is also the index of its kind.
    std::vector<Kind> kinds;
    std::vector<SlotFields> slots;
    UnitFields unit;
    int horse = -1, pwItem = -1, pwOwner = -1;
    // Non-zero for the allies table alone, where the unit record begins kRecordInBlock bytes into
    // the stored record.
    std::size_t unitAt = 0;  // the unit record, from the start of a record
    bool personalWeapons = false;

    explicit TableRules(const Table& table) {
        const auto& fields = table.fields;
        kinds.reserve(fields.size());
        for (const Field& f : fields) kinds.push_back(kindOf(table, f));
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::string& name = fields[f].name;
            if (kinds[f] != Kind::Item) continue;
            SlotFields s;
            s.item = static_cast<int>(f);
            // The last "item" in the name is cut off to find the sibling fields. A field named
            // slot3_item would give the prefix "slot3_", hence slot3_uses and slot3_locked, and
            // std::stoi reads "3_" as slot number 3. A field named just "item" has an empty prefix
            // and keeps −1 for uses and lock. A name starting with "slot" needs a digit right
            // after it, or std::stoi throws.
            const std::string prefix = name.substr(0, name.rfind("item"));
            if (!prefix.empty()) {
                s.uses = table.fieldIndex(prefix + "uses");
                s.locked = table.fieldIndex(prefix + "locked");
                if (prefix.rfind("slot", 0) == 0) s.number = std::stoi(prefix.substr(4));
            }
            slots.push_back(s);
        }
        unit.classField = table.fieldIndex("class");
        unit.shield = table.fieldIndex("shield_slot");
        unit.weapon = table.fieldIndex("weapon_slot");
        unit.arrow = table.fieldIndex("arrow_slot");
        unit.accessory = table.fieldIndex("accessory_slot");
        unit.lance = table.fieldIndex("skill_59");
        unit.greatSword = table.fieldIndex("skill_60");
        unit.fork = table.fieldIndex("skill_72");
        horse = table.fieldIndex("horse");
        unitAt = table.name == "allies" ? chartable::kRecordInBlock : 0;
        personalWeapons = table.name == "personal-weapons";
        pwItem = table.fieldIndex("item");
        pwOwner = table.fieldIndex("owner");
    }
};

// Matches by name because the table may be a bound copy at another address than its entry in
// allTables. The rules are built in the order of allTables on the first call, which is why index i
// serves both vectors; the returned reference stays valid until the program ends.
const TableRules& rulesOf(const Table& table) {
    static const std::vector<TableRules> all = [] {
        std::vector<TableRules> out;
        for (const Table* t : allTables()) out.emplace_back(*t);
        return out;
    }();
    const auto& tables = allTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i]->name == table.name) return all[i];
    std::abort();  // every table checked is one of allTables
}

// Applies the rules to one record after another and appends to the caller's vector. It holds
// references to the table, the facts and that vector, so all three must outlive it.
class Checker {
public:
    Checker(const Table& table, const Facts& facts, std::vector<Finding>& out)
        : m_table(table),
          m_facts(facts),
          m_out(out),
          m_rules(rulesOf(table)),
          m_kinds(m_rules.kinds),
          m_slots(m_rules.slots),
          m_unit(m_rules.unit),
          m_horse(m_rules.horse),
          m_unitAt(m_rules.unitAt),
          m_personalWeapons(m_rules.personalWeapons) {}

    // Single fields come first, then the rules that combine fields. Findings therefore come out
    // grouped by rule and not by field; checkRecords sorts them afterwards. `values` must hold one
    // value for each field of the table, in field order, and is only borrowed for the length of
    // this call.
    void record(int index, std::span<const std::uint8_t> bytes, const Values& values) {
        m_index = index;
        m_values = &values;
        // Makes add() look up the key and name again; without the reset, this record's findings
        // would carry those of an earlier record.
        m_named = false;
        for (std::size_t f = 0; f < values.size(); ++f) field(f, values[f]);
        for (const SlotFields& s : m_slots) slot(s);
        if (m_unit.unit()) {
            horse(bytes);
            equipment();
        }
        if (m_personalWeapons) personalWeapon();
    }

private:
    // Files a finding on one field. `fix` is a replacement value to offer, left empty where none
    // can be told, and `value` replaces the formatted field value where the text should show
    // something else, as for a horse. The key and name are looked up at a record's first finding
    // only, so records without findings cost no lookup.
    void add(std::string_view id, std::size_t field, std::string reason,
             std::optional<std::int64_t> fix = std::nullopt, std::string value = {}) {
        if (!m_named) {
            m_key = m_table.recordKey(m_index);
            m_name = recordName(m_table, m_index);
            m_named = true;
        }
        const Field& f = m_table.fields[field];
        Finding finding;
        finding.rule = &rule(id);
        finding.table = m_table.name;
        finding.key = m_key;
        finding.name = m_name;
        finding.field = f.name;
        finding.value = value.empty() ? formatValue(f, (*m_values)[field]) : std::move(value);
        finding.reason = std::move(reason);
        finding.index = m_index;
        finding.fieldIndex = static_cast<int>(field);
        finding.current = (*m_values)[field];
        finding.fix = fix;
        m_out.push_back(std::move(finding));
    }

    // The field must exist: −1 would turn into a huge index, so callers test optional fields
    // first.
    std::int64_t at(int field) const { return (*m_values)[static_cast<std::size_t>(field)]; }
    bool equippedSlot(std::size_t f) const {
        const auto field = static_cast<int>(f);
        return field == m_unit.shield || field == m_unit.weapon || field == m_unit.arrow ||
               field == m_unit.accessory;
    }

    // Judges a value by itself, giving at most one finding. An absent value is skipped, since the
    // record has nothing there to judge.
    void field(std::size_t f, std::int64_t v) {
        if (v == kAbsent) return;
        const Field& field = m_table.fields[f];
        const bool inRange = v >= field.min && v <= field.max;
        switch (m_kinds[f]) {
            case Kind::Range:
                // An equipped-slot number 9–15 equips nothing: 0 says the same, and the page
                // takes it.
                if (!inRange)
                    add("E001", f,
                        field.name + " " + num(v) + " is outside " + num(field.min) + "–" +
                            num(field.max) + ", the range the page accepts",
                        equippedSlot(f) ? std::optional<std::int64_t>(0) : std::nullopt);
                return;
            case Kind::List:
                if (!inRange)
                    add("E002", f,
                        num(v) + " is no entry of the " + field.name + " list (0–" +
                            num(field.max) + ")");
                return;
            case Kind::Item:
                if (!inRange)
                    add("E111", f,
                        "item " + num(v) + " has no item record (items are 1–" + num(field.max) +
                            ")");
                return;
            case Kind::Class:
                // Tested before the range so that a missing class is a warning of its own and is
                // not reported as an unknown class number.
                if (v == -1)
                    add("W202", f, "the unit has no class (class byte 0), so it can equip nothing");
                else if (!inRange)
                    add("E201", f,
                        "class " + num(v) + " has no class record (classes are 0–" +
                            num(field.max) + ")");
                return;
            case Kind::Skill:
                if (!inRange)
                    add("E205", f,
                        "skill " + num(v) + " has no skill (skills are 1–" + num(field.max) + ")");
                return;
            case Kind::Portrait:
                if (!inRange)
                    add("E203", f,
                        "portrait " + num(v) + " is beyond the portrait sheets (0–" +
                            num(field.max) + ")");
                return;
            case Kind::NameIndex:
            case Kind::Owner: {
                const char* id = m_kinds[f] == Kind::Owner ? "E302" : "E204";
                const std::string what = m_kinds[f] == Kind::Owner ? "owner " : "name index ";
                // The fixed range comes first and the real length of CharList.txt second, so a
                // value is reported once at most. Lines are numbered from 0: in a file of 100
                // lines, 99 passes and 100 is reported. When the line count is unknown, only the
                // range is checked.
                if (!inRange)
                    add(id, f,
                        what + num(v) + " is outside " + num(field.min) + "–" + num(field.max) +
                            ", the lines the lists read");
                else if (m_facts.charListLines && v >= *m_facts.charListLines)
                    add(id, f,
                        what + num(v) + " names no line: CharList.txt has " +
                            num(*m_facts.charListLines) + " lines");
                return;
            }
        }
    }

    // The item record of a valid item number, or nothing.
    std::optional<std::span<const std::uint8_t>> itemRecord(std::int64_t item) const {
        // Item numbers start at 1 and records at 0, so item 1 is record 0. Item 0, a number past
        // the table and missing item facts all give nothing, and the callers then skip the rules
        // that need the record.
        if (!m_facts.items || item < 1 || item > itemtable::kCount) return std::nullopt;
        return m_facts.items->record(static_cast<int>(item) - 1);
    }
    std::string itemText(std::int64_t item, int type) const {
        return entryOf(itemNames(), item) + " (" + entryOf(weaponTypeNames(), type) + ")";
    }

    // Checks an item together with its uses and lock. An empty slot is only checked for its lock,
    // and its finding offers 0 to unlock it. A filled one is compared with the quantity in the
    // item record: with a quantity of 30, 30 uses pass and 31 are reported. An item without a
    // record is left to E111, which field() reports.
    void slot(const SlotFields& s) {
        const std::int64_t item = at(s.item);
        if (item == kAbsent) return;
        if (item == 0) {
            if (s.locked >= 0 && at(s.locked) == 1)
                add("W113", static_cast<std::size_t>(s.locked), "the slot is empty but locked", 0);
            return;
        }
        const auto record = itemRecord(item);
        if (!record || s.uses < 0) return;
        const std::int64_t quantity = itemfield::kQuantity.read(*record);
        if (at(s.uses) > quantity)
            add("W112", static_cast<std::size_t>(s.uses),
                num(at(s.uses)) + " uses, but " + entryOf(itemNames(), item) +
                    " has a quantity of " + num(quantity));
    }

    // Reads the item number from the raw bytes instead of the decoded field, so the message and
    // the shown value name the stored item; the finding's current value is still the decoded one.
    // Item 0 means no horse and passes. A record too short to hold the whole unit record is
    // skipped, which keeps subspan within bounds.
    void horse(std::span<const std::uint8_t> bytes) {
        if (m_horse < 0 || bytes.size() < m_unitAt + unitrecord::kBytes) return;
        const auto item = static_cast<int>(
            unitfield::kHorseItem.read(bytes.subspan(m_unitAt, unitrecord::kBytes)));
        if (item != 0 && horseEntryOf(item) == 0)
            add("E206", static_cast<std::size_t>(m_horse),
                "horse item " + num(item) + " is no horse (the horses are items " +
                    num(unitrecord::kFirstHorseItem) + "–" + num(unitrecord::kLastHorseItem) + ")",
                std::nullopt, num(item));
    }

    // The item in slot `number` (1–8) of the unit; 0 for an empty one or none.
    std::int64_t slotItem(std::int64_t number) const {
        for (const SlotFields& s : m_slots)
            if (s.number == number) return at(s.item);
        return 0;
    }

    // Follows each equipped-slot number to the slot, then to the item and its type. Each step that
    // fails ends the chain for that slot, so an empty slot gives E102 and not also E103. Numbers
    // outside 1 to kSlotCount are skipped: 0 equips nothing and the others are not slots.
    void equipment() {
        struct Equipped {
            int field;
            const char* kind;
            bool (*fits)(int type);
        };
        // The order matters: sound[0] and sound[3] below stand for the shield and the accessory.
        // The four type ranges do not overlap, so an item fits one kind at most.
        const Equipped equipped[] = {
            {m_unit.shield, "shield", [](int t) { return t >= 18 && t <= 20; }},
            {m_unit.weapon, "weapon", [](int t) { return t >= 0 && t <= 17; }},
            {m_unit.arrow, "arrow", [](int t) { return t == 21 || t == 22; }},
            {m_unit.accessory, "accessory", [](int t) { return t == 23; }},
        };
        const std::int64_t classIndex = m_unit.classField >= 0 ? at(m_unit.classField) : -1;
        std::span<const std::uint8_t> classRecord;
        // Without class facts or with a class number outside the table, classRecord stays empty
        // and E101 is not tested; the other equipment rules still run.
        const bool hasClass = m_facts.classes && classIndex >= 0 && classIndex < classtable::kCount;
        if (hasClass) classRecord = m_facts.classes->record(static_cast<int>(classIndex));
        const GrantSkills skills{m_unit.lance >= 0 && at(m_unit.lance) != 0,
                                 m_unit.greatSword >= 0 && at(m_unit.greatSword) != 0,
                                 m_unit.fork >= 0 && at(m_unit.fork) != 0};
        const EquippableSet allowed = equippableSet(classRecord, skills);
        bool sound[4] = {};
        for (std::size_t e = 0; e < 4; ++e) {
            const Equipped& q = equipped[e];
            if (q.field < 0) continue;
            const std::int64_t slot = at(q.field);
            if (slot < 1 || slot > unitrecord::kSlotCount) continue;
            const auto field = static_cast<std::size_t>(q.field);
            const std::int64_t item = slotItem(slot);
            if (item == 0) {
                add("E102", field, "slot " + num(slot) + " is empty", 0);
                continue;
            }
            const auto record = itemRecord(item);
            // The item number is already reported by field() if it has no record, and no type can
            // be read without one.
            if (!record) continue;
            const int type = static_cast<int>(itemfield::kType.read(*record));
            if (!q.fits(type)) {
                add("E103", field,
                    "slot " + num(slot) + " holds " + itemText(item, type) + ", which is no " +
                        q.kind);
                continue;
            }
            // Set once the item is of the right kind, before the class is asked. A shield and an
            // accessory thus raise E104 even if the class can equip neither.
            sound[e] = true;
            // The bound is tested before the lookup because item types reach further than the set
            // does. The type cannot be negative here, as each of the four ranges starts at 0 or
            // above.
            if (hasClass && (type >= kEquippableTypes || !allowed[static_cast<std::size_t>(type)]))
                add("E101", field,
                    "slot " + num(slot) + " holds " + itemText(item, type) + ", which class " +
                        num(classIndex) + " " + entryOf(classNames(), classIndex) +
                        " cannot equip");
        }
        if (sound[0] && sound[3])
            add("E104", static_cast<std::size_t>(m_unit.accessory),
                "a shield (slot " + num(at(m_unit.shield)) + ") and an accessory (slot " +
                    num(at(m_unit.accessory)) + ") are equipped; only one of the two can be");
    }

    void personalWeapon() {
        const int item = m_rules.pwItem, owner = m_rules.pwOwner;
        // Returns when both are set or both are zero. Otherwise the finding goes on the half that
        // is zero: item 12 with owner 0 is reported on the owner field.
        if ((at(item) == 0) == (at(owner) == 0)) return;
        if (at(owner) == 0)
            add("E301", static_cast<std::size_t>(owner), "the entry has an item and no owner");
        else
            add("E301", static_cast<std::size_t>(item), "the entry has an owner and no item");
    }

    const Table& m_table;
    const Facts& m_facts;
    std::vector<Finding>& m_out;
    // Must stay declared before the members below it: members are initialised in order of
    // declaration, and the constructor fills those from this one.
    const TableRules& m_rules;
    const std::vector<Kind>& m_kinds;
    const std::vector<SlotFields>& m_slots;
    const UnitFields& m_unit;
    int m_horse;
    std::size_t m_unitAt;
    bool m_personalWeapons;
    int m_index = 0;
    // Points at the caller's values and is only good while record() runs.
    const Values* m_values = nullptr;
    bool m_named = false;
    std::string m_key, m_name;
};

}  // namespace

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

const std::vector<Rule>& allRules() { return kRules; }

const Rule* ruleNamed(std::string_view id) {
    for (const Rule& r : kRules)
        if (r.id == id) return &r;
    return nullptr;
}

// Puts severity, rule, table, record key, name, field and value before the reason. A record
// without a name leaves no double space, and an empty value is shown as a pair of quotes so that
// the gap is visible.
std::string describe(const Finding& f) {
    return std::string(severityName(f.rule->severity)) + " " + std::string(f.rule->id) + " " +
           f.table + " " + f.key + (f.name.empty() ? "" : " " + f.name) + " " + f.field + " " +
           (f.value.empty() ? "\"\"" : f.value) + ": " + f.reason;
}

// Rule, table and record key must match exactly. An entry without a field silences the rule on the
// whole record.
bool Silenced::covers(const Finding& f) const {
    return f.rule->id == rule && f.table == table && f.key == key &&
           (field.empty() || f.field == field);
}

// Takes one entry per line, with # starting a comment. "W202 allies 12 # guest" yields three words
// and an empty field, so it covers W202 on all fields of that record. The first bad line ends the
// reading with an error and no list. Rule and table must exist, but the record and field are not
// looked up, so a misspelt one simply matches nothing.
std::optional<std::vector<Silenced>> readIgnoreList(std::string_view text, std::string& error) {
    std::vector<Silenced> out;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in an error is the one an editor shows.
        ++number;
        // The last line may lack a line feed: find then gives npos, and the minimum turns it into
        // the rest of the text. The same care below keeps remove_prefix from going past the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string> words;
        for (std::size_t at = 0; at < line.size();) {
            // The carriage return counts as a blank, so files with Windows line ends do not get it
            // glued to the last word.
            const std::size_t from = line.find_first_not_of(" \t\r", at);
            if (from == std::string_view::npos) break;
            const std::size_t to = std::min(line.find_first_of(" \t\r", from), line.size());
            words.emplace_back(line.substr(from, to - from));
            at = to;
        }
        if (words.empty()) continue;
        if (words.size() < 3 || words.size() > 4) {
            error = "line " + num(number) + ": write RULE TABLE RECORD [FIELD]";
            return std::nullopt;
        }
        if (!ruleNamed(words[0])) {
            error = "line " + num(number) + ": no rule " + words[0];
            return std::nullopt;
        }
        if (!findTable(words[1])) {
            error = "line " + num(number) + ": no table " + words[1];
            return std::nullopt;
        }
        out.push_back({words[0], words[1], words[2], words.size() == 4 ? words[3] : ""});
    }
    return out;
}

// Gives nothing if the file is missing, not a regular file or cannot be opened, which switches off
// the line check in Checker::field. An empty file gives 0, and then every name index in range is
// reported.
std::optional<int> charListLines(const std::string& programDir) {
    // Counted as the lists split it (at each line feed), without decoding a name: no further
    // than the lines the lists read, each no longer than the longest they take.
    const std::string path = programDir + "/CharList.txt";
    if (!platform::inspect(path).regular) return std::nullopt;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openStream(path, "rb"),
                                                         &std::fclose);
    if (!file) return std::nullopt;
    std::size_t budget = LineReader::budgetFor(static_cast<std::size_t>(kCharListOwners));
    int lines = 0;
    bool open = false;  // a line begun and not ended
    char buffer[16384];
    while (lines < kCharListOwners && budget > 0) {
        const std::size_t got = std::fread(buffer, 1, std::min(sizeof buffer, budget), file.get());
        if (got == 0) break;
        budget -= got;
        // A line may run across buffers: it leaves `open` set, and the line feed found in a later
        // buffer counts it once and clears the flag.
        for (const char* at = buffer; at < buffer + got && lines < kCharListOwners;) {
            const auto* end = static_cast<const char*>(
                std::memchr(at, '\n', static_cast<std::size_t>(buffer + got - at)));
            if (!end) {
                open = true;
                break;
            }
            ++lines;
            open = false;
            at = end + 1;
        }
    }
    // Counts a last line without a line feed: "A\nB" has one line feed and leaves `open` set,
    // giving 2, the same as "A\nB\n".
    if (open && lines < kCharListOwners) ++lines;
    return lines;
}

// Checks just the records in `indices`, in that order. The indices must be valid for both the
// table and the data.
std::vector<Finding> checkRecords(const Table& table, const TableData& data, const Facts& facts,
                                  const std::vector<int>& indices) {
    std::vector<Finding> out;
    if (indices.empty()) return out;
    Checker checker(table, facts, out);
    Values values;
    for (const int i : indices) {
        const auto record = data.record(i);
        table.decode(i, record, values);
        // Only the findings from here on are sorted, so records keep the order of `indices`. The
        // sort is stable, so two findings on one field stay in the order the rules made them.
        const std::size_t first = out.size();
        checker.record(i, record, values);
        // A record's findings in the order of its fields.
        std::stable_sort(
            out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Finding& x, const Finding& y) { return x.fieldIndex < y.fieldIndex; });
    }
    return out;
}

std::vector<Finding> checkTable(const Table& table, const TableData& data, const Facts& facts) {
    std::vector<int> all(static_cast<std::size_t>(table.count));
    for (int i = 0; i < table.count; ++i) all[static_cast<std::size_t>(i)] = i;
    return checkRecords(table, data, facts, all);
}

namespace {

// The tables `wanted` (all when empty) read from one source, with the class and item tables the
// rules need whether wanted or not.
struct Reading {
    // Each side has its flag at the same position in `wanted`, so the two must be filled together.
    std::vector<TableSide> sides;  // in the order of allTables
    std::vector<bool> wanted;
    // Compares addresses, so it must be given the plain table itself and not a bound copy.
    const TableSide* side(const Table& plain) const {
        for (const TableSide& s : sides)
            if (s.plain == &plain) return &s;
        return nullptr;
    }
};

// Uses the class and item sides without a test, so whoever fills the Reading must have added both,
// wanted or not. The facts point into the Reading, which therefore has to stay alive and unchanged
// during the checks.
std::vector<Finding> checkReading(const Reading& r, std::optional<int> lines) {
    Facts facts;
    facts.classes = &r.side(classesTable())->data;
    facts.items = &r.side(itemsTable())->data;
    facts.charListLines = lines;
    std::vector<Finding> out;
    for (std::size_t i = 0; i < r.sides.size(); ++i) {
        if (!r.wanted[i]) continue;
        auto found = checkTable(r.sides[i].table(), r.sides[i].data, facts);
        out.insert(out.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    }
    return out;
}

}  // namespace

// An empty `tables` means all of them. One table that cannot be read makes the whole result empty,
// so a caller never mistakes a partial check for a full one.
std::optional<std::vector<Finding>> checkSource(const ReadSource& read, std::uint64_t base,
                                                const std::string& programDir,
                                                const std::vector<const Table*>& tables) {
    Reading r;
    for (const Table* t : allTables()) {
        const bool wanted =
            tables.empty() || std::find(tables.begin(), tables.end(), t) != tables.end();
        if (!wanted && t != &classesTable() && t != &itemsTable()) continue;
        auto side = readSide(*t, read, base, programDir);
        if (!side) return std::nullopt;
        r.sides.push_back(std::move(*side));
        r.wanted.push_back(wanted);
    }
    return checkReading(r, charListLines(programDir));
}

int Impact::introducedErrors() const {
    return static_cast<int>(std::count_if(introduced.begin(), introduced.end(),
                                          [](const Finding& f) { return f.error(); }));
}

// A finding present on both sides drops out, so old errors are not blamed on the change. Both
// lists must cover the same records: one checked on a single side would show all its findings as
// introduced or cleared. Each finding is compared with the whole other list, so the cost grows
// with the product of the two lengths.
Impact compareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after) {
    Impact impact;
    auto missing = [](const std::vector<Finding>& in, const Finding& f) {
        return std::none_of(in.begin(), in.end(), [&](const Finding& g) { return g.sameAs(f); });
    };
    for (const Finding& f : after)
        if (missing(before, f)) impact.introduced.push_back(f);
    for (const Finding& f : before)
        if (missing(after, f)) impact.cleared.push_back(f);
    return impact;
}

namespace {

// Ranges exclude their end, so neighbours do not overlap: for 0 of length 4 and 4 of length 4, 0 <
// 8 holds but 4 < 4 does not.
bool overlaps(std::uint64_t a, std::uint64_t aLength, std::uint64_t b, std::uint64_t bLength) {
    return a < b + bLength && b < a + aLength;
}

// Whether a write falls on the runs of a table (from the image base `base`).
bool touches(const Table& table, std::uint64_t base, const std::vector<Write>& writes) {
    // Runs the table already carries are used as they are. Failing that, they come from each
    // record's regions, or from one run of count times stride bytes when the records lie back to
    // back.
    std::vector<Region> runs = table.foundIn;
    if (runs.empty()) {
        if (table.functions.layout) {
            for (int i = 0; i < table.count; ++i)
                for (const Region& r : table.regions(i)) runs.push_back(r);
        } else {
            runs.push_back(
                {table.offset, table.backupOffset,
                 static_cast<std::size_t>(table.count) * static_cast<std::size_t>(table.stride)});
        }
    }
    for (const Write& w : writes)
        for (const Region& r : runs)
            if (overlaps(w.position, w.bytes.size(), base + r.offset, r.length)) return true;
    return false;
}

}  // namespace

namespace {

// The tables `wanted` says of checked in both readings, the class and item tables read whatever
// it says; a bound table is bound afresh for the later reading unless `sameRecords` says its
// records are where they were.
template <class Wanted, class SameRecords>
std::optional<Impact> impactOf(const ReadSource& read, const ReadSource& after, std::uint64_t base,
                               const std::string& programDir, Wanted&& wanted,
                               SameRecords&& sameRecords) {
    Reading before, later;
    for (const Table* t : allTables()) {
        const bool checked = wanted(*t);
        if (!checked && t != &classesTable() && t != &itemsTable()) continue;
        auto side = readSide(*t, read, base, programDir);
        if (!side) return std::nullopt;
        std::optional<TableSide> next;
        // A table bound to an image may have its records elsewhere in the later source, so reading
        // the old positions could compare unrelated bytes.
        if (side->bound && !sameRecords(*side->bound))
            next = readSide(*t, after, base, programDir);
        else
            next = readOtherCopy(*side, after, base, false);
        if (!next) return std::nullopt;
        before.sides.push_back(std::move(*side));
        later.sides.push_back(std::move(*next));
        before.wanted.push_back(checked);
        later.wanted.push_back(checked);
    }
    // Counted once and used for both sides, since CharList.txt belongs to the program folder and
    // not to either source.
    const auto lines = charListLines(programDir);
    return compareFindings(checkReading(before, lines), checkReading(later, lines));
}

}  // namespace

namespace {

// `writes` laid over the records of `table` in `data` (read from the source whose game data
// begins at `base`): the records they fall on.
// `inside`, where given, says whether each write lies inside one record's run.
std::vector<int> overlay(const Table& table, std::uint64_t base, TableData& data,
                         const std::vector<Write>& writes, std::vector<bool>* inside = nullptr) {
    std::vector<int> touched;
    // The back-to-back branch leaves all of these false, and its caller then treats each write on
    // the runs as one that may move records.
    if (inside) inside->assign(writes.size(), false);
    if (!table.functions.layout && data.starts.empty()) {
        // Records back to back: each write falls on the records its bytes span.
        const std::uint64_t start = base + table.offset, stride = data.stride;
        const std::uint64_t end = start + static_cast<std::uint64_t>(table.count) * stride;
        for (const Write& w : writes) {
            // Clips the write to the table. With start 100 and stride 10, ten bytes written at 115
            // cover 115 to 124: (115 − 100) / 10 is 1 and (124 − 100) / 10 is 2, so records 1 and
            // 2 are touched.
            const std::uint64_t from = std::max(start, w.position);
            const std::uint64_t to = std::min(end, w.position + w.bytes.size());
            if (from >= to) continue;
            std::copy_n(w.bytes.begin() + static_cast<std::ptrdiff_t>(from - w.position),
                        static_cast<std::ptrdiff_t>(to - from),
                        data.bytes.begin() + static_cast<std::ptrdiff_t>(from - start));
            for (std::uint64_t i = (from - start) / stride; i <= (to - 1 - start) / stride; ++i)
                touched.push_back(static_cast<int>(i));
        }
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        return touched;
    }
    for (int i = 0; i < table.count; ++i) {
        // Position of the region within data.bytes, where a record's regions follow one another
        // even if they lie apart in the source. It must advance by every region's length, hit or
        // not: after a first region of 4 bytes, the second begins at `at` + 4.
        std::size_t at = data.starts.empty() ? static_cast<std::size_t>(i) * data.stride
                                             : data.starts[static_cast<std::size_t>(i)];
        bool hit = false;
        for (const Region& r : table.regions(i)) {
            const std::uint64_t start = base + r.offset;
            for (std::size_t k = 0; k < writes.size(); ++k) {
                const Write& w = writes[k];
                if (!overlaps(start, r.length, w.position, w.bytes.size())) continue;
                if (inside && w.position >= start &&
                    w.position + w.bytes.size() <= start + r.length)
                    (*inside)[k] = true;
                const std::uint64_t from = std::max(start, w.position);
                const std::uint64_t to = std::min(start + r.length, w.position + w.bytes.size());
                std::copy_n(w.bytes.begin() + static_cast<std::ptrdiff_t>(from - w.position),
                            static_cast<std::ptrdiff_t>(to - from),
                            data.bytes.begin() + static_cast<std::ptrdiff_t>(at + (from - start)));
                hit = true;
            }
            at += r.length;
        }
        if (hit) touched.push_back(i);
    }
    return touched;
}

void append(std::vector<Finding>& to, std::vector<Finding>&& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

// Predicts the effect of writes without making them, and checks only what they can affect: the
// touched records, or whole unit tables when a class or item record changes. Tables in `known` are
// taken as the caller holds them, so these must match what `read` would give. The result is empty
// if a needed table cannot be read.
std::optional<Impact> impactOfWrites(const ReadSource& read, std::uint64_t base,
                                     const std::string& programDir,
                                     const std::vector<Write>& writes,
                                     const std::vector<Known>& known) {
    if (writes.empty()) return Impact{};
    // Reads the source and lays the writes over the bytes, so a table can be searched for as if
    // they had been made. It refers to `read` and `writes` and is used only within this call.
    const ReadSource afterRead = [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
        if (!read(at, bytes)) return false;
        for (const Write& w : writes) {
            if (!overlaps(at, bytes.size(), w.position, w.bytes.size())) continue;
            const std::uint64_t from = std::max(at, w.position);
            const std::uint64_t to = std::min(at + bytes.size(), w.position + w.bytes.size());
            std::copy_n(w.bytes.begin() + static_cast<std::ptrdiff_t>(from - w.position),
                        static_cast<std::ptrdiff_t>(to - from),
                        bytes.begin() + static_cast<std::ptrdiff_t>(from - at));
        }
        return true;
    };
    // A table as the caller holds it already, else read.
    const auto sideOf = [&](const Table& plain) -> std::optional<TableSide> {
        for (const Known& k : known) {
            if (k.table->name != plain.name) continue;
            TableSide side;
            side.plain = &plain;
            // The caller's table stands in for a bound one only where it has units; otherwise
            // side.table() is left to the plain table.
            if (k.table->units) side.bound = *k.table;
            side.data = *k.data;
            return side;
        }
        return readSide(plain, read, base, programDir);
    };
    auto classes = sideOf(classesTable());
    auto items = sideOf(itemsTable());
    if (!classes || !items) return std::nullopt;
    TableData classesAfter = classes->data, itemsAfter = items->data;
    const std::vector<int> classesTouched = overlay(classesTable(), base, classesAfter, writes);
    const std::vector<int> itemsTouched = overlay(itemsTable(), base, itemsAfter, writes);
    // The unit tables are checked against the class and item tables.
    const bool factsChanged = !classesTouched.empty() || !itemsTouched.empty();
    const auto lines = charListLines(programDir);
    const Facts was{&classes->data, &items->data, lines}, will{&classesAfter, &itemsAfter, lines};
    std::vector<Finding> before, after;
    append(before, checkRecords(classesTable(), classes->data, was, classesTouched));
    append(after, checkRecords(classesTable(), classesAfter, will, classesTouched));
    append(before, checkRecords(itemsTable(), items->data, was, itemsTouched));
    append(after, checkRecords(itemsTable(), itemsAfter, will, itemsTouched));
    for (const Table* t : allTables()) {
        if (t == &classesTable() || t == &itemsTable()) continue;
        const bool unit = t == &alliesTable() || t == &enemiesTable();
        // Skips a table that neither the writes nor changed facts can affect, before it is read at
        // all.
        if (!(unit && factsChanged) && !touches(*t, base, writes)) continue;
        auto side = sideOf(*t);
        if (!side) return std::nullopt;
        const Table& table = side->table();
        // The writes are laid over a copy because the unchanged data is still needed for the
        // findings before.
        TableData later = side->data;
        std::vector<bool> inside;
        const std::vector<int> touched =
            overlay(table, base, later, writes, side->bound ? &inside : nullptr);
        // Of a table found in the image, every write on its runs must lie inside a record.
        bool moved = false;
        // For a table that is not bound, `inside` is empty and `moved` stays false. A write that
        // misses the table's runs does not count either, however far outside the records it lies.
        for (std::size_t k = 0; k < inside.size(); ++k)
            moved = moved || (!inside[k] && touches(table, base, {writes[k]}));
        if (moved) {
            // The writes may move the records found in the image: found afresh, all checked.
            auto next = readSide(*t, afterRead, base, programDir);
            if (!next) return std::nullopt;
            // Each side is checked through its own table, since the newly found one may place its
            // records differently. Both are checked in full so that the comparison stays even.
            append(before, checkTable(table, side->data, was));
            append(after, checkTable(next->table(), next->data, will));
            continue;
        }
        // An overwritten unit table needs no case of its own here: `later` holds its writes, and
        // `will` holds the changed classes and items.
        if (unit && factsChanged) {
            append(before, checkTable(table, side->data, was));
            append(after, checkTable(table, later, will));
        } else {
            append(before, checkRecords(table, side->data, was, touched));
            append(after, checkRecords(table, later, will, touched));
        }
    }
    return compareFindings(before, after);
}

// Compares two complete sources. All tables are checked, and a bound table is always found afresh
// in the second source, as nothing tells whether its records stayed in place.
std::optional<Impact> impactOfSources(const ReadSource& before, const ReadSource& after,
                                      std::uint64_t base, const std::string& programDir) {
    return impactOf(
        before, after, base, programDir, [](const Table&) { return true; },
        [](const Table&) { return false; });
}

// Gives a heading and up to 20 findings for each part; an empty part adds no lines. With 22 errors
// and 1 warning introduced, the heading is "introduces 22 errors and 1 warning:", followed by 20
// findings and "… and 3 more".
std::vector<std::string> describeImpact(const Impact& impact) {
    std::vector<std::string> out;
    auto part = [&out](const char* verb, const std::vector<Finding>& findings) {
        if (findings.empty()) return;
        const auto errors = std::count_if(findings.begin(), findings.end(),
                                          [](const Finding& f) { return f.error(); });
        const auto warnings = static_cast<std::ptrdiff_t>(findings.size()) - errors;
        std::string head = verb;
        if (errors) head += " " + num(errors) + (errors == 1 ? " error" : " errors");
        if (errors && warnings) head += " and";
        if (warnings) head += " " + num(warnings) + (warnings == 1 ? " warning" : " warnings");
        out.push_back(head + ":");
        constexpr std::size_t kShown = 20;
        for (std::size_t i = 0; i < findings.size() && i < kShown; ++i)
            out.push_back("  " + describe(findings[i]));
        if (findings.size() > kShown)
            out.push_back("  … and " + num(static_cast<std::int64_t>(findings.size() - kShown)) +
                          " more");
    };
    part("introduces", impact.introduced);
    part("clears", impact.cleared);
    return out;
}

// An empty string means that nothing stands in the way. Introduced warnings do not refuse a
// change, and neither do errors that were there before.
std::string newErrorsRefusal(const Impact& impact, std::string_view option) {
    const int errors = impact.introducedErrors();
    if (errors == 0) return {};
    return "the change introduces " + num(errors) + (errors == 1 ? " error" : " errors") + " (" +
           std::string(option) + "): nothing was written";
}

// Turns a plan into the writes that impactOfWrites takes, one for each region of each changed
// record. newRecords runs parallel to changes, and each new record must be at least as long as its
// regions together, because its bytes are dealt out to them in order.
void addPlannedWrites(std::vector<Write>& writes, const tables::Table& table, std::uint64_t base,
                      const tables::ApplyPlan& plan) {
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        const std::span<const std::uint8_t> record = plan.newRecords[i];
        std::size_t at = 0;
        for (const tables::Region& region : table.regions(plan.changes[i].index)) {
            writes.push_back({base + region.offset, record.subspan(at, region.length)});
            at += region.length;
        }
    }
}

}  // namespace orvane::core::check
