/*
 * Turns differences between copies of the tables into changesets, and changesets into rows to look
 * at or bytes to write. imageChanges and patchChanges make a changeset from diffs; reviewChangeset
 * compares one with the image's present values; chosenChangeset makes a new one of the rows picked
 * from that; changesetWrites plans a changeset and lays out its writes. Sheets made here share one
 * column order, while a sheet passed in is read through its ChangesetColumns. Rows and writes are
 * handed out only once the plans of all the named tables are free of problems.
 */
#include "core/tables/Review.h"

#include <map>

#include "core/tables/FieldText.h"

namespace orvane::core::tables {

namespace {

// The columns of the changesets made here (the name is no column of a sheet's fields).
constexpr int kTableColumn = 0, kFieldColumn = 1, kBeforeColumn = 2, kAfterColumn = 3;

// The order of the fields has to match the column constants above, since cells refer to their
// column by index.
Sheet emptyChangeset() {
    Sheet sheet;
    sheet.table = kChangeset;
    sheet.fields = {"table", "field", "before", "after"};
    return sheet;
}

void addRow(Sheet& sheet, const Table& table, int index, const Field& field,
            const std::string& before, const std::string& after) {
    SheetRow row;
    row.line = static_cast<int>(sheet.rows.size()) + 2;
    row.key = table.recordKey(index);
    row.name = recordName(table, index);
    row.cells = {{kTableColumn, table.name, std::nullopt},
                 {kFieldColumn, field.name, std::nullopt},
                 {kBeforeColumn, before, std::nullopt},
                 {kAfterColumn, after, std::nullopt}};
    sheet.rows.push_back(std::move(row));
}

// The changes of `diff` (from `first`), with each field's before value taken from `before` where
// given (the reference copies of the same records), else from the change.
void addChanges(Sheet& sheet, const TableSide& first, const TableDiff& diff,
                const TableSide* before) {
    // `before` must describe the same records as `first`: its data is decoded with this table and
    // the change's index. With reference 5, first 6 and second 9, the row reads 5 to 9 rather than
    // 6 to 9.
    const Table& table = first.table();
    Values was;
    for (const RecordChange& change : diff.changes) {
        if (before) table.decode(change.index, before->data.record(change.index), was);
        for (const FieldChange& f : change.fields) {
            const std::int64_t from = before ? was[static_cast<std::size_t>(f.index)] : f.fromValue;
            // A field that is absent on either side has no value to write in a changeset, so it
            // gives no row.
            if (from == kAbsent || f.toValue == kAbsent) continue;
            const Field& field = table.fields[static_cast<std::size_t>(f.index)];
            addRow(sheet, table, change.index, field, exactValue(field, from),
                   exactValue(field, f.toValue));
        }
    }
}

// Maps a column constant of this namespace to the sheet's own column, negative where the sheet has
// none. The pointer leads into `row` or to the static empty text, so it must not outlive the row;
// null means that the row gives no such text.
const std::string* cellText(const SheetRow& row, int column, const ChangesetColumns& columns) {
    const int wanted = column == kTableColumn    ? columns.table
                       : column == kFieldColumn  ? columns.field
                       : column == kBeforeColumn ? columns.before
                                                 : columns.after;
    for (const Cell& c : row.cells) {
        if (c.column == wanted && wanted >= 0) return &c.text;
    }
    // A before or after left out where the changeset has the column, or is JSON, is the empty
    // text, as apply takes it.
    static const std::string empty;
    const bool json = row.record > 0;
    if ((column == kBeforeColumn || column == kAfterColumn) && (wanted >= 0 || json)) return &empty;
    return nullptr;
}

// The target's tables that the changeset names, bound and read; nothing on a short read.
struct Bound {
    // The table as the changeset names it. Names and review rows go by this one, while keys,
    // decoding and regions go through side.table(); `side` ends with the list that holds it.
    const Table* plain;
    TableSide side;
};
std::optional<std::vector<Bound>> readNamed(const ChangesetColumns& columns, const ReadSource& read,
                                            std::uint64_t base, const std::string& programDir) {
    std::vector<Bound> out;
    for (const Table* t : columns.tables) {
        auto side = readSide(*t, read, base, programDir);
        // One short read gives up the whole list. A list that is returned therefore has one entry
        // for each of columns.tables, in that order.
        if (!side) return std::nullopt;
        out.push_back({t, std::move(*side)});
    }
    return out;
}

}  // namespace

std::optional<std::vector<ReviewRow>> reviewChangeset(const Sheet& sheet, const ReadSource& read,
                                                      std::uint64_t base,
                                                      const std::string& programDir,
                                                      std::vector<Problem>& problems,
                                                      bool beforeIsReference) {
    // `problems` has to be empty on entry: the test after the checks looks at the whole vector, so
    // an older entry would make a good changeset return nothing. A short read also returns
    // nothing, but adds no problem here.
    const auto columns = changesetColumns(sheet, problems);
    if (!columns) return std::nullopt;
    const auto bound = readNamed(*columns, read, base, programDir);
    if (!bound) return std::nullopt;
    // Every row checked as apply checks it, before any is shown.
    for (const Bound& b : *bound) {
        // Conflicts do not stop a review; they are worked out again for each row below and shown
        // as its state.
        std::vector<Conflict> ignored;
        int already = 0;
        const ApplyPlan plan = planChangeset(b.side.table(), sheet, *columns, b.side.data,
                                             Settle::Refuse, ignored, already);
        problems.insert(problems.end(), plan.problems.begin(), plan.problems.end());
    }
    if (!problems.empty()) return std::nullopt;

    std::vector<ReviewRow> rows;
    // Keeps a record's values for the other rows that change it. They are the image's values and
    // no row alters them, so a row is judged against the image and not against the rows before it.
    std::map<std::pair<const Table*, int>, Values> decoded;
    for (const SheetRow& row : sheet.rows) {
        const std::string* tableName = cellText(row, kTableColumn, *columns);
        const std::string* fieldName = cellText(row, kFieldColumn, *columns);
        const std::string* after = cellText(row, kAfterColumn, *columns);
        const std::string* before = cellText(row, kBeforeColumn, *columns);
        const Bound* b = nullptr;
        for (const Bound& each : *bound) {
            if (tableName && each.plain->name == *tableName) b = &each;
        }
        if (!b || !fieldName || !after) continue;  // refused above
        const Table& table = b->side.table();
        const auto index = table.indexOfKey(row.key);
        const int f = table.fieldIndex(*fieldName);
        if (!index || f < 0) continue;
        auto [it, added] = decoded.try_emplace({b->plain, *index});
        if (added) it->second = table.decode(*index, b->side.data.record(*index));
        const Field& field = table.fields[static_cast<std::size_t>(f)];
        const std::int64_t current = it->second[static_cast<std::size_t>(f)];
        // Starts from the text alone, for a row that leaves the cell out; where the row has the
        // cell, the whole cell is taken, with all it carries besides its text.
        Cell afterCell{0, *after, std::nullopt};
        for (const Cell& c : row.cells) {
            if (c.column == columns->after) afterCell = c;
        }
        const auto wanted = cellValue(field, afterCell, current);
        // Stays empty where the changeset gives no before, and an empty value equals no current
        // one.
        std::optional<std::int64_t> was;
        if (before) {
            Cell beforeCell{0, *before, std::nullopt};
            for (const Cell& c : row.cells) {
                if (c.column == columns->before) beforeCell = c;
            }
            was = cellValue(field, beforeCell, current);
        }
        ReviewRow r;
        r.table = b->plain;
        r.key = row.key;
        r.name = recordName(table, *index);
        if (table.labelled()) r.chapter = table.label(*index);
        r.field = field.name;
        r.target = exactValue(field, current);
        r.before = before ? *before : std::string();
        r.after = *after;
        r.afterValue = wanted.value_or(current);  // checked above: a value of the field
        // The order matters: a change already made is Already whatever its before says. For a row
        // from 5 to 8, a current 8 is Already, 5 is New, and 6 is Conflict, or OwnEdit when the
        // before values are known to be the reference's.
        r.state = wanted == current   ? ReviewState::Already
                  : was == current    ? ReviewState::New
                  : beforeIsReference ? ReviewState::OwnEdit
                                      : ReviewState::Conflict;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<Sheet> imageChanges(const ReadSource& read, std::uint64_t base,
                                  const std::string& programDir) {
    Sheet sheet = emptyChangeset();
    for (const Table* t : allTables()) {
        // A table that cannot be read ends the whole call, so a changeset that lacks some tables
        // is never passed off as complete.
        auto live = readSide(*t, read, base, programDir);
        if (!live) return std::nullopt;
        auto reference = readOtherCopy(*live, read, base, true);
        if (!reference) return std::nullopt;
        // Diffed from the reference to the live copy, so the change's own from value is already
        // the reference's and no separate before is needed.
        addChanges(sheet, *reference, diffSides(*reference, *live), nullptr);
    }
    return sheet;
}

std::optional<Sheet> patchChanges(const ReadSource& plain, const ReadSource& patched,
                                  std::uint64_t base, const std::string& programDir) {
    Sheet sheet = emptyChangeset();
    for (const Table* t : allTables()) {
        auto sides = readSides(*t, plain, base, patched, base, programDir);
        if (!sides) return std::nullopt;
        const TableDiff diff = diffSides(sides->first, sides->second);
        // The reference copy is read only for a table that the patch changes.
        if (diff.changes.empty()) continue;
        auto reference = readOtherCopy(sides->first, plain, base, true);
        if (!reference) return std::nullopt;
        // The diff picks the fields, the plain image's reference copy gives their before values.
        // With reference 5, plain 6 and patched 9 the row is 5 to 9; reviewed on the plain image
        // with beforeIsReference, it is an OwnEdit.
        addChanges(sheet, sides->first, diff, &*reference);
    }
    return sheet;
}

Sheet chosenChangeset(const std::vector<const ReviewRow*>& rows) {
    Sheet sheet = emptyChangeset();
    for (const ReviewRow* r : rows) {
        SheetRow row;
        row.line = static_cast<int>(sheet.rows.size()) + 2;
        row.key = r->key;
        row.name = r->name;
        row.cells = {{kTableColumn, r->table->name, std::nullopt},
                     {kFieldColumn, r->field, std::nullopt},
                     {kBeforeColumn, r->target, std::nullopt},
                     {kAfterColumn, r->after, std::nullopt}};
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

ImageWrites changesetWrites(const Sheet& sheet, const ReadSource& read, std::uint64_t base,
                            const std::string& programDir, Settle settle) {
    // `writes` stays empty on each early return; the caller tells the cases apart by `problems`,
    // `unreadable` and `conflicts`.
    ImageWrites out;
    const auto columns = changesetColumns(sheet, out.problems);
    if (!columns) return out;
    const auto bound = readNamed(*columns, read, base, programDir);
    if (!bound) {
        out.unreadable = true;
        return out;
    }
    // All tables are planned before any write is made, so a problem in the last one leaves no
    // writes for the first. plans[t] belongs to (*bound)[t].
    std::vector<ApplyPlan> plans;
    for (const Bound& b : *bound) {
        int already = 0;
        plans.push_back(planChangeset(b.side.table(), sheet, *columns, b.side.data, settle,
                                      out.conflicts, already));
        out.problems.insert(out.problems.end(), plans.back().problems.begin(),
                            plans.back().problems.end());
    }
    // Conflicts hold back the writes only under Settle::Refuse; with another choice they are still
    // reported beside the writes.
    if (!out.problems.empty() || (!out.conflicts.empty() && settle == Settle::Refuse)) return out;
    for (std::size_t t = 0; t < plans.size(); ++t) {
        const Table& table = (*bound)[t].side.table();
        for (std::size_t i = 0; i < plans[t].changes.size(); ++i) {
            // Each run of the record on its own, in the record's order: where runs overlap, the
            // later one lands last.
            const std::vector<std::uint8_t>& record = plans[t].newRecords[i];
            // The new record holds its runs end to end, though they may lie apart in the image.
            // With runs of 4 and 2 bytes, bytes 0 to 3 go to the first offset and 4 to 5 to the
            // second. The record must be as long as its regions together.
            std::size_t at = 0;
            for (const Region& region : table.regions(plans[t].changes[i].index)) {
                out.writes.push_back(
                    {base + region.offset,
                     {record.begin() + static_cast<std::ptrdiff_t>(at),
                      record.begin() + static_cast<std::ptrdiff_t>(at + region.length)}});
                at += region.length;
            }
        }
        // Counts records, not writes: a record of two runs adds two writes but one here.
        out.records += plans[t].changes.size();
    }
    return out;
}

}  // namespace orvane::core::tables
