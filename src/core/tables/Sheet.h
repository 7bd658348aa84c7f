#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tables/Table.h"

namespace orvane::core::tables {

// A table written out for spreadsheets and scripts, and read back.
//
// TSV and CSV: a header row whose first cell names the table ("classes") above the record keys,
// then "name", then the field names; one row per record. JSON: {"table": "classes",
// "records": [{"record": 0, "name": "…", "hit_points": 20, …}, …]}. List fields are written as
// the entry's text and read as text or number.
enum class Format { Tsv, Csv, Json };

// From the file name's extension, whatever its case: ".json", ".csv", ".tsv" and ".txt"
// (TSV); nothing for any other.
std::optional<Format> formatOfPath(std::string_view path);
// "tsv", "csv", "json"; nothing for any other word.
std::optional<Format> formatNamed(std::string_view name);

// Every record of `table`. A JSON record leaves out the fields the record does not have. CSV is
// RFC 4180 with CRLF line ends, in UTF-8 with a byte-order mark (which spreadsheets take as the
// sign of UTF-8); TSV and JSON are UTF-8 without one.
std::string writeSheet(const Table& table, const TableData& data, Format format);
// Several tables in one JSON file, as apply reads them back: {"tables": [dump, …]}, each table as
// writeSheet writes it.
std::string writeSheets(std::span<const std::pair<const Table*, const TableData*>> tables);

// Rows that are no table of the image (a changeset): `columns[0]` heads the key column and
// names the rows, as a table's name does; JSON writes the key as "record", `head` as more keys
// of the object before "records", a number cell as a number and an empty cell not at all (unless
// kept).
struct RowCell {
    std::string text;
    bool number = false;
    bool kept = false;  // written in JSON even when empty (a changeset's before and after)
};
std::string writeRows(const std::vector<std::string>& columns,
                      const std::vector<std::vector<RowCell>>& rows, Format format,
                      const std::vector<std::pair<std::string, std::string>>& head = {});

// One cell as read: its column, its text, or a number where JSON gave one.
struct Cell {
    int column = 0;  // into Sheet::fields
    std::string text;
    std::optional<std::int64_t> number;
};

struct SheetRow {
    int line = 0;                     // the line of the file it starts on
    int record = 0;                   // JSON: its place in "records", from 1; 0 in TSV and CSV
    std::string key;                  // the record key as written
    std::optional<std::string> name;  // the name cell, where there is one
    std::vector<Cell> cells;
};

struct Sheet {
    std::string table;
    // JSON: the texts given beside "table" at the top of the object (a changeset's provenance:
    // "base", "title", …), in their order; a few at most are kept.
    std::vector<std::pair<std::string, std::string>> head;
    std::vector<std::string> fields;  // the columns, for checking their names
    std::vector<SheetRow> rows;
};

// A cell and a row as they are read, valid only while the receiver is given them: nothing of a
// sheet needs to be kept to plan it, so its cells never take more room than one row's.
struct CellView {
    int column = 0;  // into the header's fields
    std::string_view text;
    std::optional<std::int64_t> number;
};
struct RowView {
    int line = 0;
    int record = 0;
    std::string_view key;
    std::optional<std::string_view> name;
    std::span<const CellView> cells;  // the cells given (empty cells are not)
};

// Takes a sheet as it is read: its header, then each row.
class SheetReceiver {
public:
    virtual ~SheetReceiver() = default;
    // The table the sheet names and its columns' fields (the name column aside), before any row.
    // A JSON file of several tables ({"tables": [dump, …]}) gives a header again before the rows
    // of each. False stops the reading; the receiver has said why.
    virtual bool header(std::string_view table, std::span<const std::string_view> fields) = 0;
    virtual void row(const RowView& row) = 0;
    // A text given beside the table's name at the top (JSON only), before the header.
    virtual void headValue(std::string_view /*key*/, std::string_view /*value*/) {}
};

// Keeps every row: a sheet read whole.
class SheetBuilder : public SheetReceiver {
public:
    Sheet sheet;
    bool header(std::string_view table, std::span<const std::string_view> fields) override;
    void row(const RowView& row) override;
    void headValue(std::string_view key, std::string_view value) override;
};

// The value of `key` in `sheet`'s head; empty where it has none.
std::string headValue(const Sheet& sheet, std::string_view key);

// Reads a sheet in any of the formats (JSON when it starts with '{'; else TSV or CSV with a
// comma or a semicolon, as its header line shows), in UTF-8 with or without a byte-order mark
// or in UTF-16 with one. On malformed input returns nothing and says why, and where, in `error`.
std::optional<Sheet> readSheet(std::string_view bytes, std::string& error);
// The same, handed to `receiver` as it is read: TSV and CSV a row at a time; JSON once it is
// read whole. False, with `error` saying why, on malformed input; false with `error` empty where
// the receiver stopped it.
bool readSheet(std::string_view bytes, SheetReceiver& receiver, std::string& error);
// Where a sheet's bytes come from, a piece at a time, so that a file need not be held whole.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `into.size()` more bytes: how many came, 0 at the end; nothing where the reading
    // failed, which the source has said.
    virtual std::optional<std::size_t> read(std::span<char> into) = 0;
    // How many bytes are still to come, where that is known (a regular file's size).
    virtual std::optional<std::uint64_t> remaining() const { return std::nullopt; }
};
// How much of a TSV or CSV file is held at once, but for a longer line: a quarter of the file
// where its size is known, within these.
inline constexpr std::size_t kSheetPiece = 4096;
inline constexpr std::size_t kLargestSheetPiece = 64 * 1024;
// No line of a TSV or CSV file is longer than this; a row of the widest table is a few KiB.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;
// The same from `source`: UTF-8 TSV and CSV a piece at a time, never held whole (a line longer
// than kLongestLine is refused); JSON and UTF-16 read whole first. False with `error` empty
// also where the source failed.
bool readSheet(ByteSource& source, SheetReceiver& receiver, std::string& error);
// A sheet read whole, handed to `receiver` as if it were being read.
bool replaySheet(const Sheet& sheet, SheetReceiver& receiver);

}  // namespace orvane::core::tables
