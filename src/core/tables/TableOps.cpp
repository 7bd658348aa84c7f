#include "core/tables/TableOps.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "core/base/Crc32.h"
#include "core/tables/FieldInfo.h"
#include "core/tables/FieldText.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

namespace {

// A name made of spaces alone comes out empty, which `describe` relies on to leave it out.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The bits of a record of `size` bytes that no known field holds, byte by byte.
std::vector<std::uint8_t> otherBits(const Table& table, int index, std::size_t size) {
    std::vector<std::uint8_t> mask(size, 0xFF);
    const auto clear = [&mask](int bit) {
        mask[static_cast<std::size_t>(bit >> 3)] &= static_cast<std::uint8_t>(~(1u << (bit & 7)));
    };
    for (const BitField& f : table.knownBits(index)) {
        // Bit by bit to a byte's start, then whole bytes, then the bits left.
        int bit = f.start;
        const int end = f.end();
        for (; bit < end && (bit & 7) != 0; ++bit) clear(bit);
        for (; bit + 8 <= end; bit += 8) mask[static_cast<std::size_t>(bit >> 3)] = 0;
        for (; bit < end; ++bit) clear(bit);
    }
    return mask;
}

// Whether bytes outside every known field differ.
bool otherBytesDiffer(const Table& table, int index, std::span<const std::uint8_t> a,
                      std::span<const std::uint8_t> b) {
    const auto differ = [&](const std::vector<std::uint8_t>& mask) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if ((a[i] ^ b[i]) & mask[i]) return true;
        }
        return false;
    };
    // A unit found in the image (by a table bound to it or not) has the fields its own bytes say.
    if (!table.foundIn.empty()) return differ(otherBits(table, index, a.size()));
    // The other records' fields follow from their number alone: worked out once for each (a
    // history describes one record after another, a diff every record of the table).
    using Key = std::tuple<decltype(table.functions.knownBits), int, std::size_t>;
    static std::mutex lock;
    static std::map<Key, std::vector<std::uint8_t>> known;
    const std::vector<std::uint8_t>* mask = nullptr;
    {
        const std::lock_guard hold(lock);
        auto [it, added] = known.try_emplace(Key{table.functions.knownBits, index, a.size()});
        if (added) it->second = otherBits(table, index, a.size());
        mask = &it->second;  // never moved: a map's elements stay where they are
    }
    return differ(*mask);
}

// Compares the numbers, not their text. Both value lists need an entry for each field, in the
// table's order.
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

std::string describeHead(const Table& table, int index) {
    return describeHead(table, table.recordKey(index), recordName(table, index));
}

std::string describeHead(const Table& table, const std::string& key, const std::string& name) {
    std::string head;
    head.reserve(table.name.size() + key.size() + name.size() + 3);
    head.append(table.name).append(" ").append(key);
    if (!name.empty()) head.append(" ").append(name);
    return head.append(":");
}

namespace {

// Appends "base_attack 7 → 12" (an empty value as "") to `out`, with no string in between: a
// history describes every field of the newest entries each time it is listed.
void appendChange(std::string& out, const FieldChange& f) {
    out.append(f.field).append(" ").append(f.from.empty() ? "\"\"" : f.from);
    out.append(" → ").append(f.to.empty() ? "\"\"" : f.to);
}

}  // namespace

std::string describe(const FieldChange& f) {
    std::string out;
    appendChange(out, f);
    return out;
}

std::string describe(const Table& table, const RecordChange& change) {
    return describeHead(table, change.index) + describeFields(change);
}

std::string describeFields(const RecordChange& change) {
    std::string out;
    const char* sep = " ";
    for (const FieldChange& f : change.fields) {
        out += sep;
        appendChange(out, f);
        sep = ", ";
    }
    if (change.otherBytes) out.append(sep).append(kOtherBytes);
    return out;
}

std::string describe(const Problem& p) {
    std::string out = p.line > 0 ? "line " + std::to_string(p.line) : std::string("file");
    if (p.record > 0) out += " (record " + std::to_string(p.record) + ")";
    if (!p.field.empty()) out += ", " + echoed(p.field);
    if (!p.value.empty() || !p.field.empty()) out += ": \"" + echoed(p.value) + "\"";
    return out + ": " + p.accepted;
}

std::string recordToken(std::span<const std::uint8_t> record) {
    char text[16];
    std::snprintf(text, sizeof text, "t%08x", static_cast<unsigned>(crc32(record)));
    return text;
}

