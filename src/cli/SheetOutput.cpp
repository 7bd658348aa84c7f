/*
 * Adds the output options to a command's parser and, once the line is parsed, decides which form
 * the output takes. The parser stores into the caller's SheetOutput by reference, so that object
 * must live until parsing ends. sheetFormat does not look for a changelog, so a command that
 * allows one asks wantsChangelog first.
 */
#include "SheetOutput.h"

#include <cctype>
#include <string_view>

#include "Io.h"
#include "core/platform/Files.h"

namespace orvane::cli {

void addSheetOutputOptions(CLI::App* cmd, SheetOutput& o, bool changelog) {
    cmd->add_option("-o,--output", o.output, "the file written (- or none: standard output)")
        ->option_text("FILE");
    if (changelog)
        cmd->add_option("--format", o.format,
                        "tsv, csv or json (a changeset), or markdown (a changelog for people)")
            ->check(CLI::IsMember({"tsv", "csv", "json", "markdown"}));
    else
        cmd->add_option("--format", o.format, "tsv, csv or json")
            ->check(CLI::IsMember({"tsv", "csv", "json"}));
    cmd->add_flag("--force", o.force, "replace FILE even when it is of a disc image's size");
}

bool wantsChangelog(const SheetOutput& o) {
    if (!o.format.empty()) return o.format == "markdown";
    std::string lower = o.output;
    // tolower is undefined for negative values, which a plain char of a non-ASCII name can have;
    // hence the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string_view end : {".md", ".markdown"}) {
        // The strict comparison needs a name before the ending: "a.MD" (4 characters against 3)
        // counts, a bare ".md" does not.
        if (lower.size() > end.size() &&
            lower.compare(lower.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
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
