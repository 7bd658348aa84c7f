#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>

#include "Commands.h"
#include "Impact.h"
#include "Io.h"
#include "TableImage.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Earlier.h"
#include "core/platform/Files.h"
#include "core/tables/ApplyEdit.h"
#include "core/tables/Compare.h"
#include "core/tables/Fingerprint.h"
#include "core/tables/Stack.h"

namespace orvane::cli {

namespace {

// A dump of the largest table is well under a megabyte; anything far larger is no dump.
constexpr std::size_t kLargestDump = 64u << 20;

using namespace orvane::core::tables;

std::string nameOfInput(const std::string& path) {
    return path == "-" ? "(standard input)" : path.substr(core::platform::lastSeparator(path) + 1);
}

// Lists the conflicts, each with the file it came from; false (nothing is to be written) where
// they are not settled.
bool reportConflicts(const std::vector<std::pair<std::string, Conflict>>& conflicts, Settle settle,
                     const char* whose) {
    for (const auto& [path, c] : conflicts) {
        const char* settled = settle == Settle::Theirs ? " (taken: --theirs)"
                              : settle == Settle::Ours ? " (kept: --ours)"
                                                       : "";
        tell("orvane-cli: %s: conflict: %s%s\n", path.c_str(), describe(c).c_str(), settled);
    }
    if (!conflicts.empty() && settle == Settle::Refuse) {
        tell(
            "orvane-cli: %zu conflict(s): nothing was written; --theirs takes %s values, --ours "
            "keeps the image's\n",
            conflicts.size(), whose);
        return false;
    }
    return true;
}

// False, the refusal said, where two tables of `plans` change the same bytes differently: the
// dry run says it as the write would.
bool sharedBytesAgree(std::span<const PlannedTable> plans) {
    const std::string problem = sharedBytesProblem(plans);
    if (!problem.empty()) fail(problem);
    return problem.empty();
}

// Writes the plans as one edit and closes the image; the exit status.
int commit(OpenImage& image, const std::string& operation, std::span<const PlannedTable> plans) {
    if (!reportCommit(
            commitPlans(image.file, core::programDirectory(), operation, image.base, plans)))
        return 1;
    if (!image.file.close()) {
        tell("orvane-cli: closing the image failed\n");
        return 1;
    }
    return 0;
}

// A table a changeset (or a stack of them) changes: bound to the image, its records as read, and
// what is planned for it.
struct Part {
    std::optional<Table> bound;
    const Table* table = nullptr;
    TableData data;
    ApplyPlan plan;
};

// Says what the planned tables change (then `notes`), checks what that brings in as check finds
// it, and, unless `dryRun`, writes it as one edit named by `operation`; the exit status.
int writePlanned(OpenImage& image, std::span<const Part> parts,
                 const std::vector<std::string>& notes, bool dryRun, bool noNewErrors,
                 const std::function<std::string(std::span<const PlannedTable>)>& operation) {
    std::size_t records = 0;
    for (const Part& part : parts) {
        for (const RecordChange& c : part.plan.changes)
            say("%s\n", describe(*part.table, c).c_str());
        records += part.plan.changes.size();
    }
    for (const std::string& note : notes) say("%s\n", note.c_str());
    if (records == 0) say("nothing to change\n");
    std::vector<PlannedTable> plans;
    for (const Part& part : parts) plans.push_back({part.table, &part.data, &part.plan});
    if (!sharedBytesAgree(plans)) return 1;
    std::vector<core::check::Write> writes;
    std::vector<core::check::Known> known;
    for (const Part& part : parts) {
        core::check::addPlannedWrites(writes, *part.table, image.base, part.plan);
        known.push_back({part.table, &part.data});
    }
    if (!impactAllows(image, writes, noNewErrors, known)) return 1;
    if (dryRun || records == 0) return 0;
    return commit(image, operation(plans), plans);
}

// Says how the image stands to a changeset's base where the changeset names one (`whose`: "the
// mod's", "a.json's"); `fingerprint` is the image's, taken the first time it is needed. False,
// the reason said, where the image cannot be read.
bool sayBase(OpenImage& image, const std::string& imagePath, const Sheet& sheet,
             const std::string& whose, std::optional<std::string>& fingerprint) {
    const std::string base = headValue(sheet, kBaseKey);
    if (base.empty()) return true;
    if (!fingerprint)
        fingerprint = tablesFingerprint(
            [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return image.file.read(at, bytes);
            },
            image.base, core::programDirectory());
    if (!fingerprint) {
        fail(imagePath + ": the image could not be read");
        return false;
    }
    if (*fingerprint == base)
        say("%s: %s base (its tables are those the mod was made from)\n", imagePath.c_str(),
            whose.c_str());
    else
        say("%s: not %s base (its tables differ from those the mod was made from)\n",
            imagePath.c_str(), whose.c_str());
    return true;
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
    std::vector<Part> parts;
    parts.reserve(columns->tables.size());
    std::vector<Conflict> conflicts;
    int already = 0;
    ChangesetTally tally;
    for (const Table* named : columns->tables) {
        Part& part = parts.emplace_back();
        part.table = bindToImage(*named, *image, part.bound);
        if (!part.table) return 1;
        auto data = readTable(*image, *part.table);
        if (!data) return 1;
        part.data = std::move(*data);
        part.plan = planChangeset(*part.table, sheet, *columns, part.data, settle, conflicts,
                                  already, &tally);
        problems.insert(problems.end(), part.plan.problems.begin(), part.plan.problems.end());
    }
    if (!problems.empty()) {
        for (const Problem& p : problems)
            tell("orvane-cli: %s: %s\n", path.c_str(), describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    // How the image stands to the mod's base, before anything is written.
    std::optional<std::string> fingerprint;
    if (!sayBase(*image, imagePath, sheet, "the mod's", fingerprint)) return 1;
    say("%s\n", explainTally(tally, conflicts.size()).c_str());
    std::vector<std::pair<std::string, Conflict>> named;
    for (const Conflict& c : conflicts) named.emplace_back(path, c);
    if (!reportConflicts(named, settle, "the changeset's")) return 1;
    std::vector<std::string> notes;
    if (already > 0)
        notes.push_back(std::to_string(already) + " field(s) already as the changeset has them");
    return writePlanned(*image, parts, notes, dryRun, noNewErrors,
                        [&](std::span<const PlannedTable> plans) {
                            std::size_t records = 0;
                            for (const PlannedTable& p : plans) records += p.plan->changes.size();
                            return "apply " + nameOfInput(path) + ": " +
                                   counted(records, "record", "records") + " of a changeset";
                        });
}

// How a stack of changesets is settled: between the mods, and where the image holds edits of
// its own.
struct StackSettling {
    StackOrder order = StackOrder::Refuse;
    Settle ownEdits = Settle::Refuse;
    std::string resolve;  // the resolution file, where one is given
};

// The journal's name for the files of an edit: the first `named` of them, and how many more.
std::string namesOfFiles(const std::vector<std::string>& paths, std::size_t named) {
    std::string files;
    for (std::size_t i = 0; i < paths.size() && i < named; ++i)
        files += (files.empty() ? "" : ", ") + nameOfInput(paths[i]);
    if (paths.size() > named) files += " and " + std::to_string(paths.size() - named) + " more";
    return files;
}

// Several changesets in order, as one edit: what two of them change to different values is
// listed and settled (or nothing is written), then what the image holds of its own.
int applyStack(const std::string& imagePath, const std::vector<std::string>& paths,
               const std::vector<Sheet>& sheets, bool dryRun, const StackSettling& settling,
               bool noNewErrors) {
    std::vector<StackMod> mods;
    for (std::size_t m = 0; m < paths.size(); ++m) mods.push_back({paths[m], &sheets[m]});
    const std::string& resolvePath = settling.resolve;
    auto refuse = [&](const std::vector<std::pair<std::size_t, Problem>>& problems) {
        for (const auto& [m, p] : problems)
            tell("orvane-cli: %s: %s\n", (m < paths.size() ? paths[m] : resolvePath).c_str(),
                 describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    };
    std::vector<std::pair<std::size_t, Problem>> problems;
    const auto named = stackTables(mods, problems);
    if (!named) return refuse(problems);
    std::vector<StackPick> picks;
    if (!resolvePath.empty()) {
        const auto text = readInput(resolvePath, kLargestDump, "resolution file");
        if (!text) return 1;
        std::string error;
        const auto sheet = readSheet(*text, error);
        if (!sheet) return fail(resolvePath + ": " + error + ": nothing was written");
        std::vector<Problem> wrong;
        auto read = resolutionPicks(*sheet, wrong);
        for (Problem& p : wrong) problems.emplace_back(paths.size(), std::move(p));
        if (!read) return refuse(problems);
        picks = std::move(*read);
    }
    auto image =
        openTableImage(imagePath, dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
    if (!image) return 1;
    std::vector<Part> parts;
    parts.reserve(named->size());  // the targets point into it
    std::vector<StackTarget> targets;
    for (const Table* t : *named) {
        Part& part = parts.emplace_back();
        part.table = bindToImage(*t, *image, part.bound);
        if (!part.table) return 1;
        auto data = readTable(*image, *part.table);
        if (!data) return 1;
        part.data = std::move(*data);
        targets.push_back({t, part.table, &part.data});
    }
    const StackPlan plan = planStack(mods, targets, settling.order, settling.ownEdits, picks);
    if (!plan.problems.empty()) return refuse(plan.problems);
    std::optional<std::string> fingerprint;
    for (const StackMod& m : mods) {
        if (!sayBase(*image, imagePath, *m.sheet, nameOfInput(m.name) + "'s", fingerprint))
            return 1;
    }

    std::size_t unsettled = 0;
    for (const StackConflict& c : plan.between) {
        std::string how;
        if (c.taken)
            how = "; taken: " + (c.winner ? paths[*c.winner] + "'s " : std::string()) + *c.taken +
                  " (" + c.by + ")";
        else
            how = "; the last, " + paths[c.values.back().mod] + ", would win";
        // A field the mods agree on is here only because the resolution file picks its value.
        const bool disagree =
            std::any_of(c.values.begin(), c.values.end(),
                        [&](const StackValue& v) { return v.value != c.values.front().value; });
        tell("orvane-cli: %s: %s%s\n", disagree ? "conflict between mods" : "picked",
             describe(c, mods).c_str(), how.c_str());
        if (!c.taken) ++unsettled;
    }
    if (unsettled > 0) {
        tell(
            "orvane-cli: %zu conflict(s) between mods: nothing was written; --last takes the "
            "later mod's value (as a load order does), --first the earlier one's, --resolve FILE "
            "the one picked for each field\n",
            unsettled);
        return 1;
    }
    std::vector<std::pair<std::string, Conflict>> ownEdits;
    for (const auto& [m, c] : plan.ownEdits) ownEdits.emplace_back(paths[m], c);
    if (!reportConflicts(ownEdits, settling.ownEdits, "the mods'")) return 1;

    std::vector<Problem> unused;  // the merged changeset is made well
    const auto columns = changesetColumns(plan.merged, unused);
    if (!columns) return 1;
    int already = 0;
    for (Part& part : parts) {
        std::vector<Conflict> none;  // the merged changeset's before values are the image's
        part.plan = planChangeset(*part.table, plan.merged, *columns, part.data, Settle::Refuse,
                                  none, already);
    }
    std::vector<std::string> notes;
    if (plan.alike > 0)
        notes.push_back(std::to_string(plan.alike) + " field(s) set alike by several mods");
    if (already > 0)
        notes.push_back(std::to_string(already) + " field(s) already as the mods have them");
    return writePlanned(
        *image, parts, notes, dryRun, noNewErrors, [&](std::span<const PlannedTable> plans) {
            return "apply " + namesOfFiles(paths, 3) + ": " + countedRecords(plans) + " of " +
                   std::to_string(paths.size()) + " changesets";
        });
}

// A table of a dump: bound to the image, read, and planned as the dump's rows come. Kept where
// it does not move while its planner looks at it.
struct DumpPart {
    std::string path;  // the file it came from
    std::optional<Table> bound;
    const Table* table = nullptr;
    TableData data;
    std::optional<ApplyPlanner> planner;
    ApplyPlan plan;
};

// What the files apply reads give: the tables of the dumps, each planned as it is read (so no
// more of a TSV or CSV dump is held than a piece of its text), into `parts`, or a changeset,
// kept whole (the tables it changes are known only from its rows). The image is opened at the
// first table, once for every file.
class DumpReceiver : public SheetReceiver {
public:
    DumpReceiver(const std::function<OpenImage*()>& image, const std::string& path,
                 std::deque<DumpPart>& parts, Settle settle, bool force,
                 std::optional<std::vector<core::journal::Entry>>& journal)
        : m_image(image),
          m_path(path),
          m_parts(parts),
          m_settle(settle),
          m_force(force),
          m_journal(journal) {}

    void headValue(std::string_view key, std::string_view value) override {
        m_head.emplace_back(key, value);
    }
    bool header(std::string_view tableName, std::span<const std::string_view> fields) override {
        finishPart();
        if (tableName == kChangeset || m_changeset) {
            if (m_changeset || m_tables > 0)
                return !fail(m_path +
                             ": a changeset is a file of its own, not one table of several");
            m_changeset.emplace();
            m_changeset->sheet.head = std::move(m_head);
            return m_changeset->header(tableName, fields);
        }
        ++m_tables;
        if (m_settle != Settle::Refuse &&
            std::find(fields.begin(), fields.end(), kTokenColumn) == fields.end()) {
            fail(
                "--theirs and --ours settle the conflicts of a changeset, or of a dump's rows "
                "whose records changed since it was taken; " +
                m_path + " is a dump without its token column");
            return false;
        }
        const Table* named = tableNamed(std::string(tableName));
        if (!named) return false;
        for (const DumpPart& other : m_parts) {
            if (other.table->name == named->name)
                return !fail(named->name + " is given twice (" + other.path + ", " + m_path +
                             "): each table once");
        }
        OpenImage* image = m_image();
        if (!image) return false;
        DumpPart& part = m_parts.emplace_back();
        part.path = m_path;
        part.table = bindToImage(*named, *image, part.bound);
        if (!part.table) return false;
        auto bytes = readTable(*image, *part.table);
        if (!bytes) return false;
        part.data = std::move(*bytes);
        part.planner.emplace(*part.table, part.data);
        part.planner->setStaleRows(
            {[this, &part, image](int index, std::span<const std::uint8_t> now,
                                  std::string_view token) {
                 return earlier(*image, *part.table, index, now, token);
             },
             m_settle, m_force});
        m_current = &part;
        return part.planner->header(tableName, fields);
    }
    void row(const RowView& row) override {
        if (m_changeset)
            m_changeset->row(row);
        else
            m_current->planner->row(row);
    }
    // After the file's last row.
    void finishPart() {
        if (!m_current) return;
        m_current->plan = m_current->planner->finish();
        m_current->planner.reset();
        m_current = nullptr;
    }

    const Sheet* changeset() const { return m_changeset ? &m_changeset->sheet : nullptr; }

private:
    // What a record held when `token` was written, from the image's journal (read once, the
    // first time a row's record changed since its dump).
    std::optional<std::vector<std::uint8_t>> earlier(const OpenImage& image, const Table& table,
                                                     int index, std::span<const std::uint8_t> now,
                                                     std::string_view token) {
        if (!m_journal)
            m_journal = core::journal::readAll(core::programDirectory(), image.file.path());
        std::vector<core::journal::Span> spans;
        for (const Region& r : table.regions(index))
            spans.push_back({image.base + r.offset, r.length});
        return core::journal::earlierBytes(
            *m_journal, spans, now,
            [token](std::span<const std::uint8_t> held) { return tokenMatches(token, held); });
    }

    const std::function<OpenImage*()>& m_image;
    std::string m_path;
    std::deque<DumpPart>& m_parts;
    Settle m_settle;
    bool m_force;
    std::optional<std::vector<core::journal::Entry>>& m_journal;
    std::optional<SheetBuilder> m_changeset;
    DumpPart* m_current = nullptr;
    int m_tables = 0;
    std::vector<std::pair<std::string, std::string>> m_head;
};

// The changesets of a mod list, each relative path taken from the list's directory (as a list
// kept beside its mods names them); nothing, the reason said, where the list cannot be used.
std::optional<std::vector<std::string>> modListPaths(const std::string& list) {
    // A list of hundreds of mods is a few KiB.
    constexpr std::size_t kLongestList = 1u << 20;
    const auto text = readInput(list, kLongestList, "mod list");
    if (!text) return std::nullopt;
    std::string error;
    auto files = modListFiles(*text, error);
    if (!files) {
        fail(list + ": " + error + ": nothing was written");
        return std::nullopt;
    }
    if (files->empty()) {
        fail(list + ": the mod list names no changeset: nothing was written");
        return std::nullopt;
    }
    const std::size_t slash = core::platform::lastSeparator(list);
    const std::string dir =
        slash == std::string::npos || list == "-" ? "" : list.substr(0, slash + 1);
    for (std::string& f : *files) {
        const bool absolute =
            core::platform::isSeparator(f.front()) || (f.size() > 1 && f[1] == ':');
        if (!absolute && f != "-") f = dir + f;
    }
    return files;
}

int runApply(const std::string& imagePath, const std::vector<std::string>& paths, bool dryRun,
             const StackSettling& settling, bool force, bool noNewErrors) {
    const Settle settle = settling.ownEdits;
    std::optional<OpenImage> image;
    bool opened = false;
    const std::function<OpenImage*()> openImage = [&]() -> OpenImage* {
        if (!opened)
            image = openTableImage(imagePath,
                                   dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
        opened = true;
        return image ? &*image : nullptr;
    };
    std::deque<DumpPart> parts;
    std::optional<std::vector<core::journal::Entry>> journal;
    std::vector<Sheet> changesets;
    std::vector<std::string> changesetPaths;
    for (const std::string& path : paths) {
        // Only a regular file of a dump's size (or standard input, read no further than that) is
        // read: never a pipe that may not end. A TSV or CSV dump is read a piece at a time.
        auto input = InputFile::open(path, kLargestDump, "dump");
        if (!input) return 1;
        // JSON, TSV or CSV as the text shows, whatever the file is called.
        std::string error;
        DumpReceiver dump(openImage, path, parts, settle, force, journal);
        if (!readSheet(*input, dump, error)) {
            // Where the reading stopped at the header or the file could not be read, the reason
            // has been said.
            if (!error.empty()) tell("orvane-cli: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        dump.finishPart();
        const Sheet* changeset = dump.changeset();
        if (changeset ? !parts.empty() : !changesets.empty())
            return fail((changeset ? path : changesetPaths.front()) +
                        ": a changeset is applied on its own or with other changesets, not with "
                        "dumps");
        if (changeset) {
            changesets.push_back(*changeset);
            changesetPaths.push_back(path);
        }
    }
    if (changesets.size() == 1 && settling.resolve.empty())
        return applyChangeset(imagePath, paths.front(), changesets.front(), dryRun, settle,
                              noNewErrors);
    if (!changesets.empty())
        return applyStack(imagePath, changesetPaths, changesets, dryRun, settling, noNewErrors);
    if (settling.order != StackOrder::Refuse || !settling.resolve.empty())
        return fail(
            "--last, --first and --resolve settle conflicts between changesets applied together; " +
            paths.front() + " is a dump");
    bool refused = false;
    std::vector<std::pair<std::string, Conflict>> conflicts;
    for (const DumpPart& part : parts) {
        for (const Problem& w : part.plan.warnings)
            tell("orvane-cli: %s: %s\n", part.path.c_str(), describe(w).c_str());
        for (const Problem& p : part.plan.problems)
            tell("orvane-cli: %s: %s\n", part.path.c_str(), describe(p).c_str());
        refused = refused || !part.plan.problems.empty();
        for (const Conflict& c : part.plan.conflicts) conflicts.emplace_back(part.path, c);
    }
    if (refused) {
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    if (!reportConflicts(conflicts, settle, "the dump's")) return 1;
    std::vector<PlannedTable> plans;
    for (const DumpPart& part : parts) {
        for (const RecordChange& c : part.plan.changes)
            say("%s\n", describe(*part.table, c).c_str());
        if (!part.plan.changes.empty()) plans.push_back({part.table, &part.data, &part.plan});
    }
    if (plans.empty()) say("nothing to change\n");
    if (!sharedBytesAgree(plans)) return 1;
    if (image) {
        // What the change would bring in or clear, as check finds it.
        std::vector<core::check::Write> writes;
        std::vector<core::check::Known> known;
        for (const DumpPart& part : parts) {
            core::check::addPlannedWrites(writes, *part.table, image->base, part.plan);
            known.push_back({part.table, &part.data});
        }
        if (!impactAllows(*image, writes, noNewErrors, known)) return 1;
    }
    if (dryRun || plans.empty()) return 0;
    // The files named as the user named them, then what changed in each table.
    return commit(
        *image, "apply " + namesOfFiles(paths, paths.size()) + ": " + countedRecords(plans), plans);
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
        "(take the changeset's value) or --ours (keep the image's) settles them.\n"
        "A dump's token column tells for each row whether its record changed since the dump "
        "was\n"
        "taken. Such a row changes only the cells edited in the dump, against what the record "
        "held\n"
        "then (as the image's journal tells it); where an edited cell meets a later change, it is "
        "a\n"
        "conflict, as for a changeset. Where the journal cannot tell, the row is refused, naming "
        "the\n"
        "fields it would set back, unless --force. A dump without the column applies as "
        "written.\n"
        "Several dumps (of different tables), or a JSON file of several tables (dump --all), are\n"
        "checked together and written as one edit, which undo takes back whole.\n"
        "Several changesets (or --mods LIST: one a line, in order, # comments) are applied in\n"
        "their order as one edit. A field two of them change to different values is listed with\n"
        "each one's value, and nothing is written unless --last (the later mod's value, as a load\n"
        "order has it), --first or --resolve FILE (a sheet: resolution, table, field, and mod or\n"
        "value) settles it. Where the image holds a value none of them knows, --theirs or --ours\n"
        "settles it as for one changeset.");
    auto image = std::make_shared<std::string>();
    auto files = std::make_shared<std::vector<std::string>>();
    auto dryRun = std::make_shared<bool>(false);
    cmd->add_option("IMAGE", *image, "the disc image written")->required();
    cmd->add_option("FILE", *files,
                    "the dump or changeset read: TSV, CSV or JSON (- for standard input); "
                    "several dumps, or a JSON file of several tables, are one edit, and so are "
                    "several changesets, in order");
    cmd->add_flag("--dry-run", *dryRun, "only list what would change");
    auto theirs = std::make_shared<bool>(false);
    auto ours = std::make_shared<bool>(false);
    auto* theirsFlag = cmd->add_flag("--theirs", *theirs,
                                     "conflicts take the changeset's after value (the dump's)");
    cmd->add_flag("--ours", *ours, "conflicts keep the image's value")->excludes(theirsFlag);
    auto last = std::make_shared<bool>(false);
    auto first = std::make_shared<bool>(false);
    auto* lastFlag = cmd->add_flag(
        "--last", *last, "where changesets disagree on a field, the later one's value is taken");
    cmd->add_flag("--first", *first, "where changesets disagree on a field, the earlier one's")
        ->excludes(lastFlag);
    auto resolve = std::make_shared<std::string>();
    cmd->add_option("--resolve", *resolve,
                    "the value each field takes where changesets disagree: a sheet with the "
                    "columns resolution (the record), table, field, and mod (its place from 1 or "
                    "its file) or value")
        ->option_text("FILE");
    auto modList = std::make_shared<std::string>();
    cmd->add_option("--mods", *modList,
                    "the changesets to apply, one a line, in order (# starts a comment line; a "
                    "relative path is taken from the list's directory), before any FILE")
        ->option_text("LIST");
    auto force = std::make_shared<bool>(false);
    cmd->add_flag("--force", *force,
                  "write a dump's rows whose records changed since it was taken where the journal "
                  "no longer tells what they held then");
    auto noNewErrors = std::make_shared<bool>(false);
    cmd->add_flag("--no-new-errors", *noNewErrors,
                  "refuse a change that introduces an error of check");
    cmd->callback([=, &status] {
        std::vector<std::string> paths;
        if (!modList->empty()) {
            auto listed = modListPaths(*modList);
            if (!listed) {
                status = 1;
                return;
            }
            paths = std::move(*listed);
        }
        paths.insert(paths.end(), files->begin(), files->end());
        if (paths.empty()) {
            tell("orvane-cli: apply needs a FILE or --mods LIST\n");
            status = 2;
            return;
        }
        StackSettling settling;
        settling.order = *last ? StackOrder::Last : *first ? StackOrder::First : StackOrder::Refuse;
        settling.ownEdits = *theirs ? Settle::Theirs : *ours ? Settle::Ours : Settle::Refuse;
        settling.resolve = *resolve;
        status = runApply(*image, paths, *dryRun, settling, *force, *noNewErrors);
    });
}

}  // namespace orvane::cli