bool isToken(std::string_view text) {
    if (text.size() != 9 || (text[0] != 't' && text[0] != 'T')) return false;
    return text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
}

bool tokenMatches(std::string_view token, std::span<const std::uint8_t> record) {
    const std::string mine = recordToken(record);
    for (std::size_t i = 1; i < mine.size(); ++i) {
        const char c = token[i];
        if ((c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c) != mine[i]) return false;
    }
    return true;
}

void planRecord(ApplyPlan& plan, const Table& table, int index,
                std::span<const std::uint8_t> before, const Values& current, const Values& wanted) {
    if (wanted == current) return;  // an unchanged row writes nothing
    std::vector<std::uint8_t> after(before.begin(), before.end());
    table.encode(index, after, wanted);
    // Different values can still encode to the same bytes; such a record is no change.
    if (std::equal(after.begin(), after.end(), before.begin())) return;
    // Decoding the new bytes again reports what the record will hold, even where that differs from
    // `wanted`.
    plan.changes.push_back({index, fieldChanges(table, current, table.decode(index, after)),
                            otherBytesDiffer(table, index, before, after)});
    // Kept in step with `changes`: entry k of both lists is the same record. The move comes last
    // because `after` is read above.
    plan.newRecords.push_back(std::move(after));
}

// The planner keeps references, so the table and data must outlive it.
ApplyPlanner::ApplyPlanner(const Table& table, const TableData& data)
    : m_table(table), m_data(data), m_seen(static_cast<std::size_t>(table.count), false) {}

bool ApplyPlanner::header(std::string_view, std::span<const std::string_view> fields) {
    // Each column's field, found once. A dump's columns come in the order of the fields, so each
    // is looked for from the one after the last found on: a header of every field is read in one
    // pass over them.
    m_fieldOf.clear();
    const std::size_t count = m_table.fields.size();
    std::size_t from = 0;
    for (const std::string_view name : fields) {
        int found = -1;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t f = (from + k) % count;
            if (m_table.fields[f].name == name) {
                found = static_cast<int>(f);
                from = f + 1;
                break;
            }
        }
        m_fieldOf.push_back(found);
        if (name == kTokenColumn) m_tokenColumn = static_cast<int>(m_fieldOf.size()) - 1;
        if (name != "record" && name != kTokenColumn && found < 0 &&
            !(m_table.labelled() && name == m_table.labelColumn))
            m_plan.problems.push_back(
                {1, 0, std::string(name), "",
                 "no such field in " + m_table.name + didYouMean(m_table, name)});
    }
    return true;
}

