/*
 * Reads a table's records from a source, compares two such sides field by field, and turns the
 * differences into a changeset that can be planned onto another image. Reading comes first:
 * readSide binds the table where its records must be found in the image, then readOtherCopy loads
 * the bytes under that binding, and diffSides works on the two results. A diff holds record
 * indices of its first side, so writeChangeset and ownEditsReplaced need that same side beside it.
 * On the way back changesetColumns must accept a sheet before planChangeset takes its rows, one
 * table per call, adding to conflicts and counts that the caller owns. Nothing here writes to an
 * image: the outcome is a plan, a list or text.
 */
#include "core/tables/Compare.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/tables/EnemyUnits.h"
#include "core/tables/FieldInfo.h"
#include "core/tables/FieldText.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

namespace {

// Record indices by key, for tables whose keys are no plain numbers.
std::unordered_map<std::string, int> keysOf(const Table& table) {
    // Empty for a table that is not keyed; callers then go by record number. emplace keeps the
    // first entry, so of two records with one key the lower index is found.
    std::unordered_map<std::string, int> out;
    if (table.keyed()) {
        for (int i = 0; i < table.count; ++i) out.emplace(table.recordKey(i), i);
    }
    return out;
}

// A source that keeps what it read: a table found in the image reads its records' bytes once
// while finding them, and again when they are read; the second time comes from here. Bytes not
// kept (between the kept runs) are read from the source.
class KeptReads {
public:
    // The source is held by reference and must outlive this object.
    explicit KeptReads(const ReadSource& read) : m_read(read) {}

    // Fills `out` from left to right, with `done` as the position up to which it is filled. With
    // 100 to 140 kept, a read of 90 to 150 fetches 10 bytes at 90, copies 40 bytes to offset 10
    // and fetches the last 10 at 140. On a failed fetch it returns false and `out` may be partly
    // filled.
    bool operator()(std::uint64_t at, std::span<std::uint8_t> out) {
        const std::uint64_t end = at + out.size();
        // The kept runs that overlap, in order; what lies between them is read.
        auto it = m_kept.upper_bound(at);
        // upper_bound gives the first run that begins after `at`; the one before it may begin
        // earlier and still reach into the range, so the walk starts there.
        if (it != m_kept.begin()) --it;
        std::uint64_t done = at;
        // fetch adds to the map during this walk. Map iterators stay valid on insertion, and the
        // new run begins at `done`, before the current one, so the walk does not meet it.
        for (; it != m_kept.end() && it->first < end; ++it) {
            const std::uint64_t from = it->first, to = from + it->second.size();
            // A run that ends at or before `done` has nothing to give: the step back above can
            // land on one that lies wholly before the range, and a run can lie inside one already
            // copied.
            if (to <= done) continue;
            if (from > done && !fetch(done, out.subspan(static_cast<std::size_t>(done - at),
                                                        static_cast<std::size_t>(from - done))))
                return false;
            // Kept runs may overlap each other and stick out of the range at both ends, so the
            // copy is clipped to what is still unfilled and still asked for.
            const std::uint64_t start = std::max(from, done), stop = std::min(to, end);
            std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(start - from),
                        static_cast<std::size_t>(stop - start),
                        out.begin() + static_cast<std::ptrdiff_t>(start - at));
            done = stop;
        }
        if (done < end && !fetch(done, out.subspan(static_cast<std::size_t>(done - at))))
            return false;
        return true;
    }

private:
    bool fetch(std::uint64_t at, std::span<std::uint8_t> out) {
        // A failed read leaves no entry, so a later try at the same place goes to the source
        // again.
        if (!m_read(at, out)) return false;
        // Only runs read whole are kept; a run inside one kept already is not kept again.
        auto& kept = m_kept[at];
        if (kept.size() < out.size()) kept.assign(out.begin(), out.end());
        return true;
    }

    const ReadSource& m_read;
    std::map<std::uint64_t, std::vector<std::uint8_t>> m_kept;
};

