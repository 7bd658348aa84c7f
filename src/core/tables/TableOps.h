#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables/Sheet.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// One field that differs: its name and the values before and after, as a dump writes them,
// and as numbers.
struct FieldChange {
    std::string field, from, to;
    int index = 0;  // into the table's fields
    std::int64_t fromValue = 0, toValue = 0;
};

// What differs in one record.
struct RecordChange {
    int index = 0;  // record index in the table
    std::vector<FieldChange> fields;
    bool otherBytes = false;  // bytes outside every field differ too
};

// Record `index`'s name as its list writes it, without the spaces the entries carry at the end.
std::string recordName(const Table& table, int index);

// "items 45 カトラス: base_attack 7 → 12, other bytes"
std::string describe(const Table& table, const RecordChange& change);

// What is wrong with a cell of a dump: where, what was written, what is accepted.
struct Problem {
    int line = 0;
    int record = 0;     // JSON: the record's place in "records", from 1
    std::string field;  // "record" for the record number, empty for the whole file
    std::string value;
    std::string accepted;
};
std::string describe(const Problem& problem);

// Applying a dump to the table's bytes: every problem, or else the new bytes of each record
// that changes (through the table's codec, starting from the record as read) and what changed.
struct ApplyPlan {
    std::vector<Problem> problems;
    std::vector<Problem> warnings;  // said, but nothing is refused for them (a changed name)
    std::vector<RecordChange> changes;
    std::vector<std::vector<std::uint8_t>> newRecords;  // one per change, the record's bytes
};
ApplyPlan planApply(const Table& table, const Sheet& sheet, const TableData& data);

// The same plan, made as the sheet is read: give it to `readSheet` as its receiver (the table
// the sheet names is the caller's to check), then take the plan. Nothing of the sheet is kept
// but the records that change.
class ApplyPlanner : public SheetReceiver {
public:
    ApplyPlanner(const Table& table, const TableData& data);
    bool header(std::string_view table, std::span<const std::string_view> fields) override;
    void row(const RowView& row) override;
    ApplyPlan finish();

private:
    const Table& m_table;
    const TableData& m_data;
    ApplyPlan m_plan;
    std::vector<int> m_fieldOf;  // each column's field; −1 for none
    std::vector<bool> m_seen;    // the records a row came for
    Values m_current, m_wanted;  // room reused from row to row
};
// Adds to `plan` record `index` with the values `wanted` written over `current` (its values as
// read from `before`), where its bytes change.
void planRecord(ApplyPlan& plan, const Table& table, int index,
                std::span<const std::uint8_t> before, const Values& current, const Values& wanted);

// What differs between record `i` of `first` and record `j` of `second` (one table, bound to two
// images where its records are found in the image), field by field; nothing when their bytes
// are equal.
std::optional<RecordChange> compareRecords(const Table& first, int i,
                                           std::span<const std::uint8_t> a, const Table& second,
                                           int j, std::span<const std::uint8_t> b);

// Every record whose live bytes differ from its reference copy, field by field.
std::vector<RecordChange> diffTable(const Table& table, const TableData& live,
                                    const TableData& reference);

}  // namespace orvane::core::tables
