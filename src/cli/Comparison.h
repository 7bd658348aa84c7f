#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SheetOutput.h"
#include "core/tables/Compare.h"

namespace orvane::cli {

// What diff and patch inspect share: the tables compared, --exit-code and the output options.
struct ComparisonOptions {
    std::vector<std::string> tables;
    bool exitCode = false;
    SheetOutput out;
    std::string title, author, note;  // the maker's words, carried by a JSON changeset
};

// The tables fingerprint of the first side, the base of a changeset made from the comparison;
// nothing (the reason printed) when it cannot be read.
using BaseFingerprint = std::function<std::optional<std::string>()>;

// A table as the two sides compared hold it; nothing (the reason printed) when a side cannot be
// read.
using ReadSides =
    std::function<std::optional<std::pair<core::tables::TableSide, core::tables::TableSide>>(
        const core::tables::Table& table)>;

// Compares the tables (all without --table) side by side and writes what differs: as text, one
// line a record, on standard output; as a changeset (before: the first side, after: the second)
// where -o or --format asks for TSV, CSV or JSON. `names` name the two sides; `inputs` are the
// files the command reads, which the output never replaces. Returns the exit status.
// Lines that sum up what the sides read differ in, for the end of the text (on standard error
// where the output is a changeset); nothing (the reason printed) on a failure.
using Summarize = std::function<std::optional<std::vector<std::string>>(
    const std::vector<std::pair<core::tables::TableSide, core::tables::TableSide>>& read,
    const std::vector<core::tables::TableDiff>& diffs)>;

int compareSides(const ComparisonOptions& o, const ReadSides& sides,
                 const std::pair<std::string, std::string>& names,
                 const std::vector<std::string>& inputs, const BaseFingerprint& base,
                 const Summarize& summarize = {});

// -o, --format, --force, --table, --exit-code, --title, --author and --note on a comparing
// command.
void addComparisonOptions(CLI::App* cmd, ComparisonOptions& o);

}  // namespace orvane::cli