// Whether the runs a table's records are found in hold the same bytes in both sources, and are
// closed: read as the tables read, runs near each other in one transfer.
bool sameFoundRuns(const Table& table, const ReadSource& readFirst, std::uint64_t firstBase,
                   const ReadSource& readSecond, std::uint64_t secondBase) {
    // A table with no such runs gives nothing to compare, so it takes the full read.
    if (table.foundIn.empty()) return false;
    // Indices are sorted rather than the runs themselves, because unitSearchStops below is told a
    // run by its place in foundIn.
    std::vector<std::size_t> order(table.foundIn.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return table.foundIn[a].offset < table.foundIn[b].offset;
    });
    std::vector<std::uint8_t> first, second;
    for (std::size_t head = 0; head < order.size();) {
        const std::uint64_t from = table.foundIn[order[head]].offset;
        std::uint64_t end = from + table.foundIn[order[head]].length;
        std::size_t last = head + 1;
        // Runs are joined while the next begins no more than kReadGap past the end so far. The
        // bytes in the gaps are read and compared too, so a difference there also answers false,
        // which costs the caller a full read but does not give a wrong result.
        while (last < order.size() && table.foundIn[order[last]].offset <= end + kReadGap) {
            // The later run may end inside the earlier one: after 0 to 100, a run of 60 to 80 must
            // leave the end at 100.
            end = std::max(end,
                           table.foundIn[order[last]].offset + table.foundIn[order[last]].length);
            ++last;
        }
        first.resize(static_cast<std::size_t>(end - from));
        second.resize(first.size());
        // A short read counts as "not the same" here; readSides then reads each side in full and
        // reports the failure from there.
        if (!readFirst(firstBase + from, first) || !readSecond(secondBase + from, second) ||
            first != second)
            return false;
        // The bytes are equal in both sources by now, so asking about the first buffer answers for
        // the second as well.
        for (std::size_t k = head; k < last; ++k) {
            const Region& run = table.foundIn[order[k]];
            if (!unitSearchStops(
                    order[k], std::span(first).subspan(static_cast<std::size_t>(run.offset - from),
                                                       run.length)))
                return false;
        }
        head = last;
    }
    return true;
}

}  // namespace

std::optional<std::pair<TableSide, TableSide>> readSides(
    const Table& table, const ReadSource& readFirst, std::uint64_t firstBase,
    const ReadSource& readSecond, std::uint64_t secondBase, const std::string& programDir) {
    // The shortcut gives both sides without any record bytes, so it serves a comparison, not a
    // caller that wants the records themselves.
    if (sameFoundRuns(table, readFirst, firstBase, readSecond, secondBase)) {
        TableSide same;
        same.plain = &table;
        return std::pair{same, same};
    }
    auto first = readSide(table, readFirst, firstBase, programDir);
    if (!first) return std::nullopt;
    auto second = readSide(table, readSecond, secondBase, programDir);
    if (!second) return std::nullopt;
    return std::pair{std::move(*first), std::move(*second)};
}

std::optional<TableSide> readSide(const Table& table, const ReadSource& read, std::uint64_t base,
                                  const std::string& programDir, bool reference) {
    TableSide side;
    side.plain = &table;
    // A table that needs no binding goes straight to reading, with `bound` left empty so that
    // table() gives the plain one.
    if (!table.bindsToImage()) return readOtherCopy(side, read, base, reference);
    KeptReads kept(read);
    // ReadSource is a std::function, which copies what it is given. The lambda holds a reference
    // instead, so that binding and reading share one store of kept bytes; `kept` must live until
    // both are done.
    const ReadSource throughKept = [&kept](std::uint64_t at, std::span<std::uint8_t> out) {
        return kept(at, out);
    };
    side.bound = bindEnemies(throughKept, base, programDir);
    if (!side.bound) return std::nullopt;
    // Only the live records can profit from what the binding read; the reference copies are read
    // from the source directly.
    return readOtherCopy(side, reference ? read : throughKept, base, reference);
}

