// Apply of changesets: one, or several in order as one edit (a stack of mods).
#include <algorithm>

#include "Apply.h"
#include "Io.h"
#include "core/tables/Compare.h"

namespace orvane::cli::apply {

// A changeset: each table it names bound to the image and read, every row checked, conflicts
// listed; then one edit for all of it.
int applyChangeset(const std::string& imagePath, const std::string& path, const Sheet& sheet,
                   bool dryRun, Settle settle, bool noNewErrors) {
    std::vector<Problem> problems;
    // The columns are settled before the image is opened, so a sheet whose columns cannot be used
    // is refused without touching the image.
    const auto columns = changesetColumns(sheet, problems);
    if (!columns) {
        for (const Problem& p : problems)
            tell("orvane-cli: %s: %s\n", path.c_str(), describe(p).c_str());
        tell("orvane-cli: nothing was written\n");
        return 1;
    }
    // A dry run asks only for read access, as writePlanned returns before the commit then.
    auto image =
        openTableImage(imagePath, dryRun ? core::OpenMode::Read : core::OpenMode::ReadWrite);
    if (!image) return 1;
    std::vector<Part> parts;
    // One part is added for each table, so this room is enough and no part moves. That matters
    // because part.table may point at the part's own bound table, and a move would leave it
    // pointing at the old place.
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
        // The conflicts, the count of fields already set and the tally run on across the tables.
        // Problems do not stop the loop, so a user sees those of every table in one run.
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
    // A base that differs is only said and does not stop the apply; the return here is for an
    // image that could not be read.
    if (!sayBase(*image, imagePath, sheet, "the mod's", fingerprint)) return 1;
    // Said before the conflicts are settled or refused, so the tally is shown even when nothing is
    // written.
    say("%s\n", explainTally(tally, conflicts.size()).c_str());
    std::vector<std::pair<std::string, Conflict>> named;
    for (const Conflict& c : conflicts) named.emplace_back(path, c);
    // The plans were already made with this settle, so here the conflicts are only listed, and any
    // of them ends the run under Settle::Refuse.
    if (!reportConflicts(named, settle, "the changeset's")) return 1;
    std::vector<std::string> notes;
    if (already > 0)
        notes.push_back(std::to_string(already) + " field(s) already as the changeset has them");
    // The lambda names the edit for the journal, and writePlanned calls it only when there are
    // records to write and this is no dry run.
    return writePlanned(*image, parts, notes, dryRun, noNewErrors,
                        [&](std::span<const PlannedTable> plans) {
                            std::size_t records = 0;
                            for (const PlannedTable& p : plans) records += p.plan->changes.size();
                            return "apply " + nameOfInput(path) + ": " +
                                   counted(records, "record", "records") + " of a changeset";
                        });
}

// Several changesets in order, as one edit: what two of them change to different values is
// listed and settled (or nothing is written), then what the image holds of its own.
int applyStack(const std::string& imagePath, const std::vector<std::string>& paths,
               const std::vector<Sheet>& sheets, bool dryRun, const StackSettling& settling,
               bool noNewErrors) {
    std::vector<StackMod> mods;
    // The position in paths is the mod's number from here on: problems, winners and own edits
    // refer to a mod by it. Each mod points into sheets, so paths and sheets must run in parallel
    // and sheets must outlive the plan.
    for (std::size_t m = 0; m < paths.size(); ++m) mods.push_back({paths[m], &sheets[m]});
    const std::string& resolvePath = settling.resolve;
    // A number equal to paths.size() stands for the resolution file: with two mods, 0 and 1 are
    // the mods and 2 is the resolution file.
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
        // Read before the image is opened, so an unusable resolution file ends the run early.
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
        // The target takes the address of part.data, which holds the records by now and must stay
        // as it is until planStack is done.
        targets.push_back({t, part.table, &part.data});
    }
    // Two separate choices go in: settling.order for mods that disagree with each other,
    // settling.ownEdits for values the image holds of its own. The picks are empty without a
    // resolution file.
    const StackPlan plan = planStack(mods, targets, settling.order, settling.ownEdits, picks);
    if (!plan.problems.empty()) return refuse(plan.problems);
    // Kept outside the loop so that the image's tables are fingerprinted once at most, however
    // many mods name a base.
    std::optional<std::string> fingerprint;
    for (const StackMod& m : mods) {
        if (!sayBase(*image, imagePath, *m.sheet, nameOfInput(m.name) + "'s", fingerprint))
            return 1;
    }

    std::size_t unsettled = 0;
    for (const StackConflict& c : plan.between) {
        std::string how;
        // A value can be taken without a winning mod, and then no file is named before it. With
        // nothing taken, a.json giving 5 and b.json giving 7 in that order says that the last,
        // b.json, would win.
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
        // Only counted here, so that the whole list is shown before the run is refused.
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
    // Reached only once the mods agree or are settled among themselves, so the two kinds of
    // conflict are never refused in the same run.
    if (!reportConflicts(ownEdits, settling.ownEdits, "the mods'")) return 1;

    std::vector<Problem> unused;  // the merged changeset is made well
    const auto columns = changesetColumns(plan.merged, unused);
    if (!columns) return 1;
    int already = 0;
    for (Part& part : parts) {
        std::vector<Conflict> none;  // the merged changeset's before values are the image's
        // Planned from the same bytes planStack was given, with the merged sheet in place of the
        // separate mods, so each table gets a single plan.
        part.plan = planChangeset(*part.table, plan.merged, *columns, part.data, Settle::Refuse,
                                  none, already);
    }
    std::vector<std::string> notes;
    if (plan.alike > 0)
        notes.push_back(std::to_string(plan.alike) + " field(s) set alike by several mods");
    if (already > 0)
        notes.push_back(std::to_string(already) + " field(s) already as the mods have them");
    // At most three files are named: five mods a.json to e.json give "a.json, b.json, c.json and 2
    // more", while the closing count is still 5 changesets.
    return writePlanned(
        *image, parts, notes, dryRun, noNewErrors, [&](std::span<const PlannedTable> plans) {
            return "apply " + namesOfFiles(paths, 3) + ": " + countedRecords(plans) + " of " +
                   std::to_string(paths.size()) + " changesets";
        });
}

}  // namespace orvane::cli::apply
