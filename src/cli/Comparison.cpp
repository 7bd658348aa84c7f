/*
 * Compares the chosen tables of two sides and reports what differs, as text lines on standard
 * output or as a changeset or changelog document. Reading is left to the callbacks handed in, so
 * the same steps serve different kinds of sides. Options and output are checked first, then the
 * fingerprint is taken where the document carries one, then the tables are read and diffed, and
 * only after that are differences printed or written. A callback that yields nothing ends the run
 * with status 1.
 */
#include "Comparison.h"

#include <ctime>

#include "Io.h"
#include "TableImage.h"
#include "Version.h"
#include "core/files/OutputFile.h"
#include "core/platform/Process.h"
#include "core/tables/Changelog.h"

namespace orvane::cli {

using namespace orvane::core::tables;

// The options are bound to the members of `o` by reference and filled when the command line is
// parsed, so `o` has to outlive the parse.
void addComparisonOptions(CLI::App* cmd, ComparisonOptions& o) {
    cmd->add_option("--table", o.tables, "compare this table only (may be given more than once)")
        ->option_text("TABLE");
    cmd->add_flag("--exit-code", o.exitCode, "exit 1 when there are differences");
    addSheetOutputOptions(cmd, o.out, true);
    cmd->add_option("--title", o.title, "a JSON changeset's title, for the people who take it")
        ->option_text("TEXT");
    cmd->add_option("--author", o.author, "who made the changes (a JSON changeset)")
        ->option_text("TEXT");
    cmd->add_option("--note", o.note, "a note on them (a JSON changeset)")->option_text("TEXT");
}

namespace {

// The date a changeset is made, in UTC ("2027-01-02T22:45:41Z"): SOURCE_DATE_EPOCH where it
// is set (a build that is to give the same file every time), else now.
std::string changesetDate() {
    std::time_t when = std::time(nullptr);
    const std::string fixed = core::platform::environment("SOURCE_DATE_EPOCH");
    // Only plain digits, at most 11 of them, reach stoll, so it can neither throw nor overflow.
    // "1700000000" gives 2023-11-14T22:13:20Z; "-5" or an empty value leaves the clock's time in
    // place.
    if (!fixed.empty() && fixed.find_first_not_of("0123456789") == std::string::npos &&
        fixed.size() < 12)
        when = static_cast<std::time_t>(std::stoll(fixed));
    char text[32] = "";
    // gmtime gives null for a time it cannot represent; the text then stays empty.
    if (const std::tm* utc = std::gmtime(&when))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
    return text;
}

}  // namespace

// Status 1 stands both for a failure and, with --exit-code, for differences found; the number
// alone does not tell them apart.
int compareSides(const ComparisonOptions& o, const ReadSides& sides,
                 const std::pair<std::string, std::string>& names,
                 const std::vector<std::string>& inputs, const BaseFingerprint& base,
                 const Summarize& summarize) {
    std::vector<const Table*> chosen;
    // Tables are compared in the order named, and a name given twice is compared twice.
    for (const std::string& name : o.tables) {
        const Table* t = tableNamed(name);
        if (!t) return 1;
        chosen.push_back(t);
    }
    if (chosen.empty()) chosen = allTables();
    // Text unless an output file or a format is asked for; then a changeset.
    const bool changeset = !o.out.output.empty() || !o.out.format.empty();
    const std::string output = o.out.path();
    const core::OutputRules rules = outputRules(inputs, o.out.force);
    const bool changelog = changeset && wantsChangelog(o.out);
    std::optional<Format> format;
    if (changeset) {
        // Checked before either side is read, so a refused output costs no reading.
        if (auto problem = core::outputProblem(output, rules)) return fail(*problem);
        if (!changelog) {
            format = sheetFormat(o.out, "a changeset");
            if (!format) return 1;
        }
    }
    // The maker's words have no place but in a JSON changeset and a changelog: refused where
    // they would be lost.
    const bool told = !o.title.empty() || !o.author.empty() || !o.note.empty();
    // `format` is empty for text output, and an empty optional never equals Json, so these options
    // are refused there as well as for TSV and CSV.
    if (told && format != Format::Json && !changelog)
        return fail(
            "--title, --author and --note are carried by a JSON changeset (-o FILE.json or "
            "--format json) or a changelog (--format markdown) only");
    Provenance provenance;
    // TSV and CSV leave the provenance empty and are spared the fingerprint's reading.
    if (format == Format::Json || changelog) {
        const auto fingerprint = base();
        if (!fingerprint) return 1;
        provenance = {*fingerprint, versionText(), changesetDate(), o.title, o.author, o.note};
    }

    std::vector<std::pair<TableSide, TableSide>> read;
    std::vector<TableDiff> diffs;
    read.reserve(chosen.size());
    bool any = false;
    for (const Table* table : chosen) {
        auto pair = sides(*table);
        if (!pair) return 1;
        read.push_back(std::move(*pair));
        diffs.push_back(diffSides(read.back().first, read.back().second));
        any = any || !diffs.back().empty();
    }
    std::vector<std::string> summary;
    if (summarize) {
        auto lines = summarize(read, diffs);
        if (!lines) return 1;
        summary = std::move(*lines);
    }
    if (!changeset) {
        for (std::size_t t = 0; t < read.size(); ++t) {
            const Table& first = read[t].first.table();
            const Table& second = read[t].second.table();
            for (const RecordChange& c : diffs[t].changes) say("%s\n", describe(first, c).c_str());
            for (const std::string& key : diffs[t].onlyInFirst)
                say("%s\n", describeOnly(first, key, names.first).c_str());
            // A key found only in the second side has no record in the first, so it is described
            // from the second side's table.
            for (const std::string& key : diffs[t].onlyInSecond)
                say("%s\n", describeOnly(second, key, names.second).c_str());
        }
        for (const std::string& line : summary) say("%s\n", line.c_str());
    } else {
        // Kept off standard output, so that these lines cannot mix with the changeset's text.
        for (const std::string& line : summary) tell("%s\n", line.c_str());
        std::vector<ChangesetPart> parts;
        for (std::size_t t = 0; t < read.size(); ++t) {
            // The parts point into `read` and `diffs`. Both are complete by now; adding to either
            // after this would leave the pointers dangling.
            parts.push_back({&read[t].first, &diffs[t]});
            // A changeset carries fields; a unit in one image only is said, not carried (a
            // changelog names it).
            if (changelog) continue;
            for (const std::string& key : diffs[t].onlyInFirst)
                tell("orvane-cli: not in the changeset: %s\n",
                     describeOnly(read[t].first.table(), key, names.first).c_str());
            for (const std::string& key : diffs[t].onlyInSecond)
                tell("orvane-cli: not in the changeset: %s\n",
                     describeOnly(read[t].second.table(), key, names.second).c_str());
        }
        int skipped = 0;
        // `format` is dereferenced only when no changelog is wanted, the one case in which it was
        // set above. `skipped` stays 0 for a changelog.
        const std::string text = changelog
                                     ? writeChangelog(parts, names, provenance)
                                     : writeChangeset(parts, *format, names.first, names.second,
                                                      &skipped, provenanceHead(provenance));
        if (skipped > 0)
            tell(
                "orvane-cli: not in the changeset: %d field(s) that one side's record does not "
                "have\n",
                skipped);
        if (!writeOutput(output, rules, text)) return 1;
    }
    // Only differences found in the tables count here; summary lines alone do not change the
    // status.
    return o.exitCode && any ? 1 : 0;
}

}  // namespace orvane::cli
