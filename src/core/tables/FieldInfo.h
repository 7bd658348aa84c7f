#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables/Table.h"

namespace orvane::core::tables {

// What can be looked up about a table's fields: where each lies in a record, what the page calls
// it, a JSON Schema of the table's JSON dump, and the fields a misspelt name may have meant.

// A run of bits a field's value is written into: bits `firstBit`…`lastBit` counted from bit 0 of
// byte `byte` (bit b is bit b mod 8 of byte `byte` + b div 8) of a part of the record: "record"
// where the record is one run of bytes, else the part the table names (an ally's "block" and
// "growth record", an enemy's "record", "slots" and "behaviour entry").
struct FieldPlace {
    std::string part;
    int byte = 0;
    int firstBit = 0, lastBit = 0;
};

// For each field of `table`, the bits that writing a value into it changes, as the table's codec
// writes them (that codec states every bit position once): found by writing values across the
// field's range over a record of zero bits and one of one bits. Bits another field's value
// follows (the riding flag with the movement mode) are named with the field that writes them.
std::vector<std::vector<FieldPlace>> fieldPlaces(const Table& table);

// The caption of the field's box on its page where its definition states it (the page takes it
// from there), else empty.
std::string fieldCaption(const Field& field);

// A JSON Schema (draft 2020-12) of what `apply` takes as the table's JSON dump: the table's
// name, at most its count of records, each with its key, an ignored name, and the fields in
// their ranges, list fields as a number or an entry written as a dump writes it.
std::string tableSchema(const Table& table);

// The fields whose names are nearest `name` (a letter or two away, or holding it whole: "attack"
// is near "base_attack"), nearest first, at most `most`; none where none is near.
std::vector<std::string> nearFieldNames(const Table& table, std::string_view name,
                                        std::size_t most = 3);
// " (did you mean base_attack?)" for a name that is no field of the table; empty where no
// field is near it.
std::string didYouMean(const Table& table, std::string_view name);

}  // namespace orvane::core::tables
