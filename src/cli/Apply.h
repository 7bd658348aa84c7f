#pragma once

// What the apply command's files share: the plans written as one edit and said, a changeset
// or a stack of them, and the dumps, each table planned as its rows are read.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "TableImage.h"
#include "core/journal/Journal.h"
#include "core/tables/ApplyEdit.h"
#include "core/tables/Sheet.h"
#include "core/tables/Stack.h"
#include "core/tables/TableOps.h"

namespace orvane::cli::apply {

using namespace orvane::core::tables;

// A dump of the largest table is well under a megabyte; anything far larger is no dump.
inline constexpr std::size_t kLargestDump = 64u << 20;

// A file as messages and the journal name it: its name, or "(standard input)" for -.
std::string nameOfInput(const std::string& path);

// Lists the conflicts, each with the file it came from; false (nothing is to be written) where
// they are not settled.
bool reportConflicts(const std::vector<std::pair<std::string, Conflict>>& conflicts, Settle settle,
                     const char* whose);

// False, the refusal said, where two tables of `plans` change the same bytes differently: the
// dry run says it as the write would.
bool sharedBytesAgree(std::span<const PlannedTable> plans);

// Writes the plans as one edit and closes the image; the exit status.
int commit(OpenImage& image, const std::string& operation, std::span<const PlannedTable> plans);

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
                 const std::function<std::string(std::span<const PlannedTable>)>& operation);

// Says how the image stands to a changeset's base where the changeset names one (`whose`: "the
// mod's", "a.json's"); `fingerprint` is the image's, taken the first time it is needed. False,
// the reason said, where the image cannot be read.
bool sayBase(OpenImage& image, const std::string& imagePath, const Sheet& sheet,
             const std::string& whose, std::optional<std::string>& fingerprint);

// How a stack of changesets is settled: between the mods, and where the image holds edits of
// its own.
struct StackSettling {
    StackOrder order = StackOrder::Refuse;
    Settle ownEdits = Settle::Refuse;
    std::string resolve;  // the resolution file, where one is given
};

// The journal's name for the files of an edit: the first `named` of them, and how many more.
std::string namesOfFiles(const std::vector<std::string>& paths, std::size_t named);

// A changeset: each table it names bound to the image and read, every row checked, conflicts
// listed; then one edit for all of it.
int applyChangeset(const std::string& imagePath, const std::string& path, const Sheet& sheet,
                   bool dryRun, Settle settle, bool noNewErrors);

// Several changesets in order, as one edit: what two of them change to different values is
// listed and settled (or nothing is written), then what the image holds of its own.
int applyStack(const std::string& imagePath, const std::vector<std::string>& paths,
               const std::vector<Sheet>& sheets, bool dryRun, const StackSettling& settling,
               bool noNewErrors);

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
    bool header(std::string_view tableName, std::span<const std::string_view> fields) override;
    void row(const RowView& row) override;
    // After the file's last row.
    void finishPart();

    const Sheet* changeset() const { return m_changeset ? &m_changeset->sheet : nullptr; }

private:
    // What a record held when `token` was written, from the image's journal (read once, the
    // first time a row's record changed since its dump).
    std::optional<std::vector<std::uint8_t>> earlier(const OpenImage& image, const Table& table,
                                                     int index, std::span<const std::uint8_t> now,
                                                     std::string_view token);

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

// The dumps read into `parts` (the image opened where any table was read): every problem and
// conflict said, or else what changes said, checked and, unless `dryRun`, written as one edit
// named by the files `paths`; the exit status.
int applyDumps(std::optional<OpenImage>& image, std::deque<DumpPart>& parts,
               const std::vector<std::string>& paths, bool dryRun, Settle settle, bool noNewErrors);

}  // namespace orvane::cli::apply