// Builds a new side and leaves the given one as it is. As the binding is carried over and not
// searched again, an index means the same record in both copies, which ownEditsReplaced relies on.
std::optional<TableSide> readOtherCopy(const TableSide& side, const ReadSource& read,
                                       std::uint64_t base, bool reference) {
    TableSide out;
    out.plain = side.plain;
    out.bound = side.bound;
    // The binding has to be set before this, since table() chooses by it. The table's positions
    // count from the start of the game data, so the base is added to each read.
    auto data = readTableData(
        out.table(), reference,
        [&](std::uint64_t at, std::span<std::uint8_t> bytes) { return read(base + at, bytes); });
    if (!data) return std::nullopt;
    out.data = std::move(*data);
    return out;
}

TableDiff diffSides(const TableSide& first, const TableSide& second) {
    const Table& a = first.table();
    const Table& b = second.table();
    TableDiff diff;
    if (!a.keyed()) {
        // Numbers pair the records, up to the smaller count; compareRecords gives a change only
        // where the two differ.
        for (int i = 0; i < a.count && i < b.count; ++i) {
            if (auto c = compareRecords(a, i, first.data.record(i), b, i, second.data.record(i)))
                diff.changes.push_back(std::move(*c));
        }
        return diff;
    }
    const auto inSecond = keysOf(b);
    // The indices of `second` that found a partner; what is not in here at the end exists only
    // there.
    std::set<int> paired;
    for (int i = 0; i < a.count; ++i) {
        const std::string key = a.recordKey(i);
        const auto it = inSecond.find(key);
        if (it == inSecond.end()) {
            diff.onlyInFirst.push_back(key);
            continue;
        }
        // Marked before the comparison, so that a pair without differences is not listed as only
        // in the second.
        paired.insert(it->second);
        if (auto c = compareRecords(a, i, first.data.record(i), b, it->second,
                                    second.data.record(it->second)))
            diff.changes.push_back(std::move(*c));
    }
    for (int j = 0; j < b.count; ++j) {
        if (!paired.count(j)) diff.onlyInSecond.push_back(b.recordKey(j));
    }
    return diff;
}

// For each changed field three values meet: the reference copy's, the image's and the new one.
// With 8 in the reference and 11 in the image the field is listed; with 11 in both there is no
// edit to lose and it is passed over. The diff must have been made with `first` as its first side.
std::vector<std::string> ownEditsReplaced(const TableSide& first, const TableSide& reference,
                                          const TableDiff& diff) {
    std::vector<std::string> out;
    const Table& table = first.table();
    Values was;
    for (const RecordChange& change : diff.changes) {
        table.decode(change.index, reference.data.record(change.index), was);
        for (const FieldChange& f : change.fields) {
            const std::int64_t original = was[static_cast<std::size_t>(f.index)];
            if (original == f.fromValue) continue;
            const Field& field = table.fields[static_cast<std::size_t>(f.index)];
            const std::string name = recordName(table, change.index);
            out.push_back(table.name + " " + table.recordKey(change.index) +
                          (name.empty() ? "" : " " + name) + " " + field.name +
                          " (reference copy " + formatValue(field, original) + ", image " + f.from +
                          ", after " + f.to + ")");
        }
    }
    return out;
}

std::string describeOnly(const Table& table, const std::string& key, const std::string& where) {
    return table.name + " " + key + ": only in " + where;
}

// The entries keep this fixed order, and an empty text gives no entry at all instead of an empty
// one.
std::vector<std::pair<std::string, std::string>> provenanceHead(const Provenance& p) {
    std::vector<std::pair<std::string, std::string>> head;
    for (const auto& [key, value] : {std::pair{kBaseKey, &p.base}, std::pair{"version", &p.version},
                                     std::pair{"date", &p.date}, std::pair{"title", &p.title},
                                     std::pair{"author", &p.author}, std::pair{"note", &p.note}}) {
        if (!value->empty()) head.emplace_back(key, *value);
    }
    return head;
}

