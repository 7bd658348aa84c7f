#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/tables/FieldText.h"
#include "core/tables/Sheet.h"
#include "core/tables/TableOps.h"

namespace orvane::core::tables {

namespace {

// Folds ASCII capitals of `s` only, so `end` must be given in lower case: "DATA.CSV" matches
// ".csv", but nothing with a letter there would match ".CSV".
bool endsWithNoCase(std::string_view s, std::string_view end) {
    if (s.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = s[s.size() - end.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != end[i]) return false;
    }
    return true;
}

// Tabs and line ends cannot stand in a TSV cell; no name or entry holds one, but be safe.
void appendTsvCell(std::string& out, std::string_view text) {
    // One space for each character replaced, so a CR LF pair becomes two spaces.
    for (const char c : text) out += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
}

// Each field's entries as formatValue writes them (none for a field without a list), found
// once for a table rather than for every cell.
std::vector<const std::vector<std::string>*> entryTextsOf(const Table& table) {
    std::vector<const std::vector<std::string>*> out;
    for (const Field& field : table.fields)
        out.push_back(field.list ? &entryTexts(*field.list) : nullptr);
    return out;
}

// A field's value as formatValue writes it, appended without a string of its own.
template <class Append>
void appendValue(std::string& out, const std::vector<std::string>* texts, std::int64_t value,
                 Append&& append) {
    if (value == kAbsent) return;
    if (texts && value >= 0 && value < static_cast<std::int64_t>(texts->size())) {
        append(out, std::string_view((*texts)[static_cast<std::size_t>(value)]));
        return;
    }
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// A CSV cell: quoted, its quotes doubled, where it holds a comma, a quote, a line end or spaces
// at either end (which a spreadsheet would otherwise trim away).
void appendCsvCell(std::string& out, std::string_view text) {
    // The semicolon counts too, since spreadsheets in some locales take it as the separator. An
    // empty text stays unquoted, and must be ruled out before front and back are called.
    const bool quote = text.find_first_of(",\"\r\n;") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Appends a JSON string: quotes, backslashes and control characters escaped; UTF-8 kept.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 sequence are negative and would pass for
        // control characters in the test below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

}  // namespace

std::optional<Format> formatOfPath(std::string_view path) {
    if (endsWithNoCase(path, ".json")) return Format::Json;
    if (endsWithNoCase(path, ".csv")) return Format::Csv;
    if (endsWithNoCase(path, ".tsv") || endsWithNoCase(path, ".txt")) return Format::Tsv;
    return std::nullopt;
}

// Unlike the ending of a path, a name must match exactly, in lower case.
std::optional<Format> formatNamed(std::string_view name) {
    if (name == "json") return Format::Json;
    if (name == "csv") return Format::Csv;
    if (name == "tsv") return Format::Tsv;
    return std::nullopt;
}

std::string writeSheet(const Table& table, const TableData& data, Format format) {
    if (format == Format::Json) {
        // Written by hand: the same text a JSON library would give, many times faster for
        // objects of a hundred and more keys.
        const auto texts = entryTextsOf(table);
        std::string out = "{\n\t\"table\": " + jsonString(table.name) + ",\n\t\"records\": [";
        out.reserve(static_cast<std::size_t>(table.count) * (table.fields.size() * 32 + 96));
        for (int i = 0; i < table.count; ++i) {
            const Values values = table.decode(i, data.record(i));
            out += i ? ",\n\t\t{" : "\n\t\t{";
            out += "\n\t\t\t\"record\": " +
                   (table.keyed() ? jsonString(table.recordKey(i)) : table.recordKey(i));
            out += ",\n\t\t\t\"name\": " + jsonString(table.displayName(i + table.firstNumber));
            if (table.labelled())
                out +=
                    ",\n\t\t\t" + jsonString(table.labelColumn) + ": " + jsonString(table.label(i));
            for (std::size_t f = 0; f < table.fields.size(); ++f) {
                const Field& field = table.fields[f];
                if (values[f] == kAbsent) continue;
                out += ",\n\t\t\t";
                appendJsonString(out, field.name);
                out += ": ";
                const bool text = texts[f] && values[f] >= 0 &&
                                  values[f] < static_cast<std::int64_t>(texts[f]->size());
                if (text)
                    appendJsonString(out, (*texts[f])[static_cast<std::size_t>(values[f])]);
                else
                    out += std::to_string(values[f]);
            }
            out += ",\n\t\t\t\"token\": " + jsonString(recordToken(data.record(i)));
            out += "\n\t\t}";
        }
        out += "\n\t]\n}\n";
        return out;
    }
    // TSV and CSV differ only in the separator, the line end, a CSV's byte-order mark and how
    // a cell is written.
    const bool csv = format == Format::Csv;
    const char separator = csv ? ',' : '\t';
    const char* const lineEnd = csv ? "\r\n" : "\n";
    auto cell = [csv](std::string& out, std::string_view text) {
        if (csv)
            appendCsvCell(out, text);
        else
            appendTsvCell(out, text);
    };
    const auto texts = entryTextsOf(table);
    std::string out = csv ? "\xEF\xBB\xBF" : "";
    out.reserve(static_cast<std::size_t>(table.count) * (table.fields.size() * 4 + 64));
    out += table.name + separator + "name";
    if (table.labelled()) out += separator + table.labelColumn;
    for (const Field& field : table.fields) out += separator + field.name;
    // Last, where it is out of the way of the columns people edit.
    out += separator + std::string(kTokenColumn) + lineEnd;
    for (int i = 0; i < table.count; ++i) {
        const Values values = table.decode(i, data.record(i));
        cell(out, table.recordKey(i));
        out += separator;
        cell(out, table.displayName(i + table.firstNumber));
        if (table.labelled()) {
            out += separator;
            cell(out, table.label(i));
        }
        for (std::size_t f = 0; f < table.fields.size(); ++f) {
            out += separator;
            appendValue(out, texts[f], values[f], cell);
        }
        out += separator + recordToken(data.record(i)) + lineEnd;
    }
    return out;
}

std::string writeSheets(std::span<const std::pair<const Table*, const TableData*>> tables) {
    std::string out = "{\n\t\"tables\": [";
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::string one = writeSheet(*tables[t].first, *tables[t].second, Format::Json);
        // Each table's object two levels in: every line after its first indented by two tabs.
        out += t ? ",\n\t\t" : "\n\t\t";
        for (std::size_t at = 0; at + 1 < one.size(); ++at) {
            out += one[at];
            if (one[at] == '\n') out += "\t\t";
        }
    }
    return out + "\n\t]\n}\n";
}

std::string writeRows(const std::vector<std::string>& columns,
                      const std::vector<std::vector<RowCell>>& rows, Format format,
                      const std::vector<std::pair<std::string, std::string>>& head) {
    if (format == Format::Json) {
        std::string out = "{\n\t\"table\": " + jsonString(columns.at(0));
        for (const auto& [key, value] : head)
            out += ",\n\t" + jsonString(key) + ": " + jsonString(value);
        out += ",\n\t\"records\": [";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            out += r ? ",\n\t\t{" : "\n\t\t{";
            const char* sep = "";
            for (std::size_t c = 0; c < rows[r].size() && c < columns.size(); ++c) {
                const RowCell& cell = rows[r][c];
                if (cell.text.empty() && !cell.kept) continue;
                out += sep;
                out += "\n\t\t\t";
                appendJsonString(out, c == 0 ? std::string("record") : columns[c]);
                out += ": ";
                if (cell.number)
                    out += cell.text;
                else
                    appendJsonString(out, cell.text);
                sep = ",";
            }
            out += "\n\t\t}";
        }
        return out + "\n\t]\n}\n";
    }
    const bool csv = format == Format::Csv;
    const char separator = csv ? ',' : '\t';
    const char* const lineEnd = csv ? "\r\n" : "\n";
    std::string out = csv ? "\xEF\xBB\xBF" : "";
    auto line = [&](auto&& textOf, std::size_t n) {
        for (std::size_t c = 0; c < n; ++c) {
            if (c) out += separator;
            if (csv)
                appendCsvCell(out, textOf(c));
            else
                appendTsvCell(out, textOf(c));
        }
        out += lineEnd;
    };
    line([&](std::size_t c) { return columns[c]; }, columns.size());
    for (const auto& row : rows)
        line([&](std::size_t c) { return row[c].text; }, std::min(row.size(), columns.size()));
    return out;
}

}  // namespace orvane::core::tables
