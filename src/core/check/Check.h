#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables/Compare.h"
#include "core/tables/Table.h"

namespace orvane::core::check {

// The game's rules over the tables: what the field definitions (ranges, lists), the equip rules
// both unit kinds share and the references between tables say cannot be meant. Every finding
// names its rule, its record, its field and why; nothing here writes.

enum class Severity { Error, Warning };
const char* severityName(Severity severity);  // "error", "warning"

struct Rule {
    std::string_view id;  // stable: "E101"
    Severity severity;
    std::string_view summary;  // one line
};
const std::vector<Rule>& allRules();
const Rule* ruleNamed(std::string_view id);  // nullptr when there is none

struct Finding {
    const Rule* rule = nullptr;
    std::string table, key, name, field, value, reason;
    int index = 0;             // the record's index in its table
    int fieldIndex = 0;        // into the table's fields
    std::int64_t current = 0;  // the field's value as read
    // The one sound fix, where there is exactly one: the field's new value.
    std::optional<std::int64_t> fix;
    bool error() const { return rule->severity == Severity::Error; }
    // The same finding of another reading: rule, record and field.
    bool sameAs(const Finding& other) const {
        return rule == other.rule && table == other.table && key == other.key &&
               field == other.field;
    }
};
// "error E101 enemies C10-B3-U00 ソルジャー weapon_slot 2: slot 2 holds …"
std::string describe(const Finding& finding);

// Findings a modder knows to be fine, by rule and record (and field, where given): the lines of
// an ignore file, "E101 enemies C10-B3-U00 [weapon_slot]"; blank lines and lines from "#" on are
// nothing.
struct Silenced {
    std::string rule, table, key, field;
    bool covers(const Finding& finding) const;
};
// Nothing, with the line and why in `error`, for a line of another form or an unknown rule.
std::optional<std::vector<Silenced>> readIgnoreList(std::string_view text, std::string& error);

// What the rules need of the image beyond the record checked: the class and item tables as
// read, and how many lines CharList.txt has (none when there is no such file).
struct Facts {
    const tables::TableData* classes = nullptr;
    const tables::TableData* items = nullptr;
    std::optional<int> charListLines;
};
// The lines of the program directory's CharList.txt, read no further than the lists use.
std::optional<int> charListLines(const std::string& programDir);

// Every finding of the records of `table` (its live records in `data`), in record order.
std::vector<Finding> checkTable(const tables::Table& table, const tables::TableData& data,
                                const Facts& facts);

// The same for the records `indices` only.
std::vector<Finding> checkRecords(const tables::Table& table, const tables::TableData& data,
                                  const Facts& facts, const std::vector<int>& indices);

// The tables of one source read and checked: `tables` (all of them when empty) bound where their
// records are found in the image. Nothing when the source could not be read.
std::optional<std::vector<Finding>> checkSource(const tables::ReadSource& read, std::uint64_t base,
                                                const std::string& programDir,
                                                const std::vector<const tables::Table*>& tables);

// What a change does to the findings.
struct Impact {
    std::vector<Finding> introduced, cleared;
    int introducedErrors() const;
};
Impact compareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after);

// Bytes about to be written at an absolute position of the source.
struct Write {
    std::uint64_t position;
    std::span<const std::uint8_t> bytes;
};
// The writes of planned records: each run of each changed record (held by `plan`), from the
// image base `base`.
void addPlannedWrites(std::vector<Write>& writes, const tables::Table& table, std::uint64_t base,
                      const tables::ApplyPlan& plan);
// A table the caller has read already (bound to the source where its records are found there),
// with its records as read before the writes.
struct Known {
    const tables::Table* table;
    const tables::TableData* data;
};
// The findings `writes` would introduce and clear, checked as the source holds it and as it would
// hold it after the writes: the records they fall on, and every unit where they fall on the class
// or item table (the equip rules read both). The tables in `known` are not read again. Nothing
// when the source could not be read.
std::optional<Impact> impactOfWrites(const tables::ReadSource& read, std::uint64_t base,
                                     const std::string& programDir,
                                     const std::vector<Write>& writes,
                                     const std::vector<Known>& known = {});
// The same for two readings of a source, before and after a change that may fall anywhere (a
// patch laid over the image): every table checked in both.
std::optional<Impact> impactOfSources(const tables::ReadSource& before,
                                      const tables::ReadSource& after, std::uint64_t base,
                                      const std::string& programDir);
// The lines that tell of an impact ("introduces 2 errors: …"), none when it changes nothing.
std::vector<std::string> describeImpact(const Impact& impact);
// The refusal of a change that introduces errors, where the caller was asked to refuse them
// (`option` as the caller was asked: "--no-new-errors"); empty when it introduces none.
std::string newErrorsRefusal(const Impact& impact, std::string_view option);

}  // namespace orvane::core::check