std::string writeChangeset(const std::vector<ChangesetPart>& parts, Format format,
                           const std::string& from, const std::string& to, int* skipped,
                           const std::vector<std::pair<std::string, std::string>>& provenance) {
    std::vector<std::vector<RowCell>> rows;
    int passed = 0;
    for (const ChangesetPart& part : parts) {
        const Table& table = part.first->table();
        for (const RecordChange& change : part.diff->changes) {
            const std::string key = table.recordKey(change.index);
            const std::string name = recordName(table, change.index);
            for (const FieldChange& f : change.fields) {
                // A row needs a value on both sides, so a field absent on either is counted and
                // left out.
                if (f.fromValue == kAbsent || f.toValue == kAbsent) {
                    ++passed;
                    continue;
                }
                const Field& field = table.fields[static_cast<std::size_t>(f.index)];
                const std::string before = exactValue(field, f.fromValue),
                                  after = exactValue(field, f.toValue);
                // The flag beside the text tells whether it is just the decimal form of the value:
                // true for 12 written as "12", false where the field shows a name for it.
                auto cell = [&](const std::string& text, std::int64_t value) {
                    return RowCell{text, text == std::to_string(value), true};
                };
                rows.push_back({{key, !table.keyed()},
                                {table.name},
                                {name},
                                {field.name},
                                cell(before, f.fromValue),
                                cell(after, f.toValue)});
            }
        }
    }
    // Set for a run without skipped fields too, so the caller's variable need not be cleared
    // first.
    if (skipped) *skipped = passed;
    std::vector<std::pair<std::string, std::string>> head{{"from", from}, {"to", to}};
    head.insert(head.end(), provenance.begin(), provenance.end());
    // The column names must stand in the order of the cells in each row above; the first column is
    // the record key, under the sheet's own name.
    return writeRows({kChangeset, "table", "name", "field", "before", "after"}, rows, format, head);
}

std::string describe(const Conflict& c) {
    // An empty value is shown as a pair of quotes, since the sentence would otherwise have a hole
    // where the value belongs.
    auto shown = [](const std::string& v) { return v.empty() ? std::string("\"\"") : echoed(v); };
    std::string where = c.line > 0 ? "line " + std::to_string(c.line) : std::string();
    if (c.record > 0)
        where += (c.fromDump ? " (record " : " (change ") + std::to_string(c.record) + ")";
    return (where.empty() ? "" : where + ": ") + c.table + " " + echoed(c.key) +
           (c.name.empty() ? "" : " " + c.name) + ", " + c.field + ": the image holds " +
           shown(c.target) + (c.fromDump ? ", the dump changes " : ", the changeset changes ") +
           shown(c.before) + " → " + shown(c.after);
}

std::optional<ChangesetColumns> changesetColumns(const Sheet& sheet,
                                                 std::vector<Problem>& problems) {
    ChangesetColumns columns;
    // The caller's list may already hold problems; only those added from here on decide the
    // result.
    const std::size_t before = problems.size();
    for (std::size_t c = 0; c < sheet.fields.size(); ++c) {
        const std::string& name = sheet.fields[c];
        int* slot = name == "table"    ? &columns.table
                    : name == "field"  ? &columns.field
                    : name == "before" ? &columns.before
                    : name == "after"  ? &columns.after
                                       : nullptr;
        if (slot)
            *slot = static_cast<int>(c);
        else
            problems.push_back(
                {1, 0, name, "",
                 "no such column in a changeset (table, name, field, before, after)"});
    }
    // "before" is not demanded. Without it planChangeset cannot tell whether a field still holds
    // the base value, and treats a differing one as a conflict.
    for (const char* needed : {"table", "field", "after"}) {
        if (std::find(sheet.fields.begin(), sheet.fields.end(), needed) == sheet.fields.end())
            problems.push_back(
                {1, 0, "", "", std::string("a changeset needs the column \"") + needed + "\""});
    }
    // Returns ahead of the rows, because without a known table column each of them would be
    // reported as well.
    if (problems.size() != before) return std::nullopt;
    std::set<const Table*> named;
    for (const SheetRow& row : sheet.rows) {
        std::string table;
        for (const Cell& cell : row.cells) {
            if (cell.column == columns.table) table = cell.text;
        }
        const Table* t = findTable(table);
        if (!t) {
            std::string all;
            for (const Table* each : allTables()) all += (all.empty() ? "" : ", ") + each->name;
            problems.push_back({row.line, row.record, "table", table, "a table: " + all});
            continue;
        }
        named.insert(t);
    }
    // Going through allTables gives its order, each table once, however the rows are mixed.
    for (const Table* t : allTables()) {
        if (named.count(t)) columns.tables.push_back(t);
    }
    if (problems.size() != before) return std::nullopt;
    return columns;
}

