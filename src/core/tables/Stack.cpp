/*
 * Merges several changesets, the mods, into one changeset against a target's tables, each changed
 * field set at most once. A caller first asks stackTables which tables the mods name, reads those,
 * and hands them to planStack with the load order and any picks that resolutionPicks took from a
 * resolution file. planStack checks each mod alone, groups the changes by table, record and field,
 * checks the picks, and then settles each group into one merged row. It returns early after either
 * round of checks if there are problems, so the settling code can rely on checked input. Modlist
 * reading and the text of a conflict stand apart from that path.
 */
#include "core/tables/Stack.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "core/platform/Files.h"
#include "core/tables/FieldText.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

namespace {

// The columns of the merged changeset.
constexpr int kTableColumn = 0, kFieldColumn = 1, kBeforeColumn = 2, kAfterColumn = 3;

// A column of -1, a heading the sheet lacks, gives null just as a missing cell does, so callers
// need only one test. The pointer leads into the row and lasts only while the row's cells stay
// unchanged.
const Cell* cellAt(const SheetRow& row, int column) {
    if (column < 0) return nullptr;
    for (const Cell& c : row.cells) {
        if (c.column == column) return &c;
    }
    return nullptr;
}

// "mods/a.json" gives "a.json"; a path without a separator comes back whole.
std::string fileName(const std::string& path) {
    const std::size_t at = platform::lastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A target's records by key, made once for a keyed table (the enemy units).
class Keys {
public:
    // A numbered table works out the position from the text itself. A keyed one gets a map on its
    // first lookup, and its keys must then match recordKey's text exactly; should two records
    // share a key, emplace keeps the first.
    std::optional<int> find(const Table& table, const std::string& key) {
        if (!table.keyed()) return table.indexOfKey(key);
        auto [it, added] = m_byTable.try_emplace(&table);
        if (added) {
            for (int i = 0; i < table.count; ++i) it->second.emplace(table.recordKey(i), i);
        }
        const auto found = it->second.find(key);
        if (found == it->second.end()) return std::nullopt;
        return found->second;
    }

private:
    // Filed by the table's address and never refreshed, so a table must stay in place with the
    // same records for as long as this object is used.
    std::map<const Table*, std::unordered_map<std::string, int>> m_byTable;
};

// A field some mod changes, with each mod's change in order.
struct Entry {
    const StackTarget* target = nullptr;
    // Both are positions from 0: index counts records, whatever number or key the table shows for
    // them, and field counts into target->bound->fields.
    int index = 0, field = 0;
    std::string key;  // as the table writes it
    // Never empty once planStack has grouped the rows, since an entry is made together with its
    // first change; front() and back() below depend on that.
    std::vector<StackValue> values;
};

// Which mod a pick names: by its place from 1, else by the file as named or its name alone.
std::optional<std::size_t> pickedMod(std::span<const StackMod> mods, const std::string& text,
                                     std::string& why) {
    // Text made only of digits is read as a place and is not tried as a file name. The test for
    // empty text is needed because all_of is true of an empty range and stoul would throw on it.
    if (!text.empty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Four digits at most keep stoul within its range. With three mods, "2" gives index 1,
        // while "0" and "4" fall through to the message.
        if (text.size() <= 4) {
            const std::size_t place = std::stoul(text);
            if (place >= 1 && place <= mods.size()) return place - 1;
        }
        why = "a mod's place in the order, 1–" + std::to_string(mods.size()) + ", or its file";
        return std::nullopt;
    }
    // An exact name wins at once, even after a match on the file name alone, so those matches are
    // only collected here. With x/a.json and y/a.json, "a.json" finds two and is refused, while
    // "y/a.json" picks the second.
    std::vector<std::size_t> named;
    for (std::size_t m = 0; m < mods.size(); ++m) {
        if (mods[m].name == text) return m;
        if (fileName(mods[m].name) == text) named.push_back(m);
    }
    if (named.size() == 1) return named.front();
    std::string all;
    for (const StackMod& m : mods) all += (all.empty() ? "" : ", ") + m.name;
    why = named.empty() ? "one of the mods: " + all
                        : "one mod: that name is the file of several (" + all +
                              "); give its path or its place";
    return std::nullopt;
}

}  // namespace

// Own edits of the target do not count here: a plan can be settled and still leave fields out of
// the merged changeset because the target's values were kept.
bool StackPlan::settled() const {
    if (!problems.empty()) return false;
    for (const StackConflict& c : between) {
        if (!c.taken) return false;
    }
    return true;
}

std::optional<std::vector<StackPick>> resolutionPicks(const Sheet& sheet,
                                                      std::vector<Problem>& problems) {
    // The caller's list may already hold problems, so failure is judged by whether it grew, not by
    // whether it is empty.
    const std::size_t before = problems.size();
    if (sheet.table != kResolution) {
        problems.push_back({1, 0, "", sheet.table,
                            "a resolution file, whose first column is headed \"resolution\" (the "
                            "record), then table, field, and mod or value"});
        return std::nullopt;
    }
    // -1 stands for a column the sheet lacks; cellAt turns it into a missing cell, which leaves
    // that part of the pick empty.
    int table = -1, field = -1, mod = -1, value = -1;
    for (std::size_t c = 0; c < sheet.fields.size(); ++c) {
        const std::string& name = sheet.fields[c];
        int* slot = name == "table"   ? &table
                    : name == "field" ? &field
                    : name == "mod"   ? &mod
                    : name == "value" ? &value
                                      : nullptr;
        if (slot)
            *slot = static_cast<int>(c);
        else
            problems.push_back({1, 0, name, "",
                                "no such column in a resolution file (table, name, field, mod, "
                                "value)"});
    }
    // Tested after the whole heading is read, so unknown and missing columns are reported
    // together.
    if (table < 0 || field < 0)
        problems.push_back({1, 0, "", "", "a resolution file needs the columns table and field"});
    if (mod < 0 && value < 0)
        problems.push_back(
            {1, 0, "", "", "a resolution file needs the column mod or the column value"});
    // Stops before the rows, where a missing column would otherwise raise a problem on line after
    // line.
    if (problems.size() != before) return std::nullopt;
    std::vector<StackPick> picks;
    for (const SheetRow& row : sheet.rows) {
        StackPick p{row.line, row.record, {}, row.key, {}, {}, {}};
        if (const Cell* c = cellAt(row, table)) p.table = c->text;
        if (const Cell* c = cellAt(row, field)) p.field = c->text;
        if (const Cell* c = cellAt(row, mod)) p.mod = c->text;
        if (const Cell* c = cellAt(row, value)) p.value = c->text;
        // Equal means both are empty or both are filled, and either is refused. Mod "2" with value
        // "15" is reported as "2 / 15"; an empty cell counts as not given.
        if (p.mod.empty() == p.value.empty()) {
            problems.push_back({row.line, row.record, p.mod.empty() ? "mod" : "value",
                                p.mod.empty() ? "" : p.mod + " / " + p.value,
                                "a mod or a value, one of them"});
            continue;
        }
        picks.push_back(std::move(p));
    }
    // Waits until all rows are read, so one run reports every bad line; the good picks are dropped
    // with them.
    if (problems.size() != before) return std::nullopt;
    return picks;
}

std::optional<std::vector<const Table*>> stackTables(
    std::span<const StackMod> mods, std::vector<std::pair<std::size_t, Problem>>& problems) {
    std::set<const Table*> named;
    bool usable = true;
    // Goes on past an unusable mod so that the problems of the later ones are gathered too.
    for (std::size_t m = 0; m < mods.size(); ++m) {
        std::vector<Problem> found;
        const auto columns = changesetColumns(*mods[m].sheet, found);
        for (Problem& p : found) problems.emplace_back(m, std::move(p));
        if (!columns) {
            usable = false;
            continue;
        }
        named.insert(columns->tables.begin(), columns->tables.end());
    }
    if (!usable) return std::nullopt;
    std::vector<const Table*> out;
    // Walking allTables() gives its order; the set alone would give the order of addresses. The
    // match is by address, so the changeset columns must point to the same table objects.
    for (const Table* t : allTables()) {
        if (named.count(t)) out.push_back(t);
    }
    return out;
}

// Works in four steps: check each mod, group the changes by field, check the picks, settle each
// field. A return after the first or third step leaves `between` and the merged rows empty, so
// problems have to be looked at before an empty result is taken to mean no changes.
StackPlan planStack(std::span<const StackMod> mods, std::span<const StackTarget> targets,
                    StackOrder order, Settle ownEdits, const std::vector<StackPick>& picks) {
    StackPlan plan;
    // One past the last mod, so it cannot clash with a mod's place in the problem list.
    const std::size_t resolution = mods.size();
    auto targetOf = [&](std::string_view name) -> const StackTarget* {
        for (const StackTarget& t : targets) {
            if (t.named->name == name) return &t;
        }
        return nullptr;
    };
    // Every mod checked on its own first, as apply checks a changeset.
    std::vector<ChangesetColumns> columns(mods.size());
    for (std::size_t m = 0; m < mods.size(); ++m) {
        std::vector<Problem> found;
        auto c = changesetColumns(*mods[m].sheet, found);
        if (c) {
            columns[m] = std::move(*c);
            for (const Table* t : columns[m].tables) {
                const StackTarget* target = targetOf(t->name);
                if (!target) continue;  // the caller read what stackTables names
                std::vector<Conflict> ignored;
                int already = 0;
                // A trial run for its problems only. Its conflicts with the target are ignored
                // because one mod alone cannot settle them: the target may hold another mod's
                // value, which is tested below against the whole stack.
                const ApplyPlan each =
                    planChangeset(*target->bound, *mods[m].sheet, columns[m], *target->data,
                                  Settle::Refuse, ignored, already);
                found.insert(found.end(), each.problems.begin(), each.problems.end());
            }
        }
        for (Problem& p : found) plan.problems.emplace_back(m, std::move(p));
    }
    // The grouping below passes over rows it cannot read without reporting them, so it must run
    // only when the checks found nothing.
    if (!plan.problems.empty()) return plan;

    // The fields, in the order first changed, each with every mod's change.
    Keys keys;
    // `entries` keeps the order in which fields are first changed, which becomes the order of the
    // merged rows. `where` holds positions instead of pointers because a growing vector may move
    // its entries.
    std::vector<Entry> entries;
    std::map<std::tuple<const Table*, int, int>, std::size_t> where;
    // Each record is decoded once however many rows touch it. References into a std::map survive
    // later insertions, so current() can hand them out.
    std::map<std::pair<const Table*, int>, Values> decoded;
    auto current = [&](const StackTarget& t, int index) -> const Values& {
        auto [it, added] = decoded.try_emplace({t.named, index});
        if (added) it->second = t.bound->decode(index, t.data->record(index));
        return it->second;
    };
    for (std::size_t m = 0; m < mods.size(); ++m) {
        const ChangesetColumns& c = columns[m];
        for (const SheetRow& row : mods[m].sheet->rows) {
            const Cell* table = cellAt(row, c.table);
            const Cell* field = cellAt(row, c.field);
            const Cell* after = cellAt(row, c.after);
            const Cell* before = cellAt(row, c.before);
            const StackTarget* target = table ? targetOf(table->text) : nullptr;
            if (!target || !field || !after) continue;  // checked above
            const Table& t = *target->bound;
            const auto index = keys.find(t, row.key);
            const int f = t.fieldIndex(field->text);
            if (!index || f < 0) continue;
            const Field& def = t.fields[static_cast<std::size_t>(f)];
            const std::int64_t now = current(*target, *index)[static_cast<std::size_t>(f)];
            const auto value = cellValue(def, *after, now);
            if (!value) continue;
            // A new field is given the position its entry is about to take, so the push must
            // follow directly. If the first two fields get 0 and 1 and a later mod changes the
            // first again, the stored 0 comes back and its change joins that entry.
            auto [it, added] = where.try_emplace({target->named, *index, f}, entries.size());
            if (added) entries.push_back({target, *index, f, t.recordKey(*index), {}});
            entries[it->second].values.push_back({m, row.line, row.record,
                                                  before ? before->text : std::string(),
                                                  after->text, *value});
        }
    }

    // The picks, each of a field some mod changes.
    std::map<std::size_t, const StackPick*> picked;  // by entry
    // Filled only for picks that pass every check; the settling loop reads it by entry position.
    std::map<std::size_t, std::int64_t> pickedValue;
    for (const StackPick& p : picks) {
        auto problem = [&](const std::string& field, const std::string& value,
                           const std::string& accepted) {
            plan.problems.emplace_back(resolution,
                                       Problem{p.line, p.record, field, value, accepted});
        };
        const StackTarget* target = targetOf(p.table);
        std::optional<int> index;
        int f = -1;
        if (target) {
            index = keys.find(*target->bound, p.key);
            f = target->bound->fieldIndex(p.field);
        }
        // An unknown table, record or field and a field no mod changes all end at where.end() and
        // share one message. The test before the lookup also keeps an empty index from being read.
        const auto it = index && f >= 0 ? where.find({target->named, *index, f}) : where.end();
        if (it == where.end()) {
            problem("field", p.table + " " + p.key + " " + p.field,
                    "a field one of the mods changes");
            continue;
        }
        if (!picked.emplace(it->second, &p).second) {
            problem("field", p.table + " " + p.key + " " + p.field,
                    "each field once: it was picked on line " +
                        std::to_string(picked[it->second]->line));
            continue;
        }
        const Entry& e = entries[it->second];
        const Field& def = e.target->bound->fields[static_cast<std::size_t>(e.field)];
        const std::int64_t now = current(*e.target, e.index)[static_cast<std::size_t>(e.field)];
        if (!p.mod.empty()) {
            std::string why;
            const auto m = pickedMod(mods, p.mod, why);
            if (!m) {
                problem("mod", p.mod, why);
                continue;
            }
            // The mod may exist in the stack and yet not touch this field; the message then lists
            // those that do.
            const auto v = std::find_if(e.values.begin(), e.values.end(),
                                        [&](const StackValue& s) { return s.mod == *m; });
            if (v == e.values.end()) {
                std::string changing;
                for (const StackValue& s : e.values)
                    changing += (changing.empty() ? "" : ", ") + mods[s.mod].name;
                problem("mod", p.mod, "a mod that changes the field: " + changing);
                continue;
            }
            pickedValue[it->second] = v->value;
        } else {
            // A value given outright need not be one that a mod wrote, but it must be one the
            // field accepts.
            const auto v = cellValue(def, p.value, std::nullopt, now);
            if (!v) {
                problem(def.name, p.value, acceptedValues(def, p.value));
                continue;
            }
            pickedValue[it->second] = *v;
        }
    }
    // Past this point every picked entry has its value, so pickedValue[i] below finds one and
    // never inserts a zero.
    if (!plan.problems.empty()) return plan;

    plan.merged.table = kChangeset;
    // This order must agree with kTableColumn to kAfterColumn, by which the cells of each row are
    // placed.
    plan.merged.fields = {"table", "field", "before", "after"};
    bool unsettled = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Table& t = *e.target->bound;
        const Field& def = t.fields[static_cast<std::size_t>(e.field)];
        const std::int64_t now = current(*e.target, e.index)[static_cast<std::size_t>(e.field)];
        // Compares what the texts stand for, so two spellings of one value are no conflict.
        std::set<std::int64_t> distinct;
        for (const StackValue& v : e.values) distinct.insert(v.value);
        // Changes of 20 and 20 count once; a lone 20 does not, nor do 20 and 25.
        if (distinct.size() == 1 && e.values.size() > 1) ++plan.alike;
        // The value taken, and the mod's change it comes with (for the target's check).
        std::optional<std::int64_t> taken;
        const StackValue* by = &e.values.back();
        StackConflict between{t.name,
                              e.key,
                              recordName(t, e.index),
                              def.name,
                              formatValue(def, now),
                              e.values,
                              std::nullopt,
                              {},
                              std::nullopt};
        // A pick is looked at before the order, so it overrides --first and --last and also
        // applies where the mods agree.
        if (const auto p = picked.find(i); p != picked.end()) {
            taken = pickedValue[i];
            between.by = "resolution line " + std::to_string(p->second->line);
            by = &e.values.front();
            // When the pick gives a value no mod wrote, `by` stays on the first change, so the row
            // still has a line and record to refer to.
            for (const StackValue& v : e.values) {
                if (v.value == *taken) by = &v;
            }
            if (!p->second->mod.empty()) between.winner = by->mod;
        } else if (distinct.size() == 1) {
            taken = by->value;
        } else if (order != StackOrder::Refuse) {
            by = order == StackOrder::First ? &e.values.front() : &e.values.back();
            // With 20 from the first mod and 25 from the second, First takes 20 and Last takes 25.
            // Refuse never gets here, so `taken` stays empty.
            taken = by->value;
            between.by = order == StackOrder::First ? "--first" : "--last";
            between.winner = by->mod;
        }
        // A picked field is listed even if the mods agree on it. An unsettled one is listed
        // without a taken value, which is what makes settled() false.
        if (distinct.size() > 1 || picked.count(i)) {
            if (taken) between.taken = exactValue(def, *taken);
            plan.between.push_back(std::move(between));
        }
        // Carries on with the other fields, so that all unsettled conflicts are listed in one run.
        if (!taken) {
            unsettled = true;
            continue;
        }
        // The target holds a value some mod knows (its base, or one mod's value): no edit of
        // its own. Any other value is, as for a single changeset.
        bool known = now == *taken;
        // Say two mods change 18 to 20 and 18 to 25. A target at 18, 20 or 25 is known; one at 30
        // was edited on its own. An empty before cell leaves `was` empty, which equals no value.
        for (const StackValue& v : e.values) {
            const auto was = v.before.empty()
                                 ? std::nullopt
                                 : cellValue(def, Cell{0, v.before, std::nullopt}, now);
            known = known || v.value == now || was == now;
        }
        if (!known) {
            // Recorded whichever way own edits are settled, so the caller can report those that
            // are overwritten too.
            plan.ownEdits.emplace_back(
                by->mod,
                Conflict{by->line, by->record, t.name, e.key, recordName(t, e.index), def.name,
                         formatValue(def, now), by->before, exactValue(def, *taken)});
            // Leaves only this field out, and the target keeps its value; the rest of the stack is
            // still merged.
            if (ownEdits != Settle::Theirs) continue;
        }
        // The line and record come from the change in `by`, while the before cell is the value the
        // target holds now, not what the mod wrote there.
        SheetRow row;
        row.line = by->line;
        row.record = by->record;
        row.key = e.key;
        row.cells = {{kTableColumn, t.name, std::nullopt},
                     {kFieldColumn, def.name, std::nullopt},
                     {kBeforeColumn, exactValue(def, now), std::nullopt},
                     {kAfterColumn, exactValue(def, *taken), std::nullopt}};
        plan.merged.rows.push_back(std::move(row));
    }
    // One open conflict empties the whole changeset, so a partly merged stack is never handed on.
    if (unsettled) plan.merged.rows.clear();
    return plan;
}

