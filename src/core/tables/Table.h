#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/BitField.h"

namespace orvane::core::tables {

// A field of a table as its page shows it: a stable snake_case name, the range the page
// accepts, and for fields chosen from a list (drop-down boxes, radio buttons) that list, whose
// entry number is the value. Check boxes are fields of 0 and 1.
struct Field {
    std::string name;
    std::int64_t min = 0, max = 0;
    const std::vector<std::string>* list = nullptr;
};

using Values = std::vector<std::int64_t>;  // one per field, in the order of the fields

// A table of the image: where its live records and their untouched reference copies lie, what
// a record is called, and its fields. Decoding and encoding go through the record codecs with
// the rules of the page's confirm: encoding starts from the record as read.
struct Table {
    std::string name;      // on the command line: "classes", "items"
    std::uint64_t offset;  // live table, from the image base
    std::uint64_t backupOffset;
    int count;                    // records
    int stride;                   // bytes a record
    int firstNumber;              // number of record 0 as the user knows it (items start at 1)
    std::size_t restoreAllBytes;  // what "全部还原" copies
    std::vector<Field> fields;
    std::string (*displayName)(int number);
    Values (*decode)(std::span<const std::uint8_t> record);
    // Writes `values` into `record` (the record as read, `stride` bytes).
    void (*encode)(std::span<std::uint8_t> record, const Values& values);
    // The bits of a record that belong to a field (the rest is "other bytes").
    std::vector<BitField> knownBits;

    int fieldIndex(std::string_view fieldName) const;  // −1 when there is none
};

const std::vector<const Table*>& allTables();
const Table* findTable(std::string_view name);  // nullptr when there is none

const Table& classesTable();
const Table& itemsTable();

// A field's value as written in a dump: the entry's text for list fields (the number when it
// has no entry), else the number.
std::string formatValue(const Field& field, std::int64_t value);

}  // namespace orvane::core::tables