ApplyPlan planChangeset(const Table& table, const Sheet& sheet, const ChangesetColumns& columns,
                        const TableData& data, Settle settle, std::vector<Conflict>& conflicts,
                        int& already, ChangesetTally* tally) {
    ApplyPlan plan;
    const auto byKey = keysOf(table);
    // Each record's values as read and as wanted, in the order first named.
    std::map<int, std::pair<Values, Values>> records;
    // Pairs of record index and field index, so two rows collide by what they point at, not by how
    // the key is written.
    std::set<std::pair<int, int>> seen;
    constexpr int kSuggestions = 20;
    int suggested = 0;
    for (const SheetRow& row : sheet.rows) {
        const Cell* cells[4] = {nullptr, nullptr, nullptr, nullptr};  // table, field, before, after
        for (const Cell& cell : row.cells) {
            const int which = cell.column == columns.table    ? 0
                              : cell.column == columns.field  ? 1
                              : cell.column == columns.before ? 2
                              : cell.column == columns.after  ? 3
                                                              : -1;
            if (which >= 0) cells[which] = &cell;
        }
        // An empty cell is read as none (and JSON writes it not at all): where the changeset
        // has the column, or is JSON, a before or after left out is the empty text, what a
        // field that holds none shows (an empty item slot), so that "" → "" is no conflict and
        // a change to "" is one.
        const bool json = row.record > 0;
        const Cell emptyBefore{columns.before, {}, std::nullopt};
        const Cell emptyAfter{columns.after, {}, std::nullopt};
        if (!cells[2] && (columns.before >= 0 || json)) cells[2] = &emptyBefore;
        if (!cells[3] && (columns.after >= 0 || json)) cells[3] = &emptyAfter;
        // The sheet may hold rows of several tables; those of the others are left for their own
        // call.
        if (!cells[0] || cells[0]->text != table.name) continue;
        auto problem = [&](const std::string& field, const std::string& value,
                           const std::string& accepted) {
            plan.problems.push_back({row.line, row.record, field, value, accepted});
        };
        std::optional<int> index;
        if (table.keyed()) {
            if (const auto it = byKey.find(row.key); it != byKey.end()) index = it->second;
        } else {
            index = table.indexOfKey(row.key);
        }
        if (!index) {
            problem("record", row.key, table.keyRange() + " of " + table.name);
            continue;
        }
        const std::string fieldName = cells[1] ? cells[1]->text : std::string();
        const int f = table.fieldIndex(fieldName);
        if (f < 0) {
            // The fields near it for the first few only: a file of many rows of wrong names is
            // answered as fast as one.
            problem("field", fieldName,
                    "a field of " + table.name +
                        (++suggested <= kSuggestions ? didYouMean(table, fieldName) : ""));
            continue;
        }
        // A repeat is refused even if it asks for the same value, so the result cannot depend on
        // the order of the rows.
        if (!seen.insert({*index, f}).second) {
            problem("field", fieldName,
                    "each field of a record once: " + table.name + " " + row.key + " " + fieldName +
                        " came before");
            continue;
        }
        const Field& field = table.fields[static_cast<std::size_t>(f)];
        auto [it, added] = records.try_emplace(*index);
        // Decoded once per record. The first set stays as read, so each row is checked against the
        // image and not against what earlier rows put into the second set.
        if (added) {
            it->second.first = table.decode(*index, data.record(*index));
            it->second.second = it->second.first;
        }
        const std::int64_t current = it->second.first[static_cast<std::size_t>(f)];
        if (current == kAbsent) {
            problem(field.name, "",
                    "nothing: " + table.name + " " + row.key + " has no such field in this image");
            continue;
        }
        if (!cells[3]) {
            problem("after", "", "the value the field changes to");
            continue;
        }
        const auto after = cellValue(field, *cells[3], current);
        if (!after) {
            problem(field.name, cells[3]->text, acceptedValues(field, cells[3]->text));
            continue;
        }
        // Counted only once the row has passed all checks, so each counted field ends as already
        // changed, as a conflict or as matching its before value; explainTally subtracts on that
        // ground.
        if (tally) ++tally->fields;
        // Tested ahead of the before value, so applying a changeset a second time plans nothing
        // and raises no conflict. For a change 8 → 12, an image with 12 is counted here, one with
        // 8 takes the change, and one with 11 is a conflict.
        if (*after == current) {
            ++already;
            if (tally) {
                const std::string name = recordName(table, *index);
                tally->already.push_back(table.name + " " + row.key +
                                         (name.empty() ? "" : " " + name) + " " + field.name);
            }
            continue;
        }
        // Compared as values, not as texts. A before that is missing or cannot be read as a value
        // of this field does not match, which makes the row a conflict.
        const bool fromBefore = cells[2] && cellValue(field, *cells[2], current) == current;
        if (!fromBefore) {
            conflicts.push_back({row.line, row.record, table.name, row.key,
                                 recordName(table, *index), field.name, formatValue(field, current),
                                 cells[2] ? cells[2]->text : std::string(), cells[3]->text});
            // The conflict is listed whatever the setting; only Theirs goes on to take the
            // changeset's value, otherwise the image's stays in the wanted set.
            if (settle != Settle::Theirs) continue;
        }
        it->second.second[static_cast<std::size_t>(f)] = *after;
    }
    // One bad row keeps every record of this table out of the plan, so a changeset is not planned
    // in part. Conflicts and counts gathered so far remain with the caller.
    if (!plan.problems.empty()) return plan;
    // Records are planned by rising index, whatever the order of the rows.
    for (const auto& [index, values] : records)
        planRecord(plan, table, index, data.record(index), values.first, values.second);
    return plan;
}

std::string explainTally(const ChangesetTally& tally, std::size_t conflicts) {
    // A long list is cut: the first few name the kind of thing.
    constexpr std::size_t kNamed = 10;
    const auto changed = tally.already.size();
    // The subtraction is unsigned, so `conflicts` must count the same fields as the tally,
    // conflicts settled as Theirs included. With 20 fields, 12 changed already and 1 conflict it
    // leaves 7; ten of the 12 are then named, followed by "and 2 more".
    const auto asBase = static_cast<std::size_t>(tally.fields) - changed - conflicts;
    std::string out = std::to_string(asBase) + " of " + std::to_string(tally.fields) +
                      " fields as the mod's base had them; " + std::to_string(changed) +
                      " changed already";
    for (std::size_t i = 0; i < changed && i < kNamed; ++i)
        out += (i ? ", " : ": ") + tally.already[i];
    if (changed > kNamed) out += ", and " + std::to_string(changed - kNamed) + " more";
    return out + "; " + std::to_string(conflicts) + " conflict" + (conflicts == 1 ? "" : "s");
}

}  // namespace orvane::core::tables
