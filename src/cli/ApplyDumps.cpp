// Apply of dumps: each table planned as its rows are read, rows whose records changed since
// the dump met through the journal, then all of them written as one edit.
#include <algorithm>

#include "Apply.h"
#include "Impact.h"
#include "Io.h"
#include "core/image/ProgramDir.h"
#include "core/journal/Earlier.h"
#include "core/tables/Compare.h"

namespace orvane::cli::apply {

// Opens the next table of a dump, or the single table of a changeset. False means the table was
// refused and no rows may follow. The checks on names and columns come before the image is asked
// for.
bool DumpReceiver::header(std::string_view tableName, std::span<const std::string_view> fields) {
    // A new header is also the end of the table before it, whose plan has to be taken before
    // m_current moves on.
    finishPart();
    // Once a changeset is open, a second header of either kind is refused; so is a changeset that
    // follows a table, as m_tables is then at least 1.
    if (tableName == kChangeset || m_changeset) {
        if (m_changeset || m_tables > 0)
            return !fail(m_path + ": a changeset is a file of its own, not one table of several");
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
    // m_parts runs across files, so a table given once in each of two files is caught too. Both
    // plans would otherwise start from the same image bytes, each unaware of the other's changes.
    for (const DumpPart& other : m_parts) {
        if (other.table->name == named->name)
            return !fail(named->name + " is given twice (" + other.path + ", " + m_path +
                         "): each table once");
    }
    OpenImage* image = m_image();
    if (!image) return false;
    // The planner, its callback and m_current all keep hold of this part, so it must not move when
    // later tables are added. A deque leaves its elements in place on emplace_back; a vector would
    // not.
    DumpPart& part = m_parts.emplace_back();
    part.path = m_path;
    part.table = bindToImage(*named, *image, part.bound);
    if (!part.table) return false;
    auto bytes = readTable(*image, *part.table);
    if (!bytes) return false;
    part.data = std::move(*bytes);
    part.planner.emplace(*part.table, part.data);
    // The callback holds plain pointers to the part and the image, which must both outlive the
    // planner; finishPart destroys the planner once the rows are over.
    part.planner->setStaleRows({[this, &part, image](int index, std::span<const std::uint8_t> now,
                                                     std::string_view token) {
                                    return earlier(*image, *part.table, index, now, token);
                                },
                                m_settle, m_force});
    // Set before the planner judges the columns, so finishPart still takes a plan from a table
    // whose header the planner refuses.
    m_current = &part;
    return part.planner->header(tableName, fields);
}

void DumpReceiver::row(const RowView& row) {
    if (m_changeset)
        m_changeset->row(row);
    else
        m_current->planner->row(row);
}

// After the file's last row.
void DumpReceiver::finishPart() {
    // Null before the first table, in a changeset and after an earlier call, so finishing twice
    // does nothing.
    if (!m_current) return;
    m_current->plan = m_current->planner->finish();
    m_current->planner.reset();
    m_current = nullptr;
}

// What a record held when `token` was written, from the image's journal (read once, the
// first time a row's record changed since its dump).
std::optional<std::vector<std::uint8_t>> DumpReceiver::earlier(const OpenImage& image,
                                                               const Table& table, int index,
                                                               std::span<const std::uint8_t> now,
                                                               std::string_view token) {
    if (!m_journal) m_journal = core::journal::readAll(core::programDirectory(), image.file.path());
    // A record may lie in several regions, and the journal is searched by place in the image. With
    // base 4096, a region at offset 32 becomes a span at 4128.
    std::vector<core::journal::Span> spans;
    for (const Region& r : table.regions(index)) spans.push_back({image.base + r.offset, r.length});
    return core::journal::earlierBytes(
        *m_journal, spans, now,
        [token](std::span<const std::uint8_t> held) { return tokenMatches(token, held); });
}

// Returns the exit status. Each stage runs over every part before the next begins, and nothing is
// written until problems, conflicts, shared bytes and impact have all passed.
int applyDumps(std::optional<OpenImage>& image, std::deque<DumpPart>& parts,
               const std::vector<std::string>& paths, bool dryRun, Settle settle,
               bool noNewErrors) {
    bool refused = false;
    std::vector<std::pair<std::string, Conflict>> conflicts;
    for (const DumpPart& part : parts) {
        for (const Problem& w : part.plan.warnings)
            tell("orvane-cli: %s: %s\n", part.path.c_str(), describe(w).c_str());
        for (const Problem& p : part.plan.problems)
            tell("orvane-cli: %s: %s\n", part.path.c_str(), describe(p).c_str());
        // Only noted here, so that the problems of the remaining files are told as well before the
        // refusal.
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
        // Unlike plans, this takes in the tables without changes: their bytes are already read and
        // are handed to the check as known.
        for (const DumpPart& part : parts) {
            core::check::addPlannedWrites(writes, *part.table, image->base, part.plan);
            known.push_back({part.table, &part.data});
        }
        if (!impactAllows(*image, writes, noNewErrors, known)) return 1;
    }
    // A dry run stops only here, so it fails with status 1 wherever the real run would be refused.
    // Past this line there are changes, and the caller must have supplied the image they were
    // planned on.
    if (dryRun || plans.empty()) return 0;
    // The files named as the user named them, then what changed in each table.
    return commit(
        *image, "apply " + namesOfFiles(paths, paths.size()) + ": " + countedRecords(plans), plans);
}

}  // namespace orvane::cli::apply
