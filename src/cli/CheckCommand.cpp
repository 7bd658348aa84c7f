/*
 * Adds the check command, which runs the game's rules over an image's tables and reports what they
 * find. runCheck first settles all that can be refused without the image: table names, output
 * files and the ignore list. It then gathers the findings, closes the image, sets aside the
 * silenced ones and works only with the rest. Those are printed as lines or written as rows, may
 * be turned into a changeset of fixes, and decide the exit status.
 */
#include <algorithm>

#include "Commands.h"
#include "Io.h"
#include "SheetOutput.h"
#include "TableImage.h"
#include "core/check/Check.h"
#include "core/image/ProgramDir.h"
#include "core/platform/Files.h"
#include "core/tables/Compare.h"
#include "core/tables/FieldText.h"

namespace orvane::cli {

namespace {

using namespace orvane::core::tables;
namespace check = orvane::core::check;

// An ignore file is a few lines by hand; anything far larger is no ignore file.
constexpr std::size_t kLargestIgnoreFile = 4u << 20;
constexpr const char* kDefaultIgnoreFile = "check-ignore.txt";

// With both the output and the format in `out` empty, findings are printed as plain lines. An
// empty `tables` means every table.
struct CheckOptions {
    std::string image;
    std::vector<std::string> tables;
    SheetOutput out;
    std::string ignore, fixChangeset;
    bool strict = false;
};

// The silenced findings: --ignore FILE, else check-ignore.txt of the program directory where
// there is one. Nothing, with the reason said, for a file that cannot be read or is not one.
std::optional<std::vector<check::Silenced>> silenced(const std::string& named) {
    std::string path = named;
    if (path.empty()) {
        path = core::programDirectory() + "/" + kDefaultIgnoreFile;
        // Only a missing default file counts as an empty list. A default file that fails in
        // another way goes on to readInput, as does any file named with --ignore, so a mistyped
        // name is an error rather than a check with nothing silenced.
        if (core::platform::inspect(path).failure == core::platform::Failure::Missing)
            return std::vector<check::Silenced>{};
    }
    const auto text = readInput(path, kLargestIgnoreFile, "ignore file");
    if (!text) return std::nullopt;
    std::string error;
    auto list = check::readIgnoreList(*text, error);
    if (!list) fail(path + ": " + error);
    return list;
}

// The suggested fixes as a changeset: each finding's field from its value to its one fix.
std::string fixes(const std::vector<check::Finding>& findings, Format format,
                  const std::string& image) {
    std::vector<std::vector<RowCell>> rows;
    for (const check::Finding& f : findings) {
        if (!f.fix) continue;
        // A finding that carries a fix must name a known table and one of that table's fields,
        // since both lookups are used without a test.
        const Table* table = findTable(f.table);
        const Field& field = table->fields[static_cast<std::size_t>(table->fieldIndex(f.field))];
        rows.push_back({{f.key, !table->keyed()},
                        {f.table},
                        {f.name},
                        {f.field},
                        {exactValue(field, f.current), !field.list, true},
                        {exactValue(field, *f.fix), !field.list, true}});
    }
    // kChangeset as the first heading marks the sheet as a changeset, the name apply's
    // DumpReceiver::header looks for. With no fixable finding the sheet has headings and no rows.
    return writeRows({kChangeset, "table", "name", "field", "before", "after"}, rows, format,
                     {{"from", image}, {"to", "suggested fixes"}});
}

int runCheck(const CheckOptions& o) {
    std::vector<const Table*> tables;
    for (const std::string& name : o.tables) {
        const Table* t = tableNamed(name);
        if (!t) return 1;
        tables.push_back(t);
    }
    // Outputs are checked before the image is read: a refused one costs nothing.
    const core::OutputRules rules = outputRules({o.image}, o.out.force);
    // Either option is enough: --format csv without -o still gives rows, sent to whatever
    // out.path() names.
    const bool rows = !o.out.output.empty() || !o.out.format.empty();
    std::optional<Format> format;
    if (rows) {
        if (auto problem = core::outputProblem(o.out.path(), rules)) return fail(*problem);
        format = sheetFormat(o.out, "a list of findings");
        if (!format) return 1;
    }
    std::optional<Format> fixFormat;
    if (!o.fixChangeset.empty()) {
        if (auto problem = core::outputProblem(o.fixChangeset, rules)) return fail(*problem);
        // The format slot is left empty on purpose: --format speaks for the list of findings and
        // is not applied to the changeset.
        fixFormat = sheetFormat({o.fixChangeset, "", o.out.force}, "a changeset");
        if (!fixFormat) return 1;
    }
    const auto ignore = silenced(o.ignore);
    if (!ignore) return 1;
    // Declared outside the block so that the findings outlive the image, which is closed at the
    // block's end, before any output is written.
    std::optional<std::vector<check::Finding>> all;
    {
        auto image = openTableImage(o.image, core::OpenMode::Read);
        if (!image) return 1;
        // The checker fetches bytes through this callback and gets an empty `tables` when all are
        // to be checked. No value back means a failed read, which differs from an empty list of
        // findings.
        all = check::checkSource(
            [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return image->file.read(at, bytes);
            },
            image->base, core::programDirectory(), tables);
    }
    if (!all) return fail("the image could not be read");
    std::vector<check::Finding> findings;
    std::size_t quiet = 0;
    // Findings are moved out of `all`, which must not be used after this loop. One matching entry
    // is enough to silence a finding, and it then counts in neither the rows, the fixes nor the
    // exit status.
    for (check::Finding& f : *all) {
        const bool covered = std::any_of(ignore->begin(), ignore->end(),
                                         [&](const check::Silenced& s) { return s.covers(f); });
        if (covered)
            ++quiet;
        else
            findings.push_back(std::move(f));
    }
    const auto errors = std::count_if(findings.begin(), findings.end(),
                                      [](const check::Finding& f) { return f.error(); });
    // Whatever is not an error counts as a warning: 7 findings with 2 errors leave 5. The cast
    // keeps the subtraction signed, matching count_if's result and the %td below.
    const auto warnings = static_cast<std::ptrdiff_t>(findings.size()) - errors;
    if (rows) {
        std::vector<std::vector<RowCell>> cells;
        // The table is looked up with a test here, as a finding without a fix is listed too and
        // its table need not be one findTable knows.
        for (const check::Finding& f : findings)
            cells.push_back({{f.key, findTable(f.table) && !findTable(f.table)->keyed()},
                             {f.table},
                             {f.name},
                             {check::severityName(f.rule->severity)},
                             {std::string(f.rule->id)},
                             {f.field},
                             {f.value},
                             {f.reason}});
        if (!writeOutput(o.out.path(), rules,
                         writeRows({"check", "table", "name", "severity", "rule", "field", "value",
                                    "reason"},
                                   cells, *format, {{"image", o.image}})))
            return 1;
    } else {
        for (const check::Finding& f : findings) say("%s\n", check::describe(f).c_str());
    }
    // Comes after the findings are out, so if writing their rows fails no changeset is written. It
    // is built from the unsilenced findings only.
    if (fixFormat && !writeOutput(o.fixChangeset, rules, fixes(findings, *fixFormat, o.image)))
        return 1;
    // Goes through tell rather than say, so the count stays out of findings piped from standard
    // output.
    tell("orvane-cli: %td error%s, %td warning%s", errors, errors == 1 ? "" : "s", warnings,
         warnings == 1 ? "" : "s");
    if (quiet) tell(" (%zu silenced)", quiet);
    tell("\n");
    // The conditional applies to the whole `||` expression. With no errors and 2 warnings the
    // status is 0, or 1 under --strict.
    return errors > 0 || (o.strict && warnings > 0) ? 1 : 0;
}

}  // namespace

void addCheck(CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand("check", "the game's rules: every finding in the tables");
    cmd->footer(
        "Checks every table (or those named) against what the fields accept (ranges, lists), the\n"
        "equip rules of allies and enemies and the references between tables. One finding a "
        "line:\n"
        "severity (error: the game will misbehave or the editor cannot show the value; warning:\n"
        "legal but suspicious), rule, table, record, name, field, value and the reason. With -o "
        "or\n"
        "--format, rows as dump writes TSV, CSV or JSON. A count goes to standard error. Findings\n"
        "listed in the ignore file (--ignore FILE, else check-ignore.txt in the program "
        "directory),\n"
        "lines of RULE TABLE RECORD [FIELD], are silenced and counted. Nothing is written to the\n"
        "image; --fix-changeset FILE writes the fixes of the findings that have exactly one, as a\n"
        "changeset for apply. Exit status 0 without errors, 1 with one (--strict: or a warning).");
    // The callback's copy of the pointer keeps the options alive until parsing, which happens
    // after this function returns. `status` is held by reference and must last as long.
    auto o = std::make_shared<CheckOptions>();
    cmd->add_option("IMAGE", o->image, "the disc image read")->required();
    cmd->add_option("TABLE", o->tables, "the tables checked (all when none is named)");
    addSheetOutputOptions(cmd, o->out);
    cmd->add_option("--ignore", o->ignore, "the findings silenced (RULE TABLE RECORD [FIELD])")
        ->option_text("FILE");
    cmd->add_flag("--strict", o->strict, "warnings fail as errors do");
    cmd->add_option("--fix-changeset", o->fixChangeset,
                    "write the suggested fixes as a changeset for apply")
        ->option_text("FILE");
    cmd->callback([o, &status] { status = runCheck(*o); });
}

}  // namespace orvane::cli
