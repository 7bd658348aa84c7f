#include "SheetOutput.h"

#include "Io.h"
#include "core/platform/Files.h"

namespace orvane::cli {

void addSheetOutputOptions(CLI::App* cmd, SheetOutput& o) {
    cmd->add_option("-o,--output", o.output, "the file written (- or none: standard output)")
        ->option_text("FILE");
    cmd->add_option("--format", o.format, "tsv, csv or json")
        ->check(CLI::IsMember({"tsv", "csv", "json"}));
    cmd->add_flag("--force", o.force, "replace FILE even when it is of a disc image's size");
}

std::optional<core::tables::Format> sheetFormat(const SheetOutput& o, const char* what) {
    using core::tables::Format;
    if (auto named = core::tables::formatNamed(o.format)) return named;
    // Standard output and the null device take the default: neither has an extension to say.
    if (o.path() == "-" || core::platform::isNullDevice(o.output)) return Format::Tsv;
    if (auto byName = core::tables::formatOfPath(o.output)) return byName;
    fail(o.output + ": " + what +
         " is written as .tsv, .csv or .json (spreadsheet files such as .xlsx are not "
         "written); --format tsv|csv|json writes one of these under another name");
    return std::nullopt;
}

}  // namespace orvane::cli
