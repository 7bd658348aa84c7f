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

// Of the fields `diff` changes in `first`: those where `reference` (the reference copies of the
// same records, as readOtherCopy reads them) holds another value than `first`, i.e. the image's
// own edits that the change would replace: "items 3 ロングソード weight (reference copy 8, image
// 11, after 12)".
std::vector<std::string> ownEditsReplaced(const TableSide& first, const TableSide& reference,
                                          const TableDiff& diff);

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
// `provenance` is written too, in JSON only (after "from" and "to"; TSV and CSV have no place
// for it that spreadsheets keep).
std::string writeChangeset(const std::vector<ChangesetPart>& parts, Format format,
                           const std::string& from, const std::string& to, int* skipped = nullptr,
                           const std::vector<std::pair<std::string, std::string>>& provenance = {});

// Where a changeset came from, as a JSON changeset carries it beside "from" and "to": the tables
// fingerprint of the image it was made against, the program and the date that made it, and the
// maker's own title, author and note. Empty where not given.
struct Provenance {
    std::string base, version, date, title, author, note;
};
inline constexpr const char* kBaseKey = "base";
std::vector<std::pair<std::string, std::string>> provenanceHead(const Provenance& p);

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
// `tally`, where given, counts every field planned and names those already so.
struct ChangesetTally {
    int fields = 0;
    std::vector<std::string> already;  // "items 1 ダガー weight"
};
ApplyPlan planChangeset(const Table& table, const Sheet& sheet, const ChangesetColumns& columns,
                        const TableData& data, Settle settle, std::vector<Conflict>& conflicts,
                        int& already, ChangesetTally* tally = nullptr);

// How a target stands to a changeset's base, before anything is written: "117 of 120 fields
// as the mod's base had them; 3 changed already: …; 0 conflicts".
std::string explainTally(const ChangesetTally& tally, std::size_t conflicts);

}  // namespace orvane::core::tables