// The values refer to mods by position, so `mods` must be the list the plan was made from. An
// empty value is shown as "" to keep it visible.
std::string describe(const StackConflict& c, std::span<const StackMod> mods) {
    auto shown = [](const std::string& v) { return v.empty() ? std::string("\"\"") : v; };
    std::string out = c.table + " " + c.key + (c.name.empty() ? "" : " " + c.name) + ", " +
                      c.field + ": the image holds " + shown(c.target);
    for (std::size_t i = 0; i < c.values.size(); ++i)
        out += (i ? ", " : "; ") + mods[c.values[i].mod].name + " " + shown(c.values[i].after);
    return out;
}

std::optional<std::vector<std::string>> modListFiles(std::string_view bytes, std::string& error) {
    // As an editor saves it: UTF-8 with or without a byte-order mark, or UTF-16 with one.
    const auto read = sheetText(bytes, error);
    if (!read) return std::nullopt;
    std::string_view text = read->text();
    std::vector<std::string> files;
    int line = 0;
    while (!text.empty()) {
        ++line;
        // A last line without a newline gives npos, which min turns into the rest of the text. The
        // same guard on the next step keeps remove_prefix from running past the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view l = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        // The carriage return goes as well, so lines ending in CR LF give clean names.
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r'))
            l.remove_suffix(1);
        // Only a leading '#' marks a comment; "a#1.json" is a file. The line has been counted by
        // now, so error messages match the editor's numbering.
        if (l.empty() || l.front() == '#') continue;
        for (const char c : l) {
            // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would
            // pass for control characters without the cast. A tab inside a name is refused; those
            // at the ends are already gone.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                error = "line " + std::to_string(line) +
                        " is no file name (it holds control characters): a mod list is one "
                        "changeset a line";
                return std::nullopt;
            }
        }
        files.emplace_back(l);
    }
    // A list of nothing but blank lines and comments gives an empty vector, which differs from the
    // nullopt of a failure.
    return files;
}

}  // namespace orvane::core::tables
