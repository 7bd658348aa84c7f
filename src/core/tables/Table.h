#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/BitField.h"

namespace orvane::core::tables {

// A field of a table as its page shows it: a stable snake_case name, the range the page
// accepts, and for fields chosen from a list (drop-down boxes, radio buttons) that list, whose
// entry number is the value. Check boxes are fields of 0 and 1.
struct Field {
    std::string name;
    std::int64_t min = 0, max = 0;
    const std::vector<std::string>* list = nullptr;
    std::string caption{};  // what the page calls it, where the core knows it
    // The list's entries as dumps write them (entryText), found once with the field; unset, they
    // are looked up.
    const std::vector<std::string>* texts = nullptr;
};

using Values = std::vector<std::int64_t>;  // one per field, in the order of the fields

// The value of a field that a record does not have (the inventory entries of an ally without
// an inventory): written as an empty cell, and no value is accepted for it.
inline constexpr std::int64_t kAbsent = INT64_MIN;

// A run of bytes of a record: where it lies and where its untouched reference copy lies, both
// from the image base.
struct Region {
    std::uint64_t offset;
    std::uint64_t backupOffset;
    std::size_t length;
};

struct Table;
struct TableData;
// The units the enemies table bound to one image found in it (core/tables/EnemyUnits.h).
class EnemyUnits;
// Reads bytes at an offset from the image base; false on a short read.
using ReadImage = std::function<bool(std::uint64_t, std::span<std::uint8_t>)>;

// What a table does, as plain functions. Each is given the table, so that a table bound to an
// image reads its found records; a fixed table's functions ignore it. Unset where a table has
// nothing of the kind.
struct TableFunctions {
    std::vector<Region> (*layout)(const Table&, int index) = nullptr;  // when not back to back
    // Where the image holds no reference copy (the personal weapon table), the program's own,
    // laid out like the live records from `offset` on.
    std::span<const std::uint8_t> (*builtInReference)() = nullptr;
    std::string (*displayName)(const Table&, int number) = nullptr;
    // Appends the record's values to `out` (given empty).
    void (*decode)(const Table&, int index, std::span<const std::uint8_t> record,
                   Values& out) = nullptr;
    // Writes `values` into `record` (the record as read).
    void (*encode)(const Table&, int index, std::span<std::uint8_t> record,
                   const Values& values) = nullptr;
    // The bits of a record that belong to a field (the rest is "other bytes").
    std::vector<BitField> (*knownBits)(const Table&, int index) = nullptr;
    // What run `run` of a record is part of, and where the run begins in that part: an ally's
    // block begins 16 bytes before its record. Unset: the record, from its first byte.
    std::pair<std::string, int> (*part)(std::size_t run) = nullptr;
};

// A table of the image: where its live records and their untouched reference copies lie, what
// a record is called, and its fields. Decoding and encoding go through the record codecs with
// the rules of the page's confirm: encoding starts from the record as read.
//
// Most tables are `count` records of `stride` bytes back to back. Where a record is made of
// several runs (an ally: its block and its growth record), `layout` gives them, and the codec
// sees them joined in that order.
struct Table {
    std::string name{};        // on the command line: "classes", "items"
    std::uint64_t offset = 0;  // live table, from the image base (records back to back)
    std::uint64_t backupOffset = 0;
    int count = 0;                     // records
    int stride = 0;                    // bytes a record (records back to back)
    int firstNumber = 0;               // number of record 0 as the user knows it (items start at 1)
    std::vector<Region> restoreAll{};  // what "全部还原" copies
    std::vector<Field> fields{};
    TableFunctions functions{};
    // The runs (from the image base) in which a source's records are found, whatever it holds:
    // two sources whose runs are equal, each ending where the search stops (`unitSearchStops`),
    // hold the same records, found and read from the same bytes. Only the enemies table's
    // records are found so; it is bound to an image first (`bindEnemies`,
    // core/tables/EnemyUnits.h), its records then keyed ("C10-B3-U00") instead of numbered.
    std::vector<Region> foundIn{};
    std::string keyForm{};  // how a key is written, for messages: "C<chapter>-B<block>-U<unit>"
    // A column of text after the name that tells the records apart for people (an enemy's
    // chapter): written in dumps, ignored when read back.
    std::string labelColumn{};
    std::shared_ptr<EnemyUnits> units{};  // a bound table's records

    bool bindsToImage() const { return !foundIn.empty() && !units; }
    bool keyed() const { return units != nullptr; }
    bool labelled() const { return units != nullptr; }
    bool hasBuiltInReference() const { return functions.builtInReference != nullptr; }

    std::string displayName(int number) const { return functions.displayName(*this, number); }
    Values decode(int index, std::span<const std::uint8_t> record) const {
        Values values;
        decode(index, record, values);
        return values;
    }
    // The same into `values`, whose room is reused: for reading many records one after another.
    void decode(int index, std::span<const std::uint8_t> record, Values& values) const {
        values.clear();
        values.reserve(fields.size());
        functions.decode(*this, index, record, values);
    }
    void encode(int index, std::span<std::uint8_t> record, const Values& values) const {
        functions.encode(*this, index, record, values);
    }
    std::vector<BitField> knownBits(int index) const { return functions.knownBits(*this, index); }
    std::string label(int index) const;  // the text of `labelColumn` for a record

