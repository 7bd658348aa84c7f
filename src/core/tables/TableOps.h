#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tables/Sheet.h"
#include "tables/Table.h"

namespace orvane::core::tables {

// One field that differs: its name and the values before and after, as a dump writes them.
struct FieldChange {
    std::string field, from, to;
};

// What differs in one record.
struct RecordChange {
    int index = 0;  // record index in the table
    std::vector<FieldChange> fields;
    bool otherBytes = false;  // bytes outside every field differ too
};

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

// Every record whose live bytes differ from its reference copy, field by field.
std::vector<RecordChange> diffTable(const Table& table, const TableData& live,
                                    const TableData& reference);

}  // namespace orvane::core::tables
