/*
 * Decides from a file's first bytes how to read it, then hands its table to a SheetReceiver or
 * keeps it as a Sheet. Delimited text goes from readText straight to readDelimited; UTF-16 and
 * JSON go through readWhole, which decodes first and then looks at the start again, since UTF-16
 * text may hold either form. JSON is parsed into sheets before the first is replayed, so a
 * malformed dump reaches no receiver. SheetBuilder is the receiver that gathers such calls back
 * into a Sheet.
 */
#include <optional>
#include <utility>

#include "core/tables/Sheet.h"
#include "core/tables/SheetReading.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

bool SheetBuilder::header(std::string_view table, std::span<const std::string_view> fields) {
    if (!sheet.table.empty()) return false;  // one table, not several
    sheet.table = table;
    sheet.fields.assign(fields.begin(), fields.end());
    return true;
}

void SheetBuilder::headValue(std::string_view key, std::string_view value) {
    sheet.head.emplace_back(key, value);
}

// The first pair with the key wins, as the builder appends without looking for duplicates. An
// absent key and an empty value give the same empty text.
std::string headValue(const Sheet& sheet, std::string_view key) {
    for (const auto& [k, v] : sheet.head) {
        if (k == key) return v;
    }
    return {};
}

// Name and cell texts are copied into strings of the sheet's own, so it can outlive the text they
// were read from. A row without a name keeps it unset, which is not the same as an empty one.
void SheetBuilder::row(const RowView& row) {
    SheetRow& kept = sheet.rows.emplace_back();
    kept.line = row.line;
    kept.record = row.record;
    kept.key = row.key;
    if (row.name) kept.name = std::string(*row.name);
    kept.cells.reserve(row.cells.size());
    for (const CellView& c : row.cells)
        kept.cells.push_back({c.column, std::string(c.text), c.number});
}

// Head values go before the header, and a receiver that refuses the header gets no rows.
bool replaySheet(const Sheet& sheet, SheetReceiver& receiver) {
    const std::vector<std::string_view> fields(sheet.fields.begin(), sheet.fields.end());
    for (const auto& [key, value] : sheet.head) receiver.headValue(key, value);
    if (!receiver.header(sheet.table, fields)) return false;
    std::vector<CellView> cells;
    for (const SheetRow& r : sheet.rows) {
        cells.clear();
        for (const Cell& c : r.cells) cells.push_back({c.column, c.text, c.number});
        RowView row{r.line, r.record, r.key, std::nullopt, cells};
        if (r.name) row.name = *r.name;
        receiver.row(row);
    }
    return true;
}

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

Opening opening(std::string_view bytes, bool end) {
    // One or two bytes may be the start of the three-byte mark, so the answer waits unless the
    // file ends there.
    if (bytes.size() < kUtf8Mark.size() && !end) return {};
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return {Kind::Utf16, 0};
    const std::size_t skip = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
    const std::string_view text = bytes.substr(skip);
    const std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) return {end ? Kind::Empty : Kind::Unknown, skip};
    // Tested before the wait for a line end, because a dump may be written on one line.
    if (text[at] == '{') return {Kind::Json, skip};
    if (!end && text.find('\n') == std::string_view::npos) return {Kind::Unknown, skip};
    return {Kind::Delimited, skip};
}

bool readWhole(std::string_view bytes, SheetReceiver& receiver, std::string& error,
               std::optional<Sheet>* json) {
    const auto decoded = sheetText(bytes, error);
    if (!decoded) return false;
    const std::string_view text = decoded->text();
    const Opening start = opening(text, true);
    if (start.kind == Kind::Empty) {
        error = "the file is empty";
        return false;
    }
    if (start.kind != Kind::Json) return readDelimited(text, receiver, error);
    auto sheets = readJson(text, error);
    if (!sheets) return false;
    // A caller that wants one Sheet is refused a file of several; on this path the receiver is not
    // called.
    if (json) {
        if (sheets->size() > 1) {
            error = "the file holds several tables";
            return false;
        }
        *json = std::move(sheets->front());
        return true;
    }
    // A refusal stops the replay with the rows of earlier tables already handed over.
    for (const Sheet& sheet : *sheets) {
        if (!replaySheet(sheet, receiver)) return false;
    }
    return true;
}

namespace {

// A file in memory; JSON, where `json` is given, kept there as read rather than handed on.
bool readText(std::string_view bytes, SheetReceiver& receiver, std::string& error,
              std::optional<Sheet>* json) {
    error.clear();
    const Opening start = opening(bytes, true);
    switch (start.kind) {
        case Kind::Empty:
            error = "the file is empty";
            return false;
        case Kind::Utf16:
        case Kind::Json:
            return readWhole(bytes, receiver, error, json);
        // With `end` true, opening does not answer Unknown, so what is left is delimited text.
        default:
            return readDelimited(bytes.substr(start.skip), receiver, error);
    }
}

}  // namespace

std::optional<Sheet> readSheet(std::string_view bytes, std::string& error) {
    SheetBuilder builder;
    std::optional<Sheet> json;
    if (!readText(bytes, builder, error, &json)) return std::nullopt;
    if (json) return json;
    return std::move(builder.sheet);
}

bool readSheet(std::string_view bytes, SheetReceiver& receiver, std::string& error) {
    return readText(bytes, receiver, error, nullptr);
}

}  // namespace orvane::core::tables
