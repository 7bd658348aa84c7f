#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "core/tables/Sheet.h"

namespace orvane::cli {

// The options of a command that writes rows to a file: -o FILE, --format and --force.
struct SheetOutput {
    std::string output, format;
    bool force = false;
    // Where the text goes: FILE, or "-" for standard output.
    std::string path() const { return output.empty() ? "-" : output; }
};
// With `changelog`, --format takes markdown too (diff and patch inspect).
void addSheetOutputOptions(CLI::App* cmd, SheetOutput& o, bool changelog = false);

// Whether a changelog is asked for: --format markdown, or a FILE named .md or .markdown
// (whatever its case) without --format.
bool wantsChangelog(const SheetOutput& o);

// The format of the output: --format, else the extension of FILE (whatever its case); TSV on
// standard output. Nothing, with the reason printed, for a FILE of another extension.
std::optional<core::tables::Format> sheetFormat(const SheetOutput& o, const char* what);

}  // namespace orvane::cli
