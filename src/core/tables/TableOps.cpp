#include "tables/TableOps.h"

#include <charconv>
#include <optional>
#include <set>

namespace orvane::core::tables {

namespace {

std::optional<std::int64_t> parseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string accepted(const Field& field) {
    std::string range = std::to_string(field.min) + "–" + std::to_string(field.max);
    if (field.list)
        return "an entry of its list (" + formatValue(field, field.min) + " … " +
               formatValue(field, field.max) + ") or its number " + range;
    return field.min == 0 && field.max == 1 ? std::string("0 or 1") : "a whole number " + range;
}

// The value a cell stands for; `current` is what the record holds now, which is accepted as it
// is even where the page could not show it (a type without an entry, say).
std::optional<std::int64_t> valueOf(const Field& field, const Cell& cell, std::int64_t current) {
    if (current == kAbsent) return std::nullopt;
    if (!cell.number && cell.text == formatValue(field, current)) return current;
    if (field.list && !cell.number) {
        for (std::size_t i = 0; i < field.list->size(); ++i) {
            if ((*field.list)[i] == cell.text && !cell.text.empty())
                return static_cast<std::int64_t>(i);
        }
    }
    std::optional<std::int64_t> v = cell.number ? cell.number : parseInteger(cell.text);
    if (!v && field.min == 0 && field.max == 1) {
        if (cell.text == "true") v = 1;
        if (cell.text == "false") v = 0;
    }
    if (!v) return std::nullopt;
    if (*v == current || (*v >= field.min && *v <= field.max)) return v;
    return std::nullopt;
}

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
                           formatValue(table.fields[f], to[f])});
    }
    return out;
}

}  // namespace

std::string describe(const Table& table, const RecordChange& change) {
    const std::string name = trimmed(table.displayName(change.index + table.firstNumber));
    std::string out = table.name + " " + table.recordKey(change.index) + (name.empty() ? "" : " " + name) + ":";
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
    if (!p.field.empty()) out += ", " + p.field;
    if (!p.value.empty() || !p.field.empty()) out += ": \"" + p.value + "\"";
    return out + ": " + p.accepted;
}

ApplyPlan planApply(const Table& table, const Sheet& sheet, const TableData& data) {
    ApplyPlan plan;
    for (const std::string& name : sheet.fields) {
        if (name != "record" && table.fieldIndex(name) < 0)
            plan.problems.push_back({1, name, "", "no such field in " + table.name});
    }
    std::set<int> seen;
    for (const SheetRow& row : sheet.rows) {
        const auto found = table.indexOfKey(row.record);
        if (!found) {
            plan.problems.push_back({row.line, "record", row.record, table.keyRange()});
            continue;
        }
        const int index = *found;
        if (!seen.insert(index).second) {
            plan.problems.push_back(
                {row.line, "record", row.record, "each record once: it came before"});
            continue;
        }
        const auto before = data.record(index);
        const Values current = table.decode(index, before);
        Values wanted = current;
        bool bad = false;
        for (const Cell& cell : row.cells) {
            const int f = table.fieldIndex(cell.field);
            if (f < 0) continue;  // reported once for the column
            const Field& field = table.fields[static_cast<std::size_t>(f)];
            const std::int64_t now = current[static_cast<std::size_t>(f)];
            const auto v = valueOf(field, cell, now);
            if (!v) {
                plan.problems.push_back(
                    {row.line, field.name, cell.text,
                     now == kAbsent ? "nothing: " + table.name + " " + row.record +
                                          " has no such field"
                                    : accepted(field)});
                bad = true;
                continue;
            }
            wanted[static_cast<std::size_t>(f)] = *v;
        }
        if (bad || wanted == current) continue;  // an unchanged row writes nothing
        std::vector<std::uint8_t> after(before.begin(), before.end());
        table.encode(index, after, wanted);
        if (std::equal(after.begin(), after.end(), before.begin())) continue;
        plan.changes.push_back({index, fieldChanges(table, current, table.decode(index, after)),
                                otherBytesDiffer(table, index, before, after)});
        plan.newRecords.push_back(std::move(after));
    }
    if (!plan.problems.empty()) {
        plan.changes.clear();
        plan.newRecords.clear();
    }
    return plan;
}

std::vector<RecordChange> diffTable(const Table& table, const TableData& live,
                                    const TableData& reference) {
    std::vector<RecordChange> out;
    for (int i = 0; i < table.count; ++i) {
        const auto a = reference.record(i);
        const auto b = live.record(i);
        if (std::equal(a.begin(), a.end(), b.begin(), b.end())) continue;
        out.push_back({i, fieldChanges(table, table.decode(i, a), table.decode(i, b)),
                       otherBytesDiffer(table, i, a, b)});
    }
    return out;
}

}  // namespace orvane::core::tables
