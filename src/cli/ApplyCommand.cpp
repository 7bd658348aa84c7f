#include <algorithm>
#include <cstdio>

#include "Commands.h"
#include "Impact.h"
#include "Io.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Edit.h"
#include "core/platform/Files.h"
#include "core/tables/Compare.h"

namespace orvane::cli {

namespace {

// A dump of the largest table is well under a megabyte; anything far larger is no dump.
constexpr std::size_t kLargestDump = 64u << 20;

using namespace orvane::core::tables;

// Adds a planned record to the edit: each run of the record on its own, in the record's order.
// Where runs overlap (an enemy's behaviour code inside its record) the later one must land last
// even when it does not change, so the edit, not this loop, leaves out what changes nothing.
void addRecord(core::journal::Edit& edit, const OpenImage& image, const Table& table, int index,
               std::span<const std::uint8_t> old, std::span<const std::uint8_t> record) {
    std::size_t at = 0;
    for (const Region& region : table.regions(index)) {
        const auto before = old.subspan(at, region.length);
        const auto after = record.subspan(at, region.length);
        edit.add({image.base + region.offset,
                  {before.begin(), before.end()},
                  {after.begin(), after.end()}});
        at += region.length;
    }
}

std::string nameOfInput(const std::string& path) {
    return path == "-" ? "(standard input)" : path.substr(core::platform::lastSeparator(path) + 1);
}

// A changeset: each table it names bound to the image and read, every row checked, conflicts
// listed; then one edit for all of it.
int applyChangeset(const std::string& imagePath, const std::string& path, const Sheet& sheet,
                   bool dryRun, Settle settle, bool noNewErrors) {
    std::vector<Problem> problems;
    const auto columns = changesetColumns(sheet, problems);
    if (!columns) {
        for (const Problem& p : problems)
            tell("orvane-cli: %s: %s\n", path.c_str(), describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    auto image =
        openTableImage(imagePath, dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
    if (!image) return 1;
    struct Part {
        std::optional<Table> bound;
        const Table* table;
        TableData data;
        ApplyPlan plan;
    };
    std::vector<Part> parts;
    parts.reserve(columns->tables.size());
    std::vector<Conflict> conflicts;
    int already = 0;
    for (const Table* named : columns->tables) {
        Part& part = parts.emplace_back();
        part.table = bindToImage(*named, *image, part.bound);
        if (!part.table) return 1;
        auto data = readTable(*image, *part.table);
        if (!data) return 1;
        part.data = std::move(*data);
        part.plan =
            planChangeset(*part.table, sheet, *columns, part.data, settle, conflicts, already);
        problems.insert(problems.end(), part.plan.problems.begin(), part.plan.problems.end());
    }
    if (!problems.empty()) {
        for (const Problem& p : problems)
            tell("orvane-cli: %s: %s\n", path.c_str(), describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    for (const Conflict& c : conflicts) {
        const char* settled = settle == Settle::Theirs ? " (taken: --theirs)"
                              : settle == Settle::Ours ? " (kept: --ours)"
                                                       : "";
        tell("orvane-cli: %s: conflict: %s%s\n", path.c_str(), describe(c).c_str(), settled);
    }
    if (!conflicts.empty() && settle == Settle::Refuse) {
        tell(
            "orvane-cli: %zu conflict(s): nothing was written; --theirs takes the changeset's "
            "values, --ours keeps the image's\n",
            conflicts.size());
        return 1;
    }
    std::size_t records = 0;
    for (const Part& part : parts) {
        for (const RecordChange& c : part.plan.changes)
            say("%s\n", describe(*part.table, c).c_str());
        records += part.plan.changes.size();
    }
    if (already > 0) say("%d field(s) already as the changeset has them\n", already);
    if (records == 0) say("nothing to change\n");
    std::vector<core::check::Write> writes;
    std::vector<core::check::Known> known;
    for (const Part& part : parts) {
        addPlannedWrites(writes, *part.table, image->base, part.plan);
        known.push_back({part.table, &part.data});
    }
    if (!impactAllows(*image, writes, noNewErrors, known)) return 1;
    if (dryRun || records == 0) return 0;

    core::journal::Edit edit(
        image->file, core::programDirectory(),
        "apply " + nameOfInput(path) + ": " + std::to_string(records) + " records of a changeset");
    for (const Part& part : parts) {
        for (std::size_t i = 0; i < part.plan.changes.size(); ++i) {
            const int index = part.plan.changes[i].index;
            addRecord(edit, *image, *part.table, index, part.data.record(index),
                      part.plan.newRecords[i]);
        }
    }
    if (!reportCommit(edit.commit())) return 1;
    if (!image->file.close()) {
        tell("orvane-cli: closing the image failed\n");
        return 1;
    }
    return 0;
}

// A dump planned as it is read: at its header the table it names is bound to the image and
// read, and each row is planned as it comes, so no more of the dump is held than a piece of
// its text. A
// changeset is kept whole: the tables it changes are known only from its rows.
class DumpReceiver : public SheetReceiver {
public:
    DumpReceiver(const std::string& imagePath, const std::string& dumpPath, bool dryRun,
                 Settle settle)
        : m_imagePath(imagePath), m_dumpPath(dumpPath), m_dryRun(dryRun), m_settle(settle) {}

    bool header(std::string_view tableName, std::span<const std::string_view> fields) override {
        if (tableName == kChangeset) {
            m_changeset.emplace();
            return m_changeset->header(tableName, fields);
        }
        if (m_settle != Settle::Refuse) {
            fail("--theirs and --ours settle the conflicts of a changeset; " + m_dumpPath +
                 " is a dump");
            return false;
        }
        const Table* named = tableNamed(std::string(tableName));
        if (!named) return false;
        image = openTableImage(m_imagePath,
                               m_dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
        if (!image) return false;
        table = bindToImage(*named, *image, m_bound);
        if (!table) return false;
        bytes = readTable(*image, *table);
        if (!bytes) return false;
        m_planner.emplace(*table, *bytes);
        return m_planner->header(tableName, fields);
    }
    void row(const RowView& row) override {
        if (m_changeset)
            m_changeset->row(row);
        else
            m_planner->row(row);
    }

    const Sheet* changeset() const { return m_changeset ? &m_changeset->sheet : nullptr; }
    ApplyPlan plan() { return m_planner->finish(); }

    std::optional<OpenImage> image;
    const Table* table = nullptr;
    std::optional<TableData> bytes;

private:
    std::string m_imagePath, m_dumpPath;
    bool m_dryRun;
    Settle m_settle;
    std::optional<SheetBuilder> m_changeset;
    std::optional<Table> m_bound;
    std::optional<ApplyPlanner> m_planner;
};

int runApply(const std::string& imagePath, const std::string& dumpPath, bool dryRun, Settle settle,
             bool noNewErrors) {
    // Only a regular file of a dump's size (or standard input, read no further than that) is
    // read: never a pipe that may not end. A TSV or CSV dump is read a piece at a time.
    auto input = InputFile::open(dumpPath, kLargestDump, "dump");
    if (!input) return 1;
    // JSON, TSV or CSV as the text shows, whatever the file is called.
    std::string error;
    DumpReceiver dump(imagePath, dumpPath, dryRun, settle);
    if (!readSheet(*input, dump, error)) {
        // Where the reading stopped at the header or the file could not be read, the reason
        // has been said.
        if (!error.empty()) tell("orvane-cli: %s: %s\n", dumpPath.c_str(), error.c_str());
        return 1;
    }
    if (const Sheet* changeset = dump.changeset())
        return applyChangeset(imagePath, dumpPath, *changeset, dryRun, settle, noNewErrors);
    const Table* table = dump.table;
    const ApplyPlan plan = dump.plan();
    for (const Problem& w : plan.warnings)
        tell("orvane-cli: %s: %s\n", dumpPath.c_str(), describe(w).c_str());
    if (!plan.problems.empty()) {
        for (const Problem& p : plan.problems)
            tell("orvane-cli: %s: %s\n", dumpPath.c_str(), describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    for (const RecordChange& c : plan.changes) say("%s\n", describe(*table, c).c_str());
    if (plan.changes.empty()) say("nothing to change\n");
    OpenImage& image = *dump.image;
    std::vector<core::check::Write> writes;
    addPlannedWrites(writes, *table, image.base, plan);
    if (!impactAllows(image, writes, noNewErrors, {{table, &*dump.bytes}})) return 1;
    if (dryRun || plan.changes.empty()) return 0;

    core::journal::Edit edit(image.file, core::programDirectory(),
                             "apply " + nameOfInput(dumpPath) + ": " +
                                 std::to_string(plan.changes.size()) + " " + table->name);
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        const int index = plan.changes[i].index;
        addRecord(edit, image, *table, index, dump.bytes->record(index), plan.newRecords[i]);
    }
    if (!reportCommit(edit.commit())) return 1;
    if (!image.file.close()) {
        tell("orvane-cli: closing the image failed\n");
        return 1;
    }
    return 0;
}

}  // namespace

void addApply(CLI::App& app, int& status) {
    auto* cmd =
        app.add_subcommand("apply", "write a (changed) dump back into an image, checked first");
    cmd->footer(
        "Writes the values of a dump (any rows and columns of it) into IMAGE. Everything is "
        "checked\n"
        "first; on any problem each one is listed and nothing is written. Only records whose "
        "bytes\n"
        "change are written, and every changed field is listed.\n"
        "A changeset (written by diff -o) makes a mod's changes: where IMAGE holds a field's "
        "before\n"
        "value, its after value is written; where it holds the after value already, nothing is "
        "done;\n"
        "any other value is a conflict. Conflicts are listed and nothing is written, unless "
        "--theirs\n"
        "(take the changeset's value) or --ours (keep the image's) settles them.");
    auto image = std::make_shared<std::string>();
    auto file = std::make_shared<std::string>();
    auto dryRun = std::make_shared<bool>(false);
    cmd->add_option("IMAGE", *image, "the disc image written")->required();
    cmd->add_option("FILE", *file,
                    "the dump or changeset read: TSV, CSV or JSON (- for standard input)")
        ->required();
    cmd->add_flag("--dry-run", *dryRun, "only list what would change");
    auto theirs = std::make_shared<bool>(false);
    auto ours = std::make_shared<bool>(false);
    auto* theirsFlag =
        cmd->add_flag("--theirs", *theirs, "a changeset's conflicts take its after value");
    cmd->add_flag("--ours", *ours, "a changeset's conflicts keep the image's value")
        ->excludes(theirsFlag);
    auto noNewErrors = std::make_shared<bool>(false);
    cmd->add_flag("--no-new-errors", *noNewErrors,
                  "refuse a change that introduces an error of check");
    cmd->callback([=, &status] {
        status = runApply(*image, *file, *dryRun,
                          *theirs ? Settle::Theirs
                          : *ours ? Settle::Ours
                                  : Settle::Refuse,
                          *noNewErrors);
    });
}

}  // namespace orvane::cli
