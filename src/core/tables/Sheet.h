#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/Table.h"

namespace orvane::core::tables {

// A table written out for spreadsheets and scripts, and read back.
//
// TSV: a header row whose first cell names the table ("classes") above the record numbers,
// then "name", then the field names; one row per record. JSON: {"table": "classes",
// "records": [{"record": 0, "name": "…", "hit_points": 20, …}, …]}. List fields are written as
// the entry's text and read as text or number.
enum class Format { Tsv, Json };

// From the file name: ".json" is JSON, ".tsv" and ".txt" TSV; nothing for any other.
std::optional<Format> formatOfPath(std::string_view path);

// Every record of `table`. A JSON record leaves out the fields the record does not have.
std::string writeSheet(const Table& table, const TableData& data, Format format);

// One cell as read: its text, or a number where JSON gave one.
struct Cell {
    std::string field;
    std::string text;
    std::optional<std::int64_t> number;
};

struct SheetRow {
    int line = 0;        // where it stands in the file (TSV line or JSON record index + 1)
    std::string record;  // the record number as written
    std::vector<Cell> cells;
};

struct Sheet {
    std::string table;
    std::vector<std::string> fields;  // the columns, for checking their names
    std::vector<SheetRow> rows;
};

// Reads a sheet; on malformed input returns nothing and says why in `error`.
std::optional<Sheet> readSheet(std::string_view text, Format format, std::string& error);

}  // namespace orvane::core::tables
