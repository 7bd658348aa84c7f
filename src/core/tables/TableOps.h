#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables/Sheet.h"
#include "core/tables/Table.h"

namespace orvane::core::tables {

// One field that differs: its name and the values before and after, as a dump writes them,
// and as numbers.
struct FieldChange {
    std::string field, from, to;
    int index = 0;  // into the table's fields
    std::int64_t fromValue = 0, toValue = 0;
};

// What differs in one record.
struct RecordChange {
    int index = 0;  // record index in the table
    std::vector<FieldChange> fields;
    bool otherBytes = false;  // bytes outside every field differ too
};

// Record `index`'s name as its list writes it, without the spaces the entries carry at the end.
std::string recordName(const Table& table, int index);

// "items 45 カトラス: base_attack 7 → 12, other bytes": the head, then each field's change.
std::string describe(const Table& table, const RecordChange& change);
// "items 45 カトラス:"
std::string describeHead(const Table& table, int index);
// The same for a record whose key and name (recordName) are at hand.
std::string describeHead(const Table& table, const std::string& key, const std::string& name);
// What follows the head: " base_attack 7 → 12, other bytes".
std::string describeFields(const RecordChange& change);
// "base_attack 7 → 12" (an empty value as "")
std::string describe(const FieldChange& change);
// What a change of bytes outside every field is called.
inline constexpr const char* kOtherBytes = "other bytes";

// What is wrong with a cell of a dump: where, what was written, what is accepted.
struct Problem {
    int line = 0;
    int record = 0;     // JSON: the record's place in "records", from 1
    std::string field;  // "record" for the record number, empty for the whole file
    std::string value;
    std::string accepted;
};
std::string describe(const Problem& problem);

// A changed field whose value in the target is neither the one the change was made from
// ("before": a changeset's, or a dump's record as it was when dumped) nor the one it changes to.
struct Conflict {
    int line = 0, record = 0;  // where the file gives it
    std::string table, key, name, field;
    std::string target, before, after;
    bool fromDump = false;  // a dump's row, not a changeset's
};

enum class Settle { Refuse, Theirs, Ours };  // how conflicts are settled

// What a dump writes for a record's bytes in its `token` column, so that applying the dump can
// tell whether the record changed since: "t" and eight hexadecimal digits, a text that no
// spreadsheet takes for a number or a date.
inline constexpr const char* kTokenColumn = "token";
std::string recordToken(std::span<const std::uint8_t> record);
// Whether `text` is a token as recordToken writes it (letters in either case).
bool isToken(std::string_view text);
// Whether `token` (as isToken takes it) is the one of `record`'s bytes.
bool tokenMatches(std::string_view token, std::span<const std::uint8_t> record);

// Applying a dump to the table's bytes: every problem, or else the new bytes of each record
// that changes (through the table's codec, starting from the record as read) and what changed.
struct ApplyPlan {
    std::vector<Problem> problems;
    std::vector<Problem> warnings;  // said, but nothing is refused for them (a changed name)
    std::vector<RecordChange> changes;
    std::vector<std::vector<std::uint8_t>> newRecords;  // one per change, the record's bytes
    // Fields of rows whose record changed since the dump was taken, where the dump's value meets
    // a later change (settled as the planner was told; listed whichever way).
    std::vector<Conflict> conflicts;
};

// How rows are planned whose token says their record changed since the dump was taken.
struct StaleRows {
    // The bytes the record held when its token was written, where the journal still tells
    // them: given the record's index, its bytes now and the token.
    std::function<std::optional<std::vector<std::uint8_t>>(
        int index, std::span<const std::uint8_t> now, std::string_view token)>
        earlier;
    Settle settle = Settle::Refuse;  // where the dump's change meets a later one
    bool force = false;  // where the earlier bytes are not known: write the dump's values anyway
};

// Plans a dump as it is read: give it to `readSheet` as its receiver (the table
// the sheet names is the caller's to check), then take the plan. Nothing of the sheet is kept
// but the records that change.
class ApplyPlanner : public SheetReceiver {
public:
    ApplyPlanner(const Table& table, const TableData& data);
    // Rows with a token whose record changed since. Without an `earlier`, no earlier bytes are
    // known: such a row is refused where it changes anything, unless `force`.
    void setStaleRows(StaleRows stale) { m_stale = std::move(stale); }
    bool header(std::string_view table, std::span<const std::string_view> fields) override;
    void row(const RowView& row) override;
    ApplyPlan finish();

private:
    const Table& m_table;
    const TableData& m_data;
    ApplyPlan m_plan;
    StaleRows m_stale;
    int m_tokenColumn = -1;
    std::vector<int> m_fieldOf;                         // each column's field; −1 for none
    std::vector<bool> m_seen;                           // the records a row came for
    Values m_current, m_wanted, m_earlier, m_readBack;  // room reused from row to row
    std::vector<std::uint8_t> m_written;                // the same
    // Whether every value the row changes reads back as given once written: false, with a
    // problem for each that would not, where the record's other values do not let it hold one.
    bool readsBack(const RowView& row, int index, std::span<const std::uint8_t> before);
};
// Adds to `plan` record `index` with the values `wanted` written over `current` (its values as
// read from `before`), where its bytes change.
void planRecord(ApplyPlan& plan, const Table& table, int index,
                std::span<const std::uint8_t> before, const Values& current, const Values& wanted);

// What differs between record `i` of `first` and record `j` of `second` (one table, bound to two
// images where its records are found in the image), field by field; nothing when their bytes
// are equal.
std::optional<RecordChange> compareRecords(const Table& first, int i,
                                           std::span<const std::uint8_t> a, const Table& second,
                                           int j, std::span<const std::uint8_t> b);

}  // namespace orvane::core::tables
