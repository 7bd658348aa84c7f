#include "core/tables/TableOps.h"

#include <optional>
#include <set>
#include <unordered_map>

#include "core/tables/FieldText.h"

namespace orvane::core::tables {

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Whether bytes outside every known field differ.
bool otherBytesDiffer(const Table& table, int index, std::span<const std::uint8_t> a,
                      std::span<const std::uint8_t> b) {
    std::vector<std::uint8_t> mask(a.size(), 0xFF);
    for (const BitField& f : table.knownBits(index)) {
        for (int bit = f.start; bit < f.end(); ++bit)
            mask[static_cast<std::size_t>(bit >> 3)] &=
                static_cast<std::uint8_t>(~(1u << (bit & 7)));
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if ((a[i] ^ b[i]) & mask[i]) return true;
    }
    return false;
}

std::vector<FieldChange> fieldChanges(const Table& table, const Values& from, const Values& to) {
    std::vector<FieldChange> out;
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
        if (from[f] != to[f])
            out.push_back({table.fields[f].name, formatValue(table.fields[f], from[f]),
                           formatValue(table.fields[f], to[f]), static_cast<int>(f), from[f],
                           to[f]});
    }
    return out;
}

}  // namespace

std::string recordName(const Table& table, int index) {
    return trimmed(table.displayName(index + table.firstNumber));
}

std::string describe(const Table& table, const RecordChange& change) {
    const std::string name = recordName(table, change.index);
    std::string out =
        table.name + " " + table.recordKey(change.index) + (name.empty() ? "" : " " + name) + ":";
    const char* sep = " ";
    for (const FieldChange& f : change.fields) {
        out += sep + f.field + " " + (f.from.empty() ? "\"\"" : f.from) + " → " +
               (f.to.empty() ? "\"\"" : f.to);
        sep = ", ";
    }
    if (change.otherBytes) out += std::string(sep) + "other bytes";
    return out;
}

std::string describe(const Problem& p) {
    std::string out = p.line > 0 ? "line " + std::to_string(p.line) : std::string("file");
    if (p.record > 0) out += " (record " + std::to_string(p.record) + ")";
    if (!p.field.empty()) out += ", " + p.field;
    if (!p.value.empty() || !p.field.empty()) out += ": \"" + p.value + "\"";
    return out + ": " + p.accepted;
}

void planRecord(ApplyPlan& plan, const Table& table, int index,
                std::span<const std::uint8_t> before, const Values& current, const Values& wanted) {
    if (wanted == current) return;  // an unchanged row writes nothing
    std::vector<std::uint8_t> after(before.begin(), before.end());
    table.encode(index, after, wanted);
    if (std::equal(after.begin(), after.end(), before.begin())) return;
    plan.changes.push_back({index, fieldChanges(table, current, table.decode(index, after)),
                            otherBytesDiffer(table, index, before, after)});
    plan.newRecords.push_back(std::move(after));
}

ApplyPlan planApply(const Table& table, const Sheet& sheet, const TableData& data) {
    ApplyPlan plan;
    // Each column's field, found once.
    std::vector<int> fieldOf;
    for (const std::string& name : sheet.fields) {
        fieldOf.push_back(table.fieldIndex(name));
        if (name != "record" && fieldOf.back() < 0 &&
            !(table.labelled() && name == table.labelColumn))
            plan.problems.push_back({1, 0, name, "", "no such field in " + table.name});
    }
    std::set<int> seen;
    // A keyed table's keys, found once rather than for each row.
    std::unordered_map<std::string, int> byKey;
    if (table.keyed()) {
        for (int i = 0; i < table.count; ++i) byKey.emplace(table.recordKey(i), i);
    }
    auto indexOf = [&](const std::string& key) -> std::optional<int> {
        if (!table.keyed()) return table.indexOfKey(key);
        const auto it = byKey.find(key);
        return it == byKey.end() ? std::nullopt : std::optional<int>(it->second);
    };
    for (const SheetRow& row : sheet.rows) {
        const auto found = indexOf(row.key);
        if (!found) {
            const auto why =
                table.functions.explainKey ? table.functions.explainKey(row.key) : std::nullopt;
            plan.problems.push_back(
                {row.line, row.record, "record", row.key, why ? *why : table.keyRange()});
            continue;
        }
        const int index = *found;
        if (!seen.insert(index).second) {
            plan.problems.push_back(
                {row.line, row.record, "record", row.key, "each record once: it came before"});
            continue;
        }
        // An empty name cell is one not given, as any empty cell.
        if (row.name && !trimmedView(*row.name).empty() &&
            trimmedView(*row.name) != trimmedView(table.displayName(index + table.firstNumber)))
            plan.warnings.push_back(
                {row.line, row.record, "name", *row.name, "names come from the lists; ignored"});
        const auto before = data.record(index);
        const Values current = table.decode(index, before);
        Values wanted = current;
        bool bad = false;
        for (const Cell& cell : row.cells) {
            const int f = fieldOf[static_cast<std::size_t>(cell.column)];
            if (f < 0) continue;  // reported once for the column
            const Field& field = table.fields[static_cast<std::size_t>(f)];
            const std::int64_t now = current[static_cast<std::size_t>(f)];
            const auto v = cellValue(field, cell, now);
            if (!v) {
                plan.problems.push_back({row.line, row.record, field.name, cell.text,
                                         now == kAbsent ? "nothing: " + table.name + " " + row.key +
                                                              " has no such field"
                                                        : acceptedValues(field, cell.text)});
                bad = true;
                continue;
            }
            wanted[static_cast<std::size_t>(f)] = *v;
        }
        if (!bad) planRecord(plan, table, index, before, current, wanted);
    }
    if (!plan.problems.empty()) {
        plan.changes.clear();
        plan.newRecords.clear();
    }
    return plan;
}

std::optional<RecordChange> compareRecords(const Table& first, int i,
                                           std::span<const std::uint8_t> a, const Table& second,
                                           int j, std::span<const std::uint8_t> b) {
    if (std::equal(a.begin(), a.end(), b.begin(), b.end())) return std::nullopt;
    // Records of different lengths (a unit with more behaviour entries in one image) differ
    // outside the fields as well.
    const bool other = a.size() != b.size() || otherBytesDiffer(first, i, a, b);
    return RecordChange{i, fieldChanges(first, first.decode(i, a), second.decode(j, b)), other};
}

std::vector<RecordChange> diffTable(const Table& table, const TableData& live,
                                    const TableData& reference) {
    std::vector<RecordChange> out;
    for (int i = 0; i < table.count; ++i) {
        if (auto c = compareRecords(table, i, reference.record(i), table, i, live.record(i)))
            out.push_back(std::move(*c));
    }
    return out;
}

}  // namespace orvane::core::tables
