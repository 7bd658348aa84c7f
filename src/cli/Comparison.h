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
};

// A table as the two sides compared hold it; nothing (the reason printed) when a side cannot be
// read.
using ReadSides =
    std::function<std::optional<std::pair<core::tables::TableSide, core::tables::TableSide>>(
        const core::tables::Table& table)>;

// Compares the tables (all without --table) side by side and writes what differs: as text, one
// line a record, on standard output; as a changeset (before: the first side, after: the second)
// where -o or --format asks for TSV, CSV or JSON. `names` name the two sides; `inputs` are the
// files the command reads, which the output never replaces. Returns the exit status.
int compareSides(const ComparisonOptions& o, const ReadSides& sides,
                 const std::pair<std::string, std::string>& names,
                 const std::vector<std::string>& inputs);

// -o, --format, --force, --table and --exit-code on a comparing command.
void addComparisonOptions(CLI::App* cmd, ComparisonOptions& o);

}  // namespace orvane::cli
