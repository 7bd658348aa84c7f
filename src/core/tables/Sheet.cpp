/*
 * Writes a table's records as JSON or TSV text and reads such text back into a Sheet of rows and
 * cells. Writing decodes each record and puts list names in place of numbers where it can; reading
 * keeps the cells as text, with a number beside it for JSON integers, and does not check them
 * against the fields' ranges. JSON arrives as parser events in JsonSheetReader, TSV line by line
 * in readSheet, and both hold to SheetLimits, which tighten once the table's name is known. The
 * display name is written for people and skipped on reading.
 */
#include "tables/Sheet.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <cstdint>

namespace orvane::core::tables {

namespace {

bool endsWith(std::string_view s, std::string_view end) {
    // The sizes are compared first because the unsigned subtraction would wrap for a text shorter
    // than `end`.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Keeps empty parts, so "a\t\tb" gives three, and returns at least one part even for an empty
// line; readSheet relies on that for parts[0]. The parts are views into `line` and must not
// outlive its text.
std::vector<std::string_view> split(std::string_view line, char sep) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = line.find(sep, at);
        parts.push_back(
            line.substr(at, next == std::string_view::npos ? line.size() - at : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// Tabs and line ends cannot stand in a TSV cell; no name or entry holds one, but be safe.
std::string cellText(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Appends a JSON string: quotes, backslashes and control characters escaped; UTF-8 kept.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters without this cast.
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

// Goes by the end of the path alone and is case-sensitive: "a.JSON" has no format.
std::optional<Format> formatOfPath(std::string_view path) {
    if (endsWith(path, ".json")) return Format::Json;
    if (endsWith(path, ".tsv") || endsWith(path, ".txt")) return Format::Tsv;
    return std::nullopt;
}

std::string writeSheet(const Table& table, const TableData& data, Format format) {
    if (format == Format::Json) {
        // Written by hand: the same text a JSON library would give, many times faster for
        // objects of a hundred and more keys.
        std::string out = "{\n\t\"table\": " + jsonString(table.name) + ",\n\t\"records\": [";
        out.reserve(static_cast<std::size_t>(table.count) * (table.fields.size() * 32 + 96));
        for (int i = 0; i < table.count; ++i) {
            const Values values = table.decode(i, data.record(i));
            out += i ? ",\n\t\t{" : "\n\t\t{";
            // A table with a `key` gets its record key as a JSON string. Otherwise the text of
            // recordKey goes in without quotes, so it has to be a valid JSON number.
            out += "\n\t\t\t\"record\": " +
                   (table.key ? jsonString(table.recordKey(i)) : table.recordKey(i));
            out += ",\n\t\t\t\"name\": " + jsonString(table.displayName(i + table.firstNumber));
            for (std::size_t f = 0; f < table.fields.size(); ++f) {
                const Field& field = table.fields[f];
                // An absent value leaves its key out of the JSON object. In TSV the cell has to
                // stay, or the later ones would slip into the wrong columns.
                if (values[f] == kAbsent) continue;
                out += ",\n\t\t\t";
                appendJsonString(out, field.name);
                out += ": ";
                // A value outside its list is written as a plain number, so an unknown entry is
                // still shown and not lost.
                const bool text = field.list && values[f] >= 0 &&
                                  values[f] < static_cast<std::int64_t>(field.list->size());
                if (text)
                    appendJsonString(out, (*field.list)[static_cast<std::size_t>(values[f])]);
                else
                    out += std::to_string(values[f]);
            }
            out += "\n\t\t}";
        }
        out += "\n\t]\n}\n";
        return out;
    }
    // The first header cell is the table's name and at the same time heads the column of record
    // keys. readSheet takes the name from there.
    std::string out = table.name + "\tname";
    out.reserve(static_cast<std::size_t>(table.count) * (table.fields.size() * 4 + 64));
    for (const Field& field : table.fields) out += "\t" + field.name;
    out += "\n";
    for (int i = 0; i < table.count; ++i) {
        const Values values = table.decode(i, data.record(i));
        out += table.recordKey(i) + "\t" +
               cellText(table.displayName(i + table.firstNumber));
        for (std::size_t f = 0; f < table.fields.size(); ++f)
            out += "\t" + cellText(formatValue(table.fields[f], values[f]));
        out += "\n";
    }
    return out;
}

namespace {

// Bounds of a sheet, so that no file (however it was made) can take the machine's memory or
// time: rows and columns as many as the named table has (records plus a few, fields plus the key
// and name), or generous limits while the table is not yet known.
struct SheetLimits {
    std::size_t rows = 100'000;
    std::size_t columns = 2'000;
    // A table of 21 records and 2 fields allows 37 rows and 4 columns. A name that findTable does
    // not know leaves the limits as they were.
    void forTable(std::string_view name) {
        if (const Table* t = findTable(name)) {
            // The enemies table learns its records from the image; its description says none.
            if (t->count > 0) rows = static_cast<std::size_t>(t->count) + 16;
            columns = t->fields.size() + 2;
        }
    }
};

// A JSON dump read as a stream of events: no document is built, nesting deeper than a dump's is
// refused at once, a key given twice in a record is refused, and the bounds hold while reading.
class JsonSheetReader : public nlohmann::json_sax<nlohmann::json> {
public:
    Sheet sheet;
    std::string error;

    // Words and fractions reach value() as text without a number; only integers that fit 64 signed
    // bits carry both.
    bool null() override { return value("null", std::nullopt); }
    bool boolean(bool v) override { return value(v ? "true" : "false", std::nullopt); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v), v); }
    bool number_unsigned(number_unsigned_t v) override {
        // Beyond the signed range it stays text, refused later with the field's range.
        return value(std::to_string(v), v <= static_cast<number_unsigned_t>(INT64_MAX)
                                            ? std::optional<std::int64_t>(static_cast<std::int64_t>(v))
                                            : std::nullopt);
    }
    bool number_float(number_float_t, const string_t& text) override { return value(text, std::nullopt); }
    bool string(string_t& v) override { return value(v, std::nullopt); }
    bool binary(binary_t&) override { return fail("binary values are no part of a dump"); }

    // The innermost open container decides what an object is: the root, a new record, or something
    // for container() to judge. The row limit is tested before the row is stored. JSON rows have
    // no line number, so `line` holds the record's position, counted from 1.
    bool start_object(std::size_t) override {
        if (m_stack.empty()) return push(Level::Root);
        if (top() == Level::Records) {
            if (++m_records > m_limits.rows) return fail("more records than the table has");
            SheetRow row;
            row.line = static_cast<int>(m_records);
            sheet.rows.push_back(std::move(row));
            m_keys.clear();
            return push(Level::Record);
        }
        return container();
    }
    bool end_object() override { return pop(); }
    // Only an array under "records" directly in the root holds records; the same key deeper down
    // has no meaning.
    bool start_array(std::size_t) override {
        if (!m_stack.empty() && top() == Level::Root && m_key == "records") return push(Level::Records);
        if (!m_stack.empty() && top() == Level::Records)
            return fail("record " + std::to_string(m_records + 1) + " is not an object");
        return container();
    }
    bool end_array() override { return pop(); }
    // Keys occur only inside an object, so the stack is not empty here. "record" and "name" are
    // counted too, which is why the column limit is two above the number of fields.
    bool key(string_t& k) override {
        m_key = k;
        if (top() == Level::Record) {
            if (!m_keys.insert(k).second)
                return fail("record " + std::to_string(m_records) + ": \"" + k + "\" is given twice");
            if (m_keys.size() > m_limits.columns)
                return fail("record " + std::to_string(m_records) + " has more fields than the table");
        }
        return true;
    }
    // A reason already set by fail() is more exact than the parser's message and is kept.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        if (error.empty()) error = "not a JSON object: " + std::string(e.what()) + " (byte " + std::to_string(position) + ")";
        return false;
    }
    bool sawRecords() const { return m_sawRecords; }
    bool sawTable() const { return m_sawTable; }

private:
    // The kinds of open container. Other stands for one whose content is read past without being
    // stored.
    enum class Level { Root, Records, Record, Other };
    static constexpr std::size_t kDeepest = 6;  // a dump is three deep

    Level top() const { return m_stack.back(); }
    bool push(Level l) {
        if (m_stack.size() >= kDeepest) return fail("nested deeper than a dump is");
        // Set when the list opens, so a dump with no records still counts as having the list.
        if (l == Level::Records) m_sawRecords = true;
        m_stack.push_back(l);
        return true;
    }
    // Handles a container that has no part in a dump: refused at the top and as a field's value,
    // skipped elsewhere, so unknown members of the root do no harm.
    bool container() {
        if (m_stack.empty()) return fail("not a JSON object");
        if (top() == Level::Record) return fail("record " + std::to_string(m_records) + ": \"" + m_key + "\" is no value");
        return push(Level::Other);
    }
    bool pop() {
        if (!m_stack.empty()) m_stack.pop_back();
        return true;
    }
    // Receives all plain values and sorts them by the innermost container and the last key. A bare
    // value in the record list is an error, whereas values under other root keys or in skipped
    // containers are ignored.
    bool value(const std::string& text, std::optional<std::int64_t> number) {
        if (m_stack.empty()) return fail("not a JSON object");
        if (top() == Level::Root && m_key == "table") {
            if (!number && text != "null" && text != "true" && text != "false") {
                sheet.table = text;
                m_sawTable = true;
                // The tighter limits hold from here on. writeSheet puts "table" first; if it
                // follows the records, they are read under the general limits.
                m_limits.forTable(text);
            }
            return true;
        }
        if (top() == Level::Records) return fail("record " + std::to_string(m_records + 1) + " is not an object");
        if (top() != Level::Record) return true;
        SheetRow& row = sheet.rows.back();
        if (m_key == "name") return true;
        if (m_key == "record") {
            row.record = text;
            return true;
        }
        // Check boxes take true and false; numbers and lists never do (kept as words).
        row.cells.push_back({m_key, text, number});
        // Records can leave out different fields, so the sheet's list is the union of them, in the
        // order they first appear.
        if (std::find(sheet.fields.begin(), sheet.fields.end(), m_key) == sheet.fields.end())
            sheet.fields.push_back(m_key);
        return true;
    }
    // Returning false makes the parser stop. The first reason is the one reported.
    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    std::vector<Level> m_stack;
    std::string m_key;
    std::set<std::string> m_keys;
    // Records begun so far. Messages about an entry that is not an object add 1, since it was
    // never counted.
    std::size_t m_records = 0;
    SheetLimits m_limits;
    bool m_sawRecords = false;
    bool m_sawTable = false;
};

}  // namespace

std::optional<Sheet> readSheet(std::string_view text, Format format, std::string& error) {
    Sheet sheet;
    if (format == Format::Json) {
        JsonSheetReader reader;
        const bool parsed = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, false);
        if (!parsed) {
            error = reader.error.empty() ? "not a JSON object" : reader.error;
            return std::nullopt;
        }
        // Tested only after parsing, because the two members may come in either order.
        if (!reader.sawTable() || !reader.sawRecords()) {
            error = "a JSON dump needs \"table\" (a text) and \"records\" (a list)";
            return std::nullopt;
        }
        // A member is not moved from implicitly on return; without std::move all the rows would be
        // copied.
        return std::move(reader.sheet);
    }

    SheetLimits limits;
    // Line by line, nothing kept of empty lines, and the bounds checked as the lines come.
    std::size_t at = 0;
    int lineNumber = 0;
    // Accepts both LF and CRLF endings. Empty lines are counted too, so the numbers in messages
    // match those in an editor. A line end at the close of the text does not produce one more
    // line: after "a\nb\n" the position equals the size.
    auto nextLine = [&]() -> std::optional<std::string_view> {
        if (at >= text.size()) return std::nullopt;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        ++lineNumber;
        return line;
    };
    const auto first = nextLine();
    // A file made up of nothing but line ends counts as empty as well.
    if (!first || (first->empty() && text.find_first_not_of("\r\n") == std::string_view::npos)) {
        error = "the file is empty";
        return std::nullopt;
    }
    const std::string_view headerLine = *first;
    sheet.table = std::string(headerLine.substr(0, headerLine.find('\t')));
    limits.forTable(sheet.table);
    // Tabs are counted before the line is split, so an overlong header is refused without building
    // its parts.
    if (static_cast<std::size_t>(std::count(headerLine.begin(), headerLine.end(), '\t')) > limits.columns) {
        error = "the header has more columns than the table has fields";
        return std::nullopt;
    }
    const auto header = split(headerLine, '\t');
    // Column 1 may be the name, which is not read back.
    std::vector<std::string> columns;
    // The key column is left out, so columns[c - 1] belongs to parts[c] in the rows below.
    for (std::size_t c = 1; c < header.size(); ++c) columns.emplace_back(header[c]);
    for (const std::string& c : columns) {
        if (c == "name") continue;
        if (std::find(sheet.fields.begin(), sheet.fields.end(), c) != sheet.fields.end()) {
            error = "the column \"" + c + "\" is given twice";
            return std::nullopt;
        }
        sheet.fields.push_back(c);
    }
    while (const auto line = nextLine()) {
        if (line->empty()) continue;
        if (sheet.rows.size() >= limits.rows) {
            error = "line " + std::to_string(lineNumber) + ": more rows than the table has records";
            return std::nullopt;
        }
        // A row may have fewer cells than the header, and the missing ones count as not given.
        // With two columns after the key, a row with three tabs is refused.
        if (static_cast<std::size_t>(std::count(line->begin(), line->end(), '\t')) > columns.size()) {
            error = "line " + std::to_string(lineNumber) + " has more cells than the header";
            return std::nullopt;
        }
        const auto parts = split(*line, '\t');
        SheetRow row;
        row.line = lineNumber;
        row.record = std::string(parts[0]);
        for (std::size_t c = 1; c < parts.size() && c - 1 < columns.size(); ++c) {
            if (columns[c - 1] == "name" || parts[c].empty()) continue;  // empty: not given
            // TSV carries only text, so the cell's number stays unset even where the text is made
            // of digits.
            row.cells.push_back({columns[c - 1], std::string(parts[c]), {}});
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

}  // namespace orvane::core::tables
