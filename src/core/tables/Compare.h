#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/tables/Sheet.h"
#include "core/tables/Table.h"
#include "core/tables/TableOps.h"

namespace orvane::core::tables {

// Comparing a table between two sources (two images; an image and its reference copies; an
// image and a patch laid over it), and changesets: what one source changes against another,
// field by field, written out and applied to a third image.

// Reads bytes at an absolute position of a source; false on a short read.
using ReadSource = std::function<bool(std::uint64_t at, std::span<std::uint8_t> bytes)>;

// A table as one source holds it: bound to the source where its records are found there.
struct TableSide {
    const Table* plain = nullptr;
    std::optional<Table> bound;
    TableData data;
    const Table& table() const { return bound ? *bound : *plain; }
};
// The table bound to the source (base: where the source's game data begins) and its records
// read (the reference copies where `reference`); nothing on a short read.
std::optional<TableSide> readSide(const Table& table, const ReadSource& read, std::uint64_t base,
                                  const std::string& programDir, bool reference = false);
// The live records of a table in two sources, as readSide reads each. A table found in the image
// whose runs are equal in both (and closed) is known to be the same without finding its records:
// then both sides are the unbound table with no records, which compare as equal.
std::optional<std::pair<TableSide, TableSide>> readSides(
    const Table& table, const ReadSource& readFirst, std::uint64_t firstBase,
    const ReadSource& readSecond, std::uint64_t secondBase, const std::string& programDir);
// The same binding, the other copy: the reference copies of a side read from live records.
std::optional<TableSide> readOtherCopy(const TableSide& side, const ReadSource& read,
                                       std::uint64_t base, bool reference);

// What differs from `first` to `second`: records of a keyed table are paired by key (an enemy
// unit by its chapter, block and place in the block); the others by number.
struct TableDiff {
    std::vector<RecordChange> changes;                   // record indices of `first`
    std::vector<std::string> onlyInFirst, onlyInSecond;  // record keys
    bool empty() const { return changes.empty() && onlyInFirst.empty() && onlyInSecond.empty(); }
};
TableDiff diffSides(const TableSide& first, const TableSide& second);

// "enemies C10-B3-U05 (ボス): only in OTHER"
std::string describeOnly(const Table& table, const std::string& key, const std::string& where);

// A changeset: for each changed field its value in the first source ("before") and in the
// second ("after"), as the rows of a sheet named "changeset" with the columns below; its key
// column holds each row's record key.
inline constexpr const char* kChangeset = "changeset";
struct ChangesetPart {
    const TableSide* first;
    const TableDiff* diff;
};
// Fields one side has not (a behaviour entry one unit lacks) cannot be carried; `skipped`
// counts them.
std::string writeChangeset(const std::vector<ChangesetPart>& parts, Format format,
                           const std::string& from, const std::string& to, int* skipped = nullptr);

std::string describe(const Conflict& conflict);

// The columns of a changeset and the tables it names (in the order of allTables); nothing,
// with problems, when it is no usable changeset.
struct ChangesetColumns {
    int table = -1, field = -1, before = -1, after = -1;
    std::vector<const Table*> tables;
};
std::optional<ChangesetColumns> changesetColumns(const Sheet& sheet,
                                                 std::vector<Problem>& problems);

// The rows of `table` applied to its records in `data`: where a field holds the before value the
// after value is taken; where it holds the after value nothing is done (counted in `already`);
// else it is a conflict, settled as `settle` says (Refuse: listed, taken neither way).
ApplyPlan planChangeset(const Table& table, const Sheet& sheet, const ChangesetColumns& columns,
                        const TableData& data, Settle settle, std::vector<Conflict>& conflicts,
                        int& already);

}  // namespace orvane::core::tables
