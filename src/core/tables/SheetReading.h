#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables/Sheet.h"
#include "core/tables/Table.h"

// The parts of reading a sheet, as its formats share them: the bounds, what a file's first bytes
// say it is, and the reading of each format.
namespace orvane::core::tables {

// Bounds of a sheet, so that no file (however it was made) can take the machine's memory or
// time: rows and columns as many as the named table has (records plus a few, fields plus the key
// and the other columns a dump writes), or generous limits while the table is not yet known.
struct SheetLimits {
    std::size_t rows = 100'000;
    std::size_t columns = 2'000;
    void forTable(std::string_view name) {
        // A changeset has a row for each changed field: every field of every table is far
        // fewer than this.
        if (name == "changeset") {
            rows = 250'000;
            columns = 8;
        }
        if (const Table* t = findTable(name)) {
            // The enemies table learns its records from the image; its description says none.
            if (t->count > 0) rows = static_cast<std::size_t>(t->count) + 16;
            // The fields, the name, the label and the token.
            columns = t->fields.size() + 3;
        }
    }
};

// What the first bytes of a file say it is.
enum class Kind { Unknown, Empty, Utf16, Json, Delimited };
struct Opening {
    Kind kind = Kind::Unknown;
    std::size_t skip = 0;  // the byte-order mark's length
};

// From the first bytes of a file (all of it where `end` says so): nothing yet until they show a
// byte-order mark or its absence, the first thing that is not a space and, for TSV and CSV,
// the whole header line that the delimiter is read from.
Opening opening(std::string_view bytes, bool end);

// A file read whole: JSON (its text checked first) and UTF-16 (converted first); JSON, where
// `json` is given, kept there as read rather than handed on.
bool readWhole(std::string_view bytes, SheetReceiver& receiver, std::string& error,
               std::optional<Sheet>* json = nullptr);

// The tables of a JSON dump, or of a file of several, in UTF-8.
std::optional<std::vector<Sheet>> readJson(std::string_view text, std::string& error);

// UTF-8 TSV or CSV whose start `opening` has read, all of it in `text`; with `splitLines`
// false, libcsv reads every line.
bool readDelimited(std::string_view text, SheetReceiver& receiver, std::string& error,
                   bool splitLines = true);

}  // namespace orvane::core::tables