    int fieldIndex(std::string_view fieldName) const;            // −1 when there is none
    std::vector<Region> regions(int index) const;                // record `index`'s runs
    std::string recordKey(int index) const;                      // as dump writes it
    std::optional<int> indexOfKey(std::string_view text) const;  // nothing when there is none
    std::string keyRange() const;                                // what a key may be, for messages
    // Why a text that is no key of this table was refused, where it looks like a key of an
    // older form; nothing otherwise.
    std::optional<std::string> explainKey(std::string_view text) const;
    // What restoring a key copies (a whole chapter, say); nothing when it names nothing.
    std::optional<std::vector<Region>> restoreKey(std::string_view key) const;
    // Why the records' names could not all be read (the file of names is there but cannot be
    // read), once names were asked for; empty when they could.
    std::string namesProblem() const;
    // The live records as binding read them, handed over once, to the first read of them:
    // that read (nothing has written to the image since the bind, which holds it locked) need
    // not read them again. False where there are none to hand over.
    bool takeBound(TableData& out) const;
};

// The records of a table as read from the image (live or reference copies), joined.
struct TableData {
    std::vector<std::uint8_t> bytes;
    // Where record i begins, and one more at the end; none where the records lie back to back,
    // each `stride` bytes long.
    std::vector<std::size_t> starts;
    std::size_t stride = 0;
    std::span<const std::uint8_t> record(int index) const {
        const auto i = static_cast<std::size_t>(index);
        if (starts.empty()) return std::span(bytes).subspan(i * stride, stride);
        return std::span(bytes).subspan(starts[i], starts[i + 1] - starts[i]);
    }
};
// Reads every record in as few transfers as the layout allows. `read` reads bytes at an
// offset from the image base and returns false on a short read.
template <class Read>
std::optional<TableData> readTableData(const Table& table, bool reference, Read&& read);

const std::vector<const Table*>& allTables();
const Table* findTable(std::string_view name);  // nullptr when there is none
// The place of the table `name` among allTables(), or −1: only the tables before it are built.
int tablePlace(std::string_view name);

const Table& classesTable();
const Table& itemsTable();
const Table& alliesTable();
const Table& growthTable();
const Table& personalWeaponsTable();
const Table& enemiesTable();
// The enemy unit blocks of `chapter` (0–40; all of them for −1), as restoring copies them.
std::vector<Region> chapterBlocks(int chapter);

}  // namespace orvane::core::tables

namespace orvane::core::tables {

// Runs closer than this are read in one transfer with the bytes between them.
inline constexpr std::uint64_t kReadGap = 16 * 1024;

template <class Read>
std::optional<TableData> readTableData(const Table& table, bool reference, Read&& read) {
    struct Piece {
        std::uint64_t from;
        std::size_t length, into;
    };
    TableData data;
    if (!reference && table.takeBound(data)) return data;
    if (!table.functions.layout) {
        // Records back to back: the table in one transfer, each record where its number puts it.
        data.stride = static_cast<std::size_t>(table.stride);
        data.bytes.resize(static_cast<std::size_t>(table.count) * data.stride);
        if (data.bytes.empty()) return data;
        if (reference && table.hasBuiltInReference()) {
            const auto ref = table.functions.builtInReference();
            if (ref.size() < data.bytes.size()) return std::nullopt;
            std::copy_n(ref.begin(), data.bytes.size(), data.bytes.begin());
            return data;
        }
        if (!read(reference ? table.backupOffset : table.offset,
                  std::span<std::uint8_t>(data.bytes)))
            return std::nullopt;
        return data;
    }
    std::vector<Piece> pieces;
    std::size_t total = 0;
    data.starts.reserve(static_cast<std::size_t>(table.count) + 1);
    for (int i = 0; i < table.count; ++i) {
        data.starts.push_back(total);
        for (const Region& r : table.regions(i)) {
            pieces.push_back({reference ? r.backupOffset : r.offset, r.length, total});
            total += r.length;
        }
    }
    data.starts.push_back(total);
    data.bytes.resize(total);
    const auto byPlace = [](const Piece& a, const Piece& b) { return a.from < b.from; };
    if (!std::is_sorted(pieces.begin(), pieces.end(), byPlace))
        std::sort(pieces.begin(), pieces.end(), byPlace);
    if (reference && table.hasBuiltInReference()) {
        const auto ref = table.functions.builtInReference();
        for (const Piece& p : pieces) {
            const auto at = static_cast<std::size_t>(p.from - table.offset);
            if (at + p.length > ref.size()) return std::nullopt;
            std::copy_n(ref.begin() + static_cast<std::ptrdiff_t>(at), p.length,
                        data.bytes.begin() + static_cast<std::ptrdiff_t>(p.into));
        }
        return data;
    }
    std::vector<std::uint8_t> run;
    for (std::size_t first = 0; first < pieces.size();) {
        std::uint64_t end = pieces[first].from + pieces[first].length;
        std::size_t last = first + 1;
        while (last < pieces.size() && pieces[last].from <= end + kReadGap) {
            end = std::max(end, pieces[last].from + pieces[last].length);
            ++last;
        }
        run.resize(static_cast<std::size_t>(end - pieces[first].from));
        if (!read(pieces[first].from, std::span<std::uint8_t>(run))) return std::nullopt;
        for (std::size_t p = first; p < last; ++p)
            std::copy_n(
                run.begin() + static_cast<std::ptrdiff_t>(pieces[p].from - pieces[first].from),
                pieces[p].length, data.bytes.begin() + static_cast<std::ptrdiff_t>(pieces[p].into));
        first = last;
    }
    return data;
}

}  // namespace orvane::core::tables