void ApplyPlanner::row(const RowView& row) {
    const auto found = m_table.indexOfKey(row.key);
    if (!found) {
        const auto why = m_table.explainKey(row.key);
        m_plan.problems.push_back({row.line, row.record, "record", std::string(row.key),
                                   why ? *why : m_table.keyRange()});
        return;
    }
    const int index = *found;
    if (m_seen[static_cast<std::size_t>(index)]) {
        m_plan.problems.push_back({row.line, row.record, "record", std::string(row.key),
                                   "each record once: it came before"});
        return;
    }
    m_seen[static_cast<std::size_t>(index)] = true;
    // An empty name cell is one not given, as any empty cell.
    if (row.name && !trimmedView(*row.name).empty() &&
        trimmedView(*row.name) != trimmedView(m_table.displayName(index + m_table.firstNumber)))
        m_plan.warnings.push_back({row.line, row.record, "name", std::string(*row.name),
                                   "names come from the lists; ignored"});
    const auto before = m_data.record(index);
    m_table.decode(index, before, m_current);
    // A row with a token whose record changed since the dump was taken is compared with what
    // the record held then, where the journal still tells it: only the cells changed against
    // that are the user's, and those that meet a later change are conflicts. Where it cannot
    // tell, the row is refused rather than revert the later changes unseen.
    std::string_view token;
    for (const CellView& cell : row.cells) {
        if (cell.column == m_tokenColumn) token = trimmedView(cell.text);
    }
    if (!token.empty() && !isToken(token)) {
        m_plan.problems.push_back({row.line, row.record, kTokenColumn, std::string(token),
                                   "the token a dump writes (t and eight hexadecimal digits), "
                                   "or an empty cell"});
        return;
    }
    const bool stale = !token.empty() && !tokenMatches(token, before);
    std::optional<std::vector<std::uint8_t>> earlier;
    if (stale && m_stale.earlier) earlier = m_stale.earlier(index, before, token);
    if (earlier) m_table.decode(index, *earlier, m_earlier);
    const Values& was = earlier ? m_earlier : m_current;  // what the cells are compared with
    std::string reverted;  // the changes of a stale row whose earlier bytes are not known
    // The wanted values are copied from the current ones only once a cell changes one: most
    // rows of a dump change nothing.
    bool changed = false, bad = false;
    for (const CellView& cell : row.cells) {
        const int f = m_fieldOf[static_cast<std::size_t>(cell.column)];
        if (f < 0) continue;  // reported once for the column
        const auto at = static_cast<std::size_t>(f);
        const Field& field = m_table.fields[at];
        const std::int64_t then = was[at], now = m_current[at];
        if (!cell.number && cellHolds(field, cell.text, then)) continue;
        const auto v = cellValue(field, cell.text, cell.number, then);
        if (!v) {
            m_plan.problems.push_back({row.line, row.record, field.name, std::string(cell.text),
                                       then == kAbsent
                                           ? "nothing: " + m_table.name + " " +
                                                 std::string(row.key) + " has no such field"
                                           : acceptedValues(field, cell.text)});
            bad = true;
            continue;
        }
        if (*v == then) continue;
        if (earlier) {
            if (*v == now) continue;  // the later change made it so already
            if (now != then) {
                m_plan.conflicts.push_back(
                    {row.line, row.record, m_table.name, std::string(row.key),
                     recordName(m_table, index), field.name, formatValue(field, now),
                     formatValue(field, then), formatValue(field, *v), true});
                if (m_stale.settle != Settle::Theirs) continue;
            }
        } else if (stale && !m_stale.force) {
            reverted += (reverted.empty() ? "" : ", ") + field.name + " " +
                        formatValue(field, now) + " → " + formatValue(field, *v);
            continue;
        }
        if (!changed) m_wanted = m_current;
        changed = true;
        m_wanted[at] = *v;
    }
    if (!reverted.empty()) {
        m_plan.problems.push_back(
            {row.line, row.record, "record", std::string(row.key),
             m_table.name + " " + std::string(row.key) +
                 " changed since the dump was taken, and the image's journal no longer tells what "
                 "it held then: this row would set " +
                 reverted + " (--force writes the dump's values)"});
        return;
    }
    if (changed && !bad && readsBack(row, index, before))
        planRecord(m_plan, m_table, index, before, m_current, m_wanted);
}

bool ApplyPlanner::readsBack(const RowView& row, int index, std::span<const std::uint8_t> before) {
    // The record's rules can tie a field to others: an item marked "实数武器/道具" has no rank,
    // an item has one effect, from one list. A value they do not let stand would be written as
    // something else, or not at all, while apply said it was done.
    m_written.assign(before.begin(), before.end());
    m_table.encode(index, m_written, m_wanted);
    m_table.decode(index, m_written, m_readBack);
    bool all = true;
    for (std::size_t f = 0; f < m_table.fields.size(); ++f) {
        if (m_wanted[f] == m_current[f] || m_readBack[f] == m_wanted[f]) continue;
        const Field& field = m_table.fields[f];
        const std::string back = formatValue(field, m_readBack[f]);
        m_plan.problems.push_back({row.line, row.record, field.name,
                                   formatValue(field, m_wanted[f]),
                                   "the record's other values do not let it hold this: it would "
                                   "be written as " +
                                       (back.empty() ? std::string("none") : "\"" + back + "\"")});
        all = false;
    }
    return all;
}

// One problem anywhere empties the changes and their bytes, so a dump applies whole or not at all.
// Warnings stay.
ApplyPlan ApplyPlanner::finish() {
    if (!m_plan.problems.empty()) {
        m_plan.changes.clear();
        m_plan.newRecords.clear();
    }
    return std::move(m_plan);
}

std::optional<RecordChange> compareRecords(const Table& first, int i,
                                           std::span<const std::uint8_t> a, const Table& second,
                                           int j, std::span<const std::uint8_t> b) {
    // Given both ends, `std::equal` also finds different lengths unequal.
    if (std::equal(a.begin(), a.end(), b.begin(), b.end())) return std::nullopt;
    // Records of different lengths (a unit with more behaviour entries in one image) differ
    // outside the fields as well.
    const bool other = a.size() != b.size() || otherBytesDiffer(first, i, a, b);
    // Names and text come from `first`, so both tables need the same field order. The index
    // reported is `i`, not `j`.
    return RecordChange{i, fieldChanges(first, first.decode(i, a), second.decode(j, b)), other};
}

}  // namespace orvane::core::tables
