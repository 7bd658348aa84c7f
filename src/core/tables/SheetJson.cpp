#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/tables/Sheet.h"
#include "core/tables/SheetReading.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

namespace {

// A JSON dump read as a stream of events: no document is built, nesting deeper than a dump's is
// refused at once, a key given twice in a record or in the dump itself is refused, and the bounds
// hold while reading. A file of several tables holds, under "tables", one such dump for each.
class JsonSheetReader : public nlohmann::json_sax<nlohmann::json> {
public:
    Sheet sheet;              // the table being read
    std::vector<Sheet> done;  // the tables before it, of a file of several
    std::string error;

    // In a record, null is a value left as it is, as an empty cell is (jq writes null for a
    // value it has none for); the record's key must be given.
    bool null() override {
        if (!m_stack.empty() && top() == Level::Record && m_key != "record") return true;
        return value("null", std::nullopt);
    }
    bool boolean(bool v) override { return value(v ? "true" : "false", std::nullopt); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v), v); }
    bool number_unsigned(number_unsigned_t v) override {
        // Beyond the signed range it stays text, refused later with the field's range.
        return value(std::to_string(v),
                     v <= static_cast<number_unsigned_t>(INT64_MAX)
                         ? std::optional<std::int64_t>(static_cast<std::int64_t>(v))
                         : std::nullopt);
    }
    bool number_float(number_float_t, const string_t& text) override {
        return value(text, std::nullopt);
    }
    bool string(string_t& v) override { return value(v, std::nullopt); }
    bool binary(binary_t&) override { return fail("binary values are no part of a dump"); }

    bool start_object(std::size_t) override {
        if (m_stack.empty()) return push(Level::Root);
        if (top() == Level::Tables) {
            if (m_tables++ > 0 && !nextTable()) return false;
            if (m_tables > allTables().size()) return fail("more tables than an image has");
            m_rootKeys.clear();
            return push(Level::TableRoot);
        }
        if (top() == Level::Records) {
            if (++m_records > m_limits.rows) return fail("more records than the table has");
            SheetRow row;
            row.record = static_cast<int>(m_records);
            sheet.rows.push_back(std::move(row));
            m_keys.clear();
            return push(Level::Record);
        }
        return container();
    }
    bool end_object() override { return pop(); }
    bool start_array(std::size_t) override {
        if (!m_stack.empty() && top() == Level::Root && m_key == "tables") {
            if (m_sawTable || m_sawRecords)
                return fail(
                    "\"tables\" holds the tables of a file of several; this one has "
                    "\"table\" or \"records\" of its own");
            m_several = true;
            return push(Level::Tables);
        }
        if (!m_stack.empty() && m_key == "records" &&
            ((top() == Level::Root && !m_several) || top() == Level::TableRoot))
            return push(Level::Records);
        if (!m_stack.empty() && top() == Level::Records)
            return fail("record " + std::to_string(m_records + 1) + " is not an object");
        return container();
    }
    bool end_array() override { return pop(); }
    bool key(string_t& k) override {
        m_key = k;
        // Given twice, "table" would name one table and "records" add a second list to the
        // first: neither is guessed at, in the file or in one of its tables.
        if ((top() == Level::Root || top() == Level::TableRoot) && !m_rootKeys.insert(k).second)
            return fail((top() == Level::TableRoot ? "table " + std::to_string(m_tables) + ": "
                                                   : std::string()) +
                        "\"" + echoed(k) + "\" is given twice");
        if (top() == Level::Record) {
            if (!m_keys.insert(k).second)
                return fail("record " + std::to_string(m_records) + ": \"" + echoed(k) +
                            "\" is given twice");
            // The record's key aside, as a TSV row's first cell.
            if (m_keys.size() > m_limits.columns + 1)
                return fail("record " + std::to_string(m_records) +
                            " has more fields than the table");
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string& last,
                     const nlohmann::detail::exception&) override {
        if (error.empty()) {
            errorAt = position > 0 ? position - 1 : 0;
            error = "not JSON: unexpected \"" + echoed(last) + "\"" +
                    (m_records ? " in record " + std::to_string(m_records) : "");
        }
        return false;
    }
    std::size_t errorAt = std::string::npos;  // where a syntax error is, as a byte of the text
    bool sawRecords() const { return m_sawRecords; }
    bool sawTable() const { return m_sawTable; }
    bool several() const { return m_several; }
    // Where the reading of a table of several ends: it is kept, and the next one begins.
    bool nextTable() {
        if (!m_sawTable || !m_sawRecords) return fail(kNeeds);
        done.push_back(std::move(sheet));
        sheet = Sheet{};
        m_columns.clear();
        m_records = 0;
        m_limits = SheetLimits{};
        m_sawTable = m_sawRecords = false;
        return true;
    }
    static constexpr const char* kNeeds =
        "a JSON dump needs \"table\" (a text) and \"records\" (a list)";

private:
    // A dump is three deep, a file of several tables five.
    enum class Level { Root, Tables, TableRoot, Records, Record, Other };
    static constexpr std::size_t kDeepest = 7;
    // A changeset's provenance is a few short texts; more than that is not kept.
    static constexpr std::size_t kHeadValues = 16;
    static constexpr std::size_t kLongestHeadValue = 4096;

    Level top() const { return m_stack.back(); }
    bool push(Level l) {
        if (m_stack.size() >= kDeepest) return fail("nested deeper than a dump is");
        if (l == Level::Records) m_sawRecords = true;
        m_stack.push_back(l);
        return true;
    }
    bool container() {
        if (m_stack.empty()) return fail("not a JSON object");
        if (top() == Level::Record)
            return fail("record " + std::to_string(m_records) + ": \"" + echoed(m_key) +
                        "\" is no value");
        return push(Level::Other);
    }
    bool pop() {
        if (!m_stack.empty()) m_stack.pop_back();
        return true;
    }
    bool value(const std::string& text, std::optional<std::int64_t> number) {
        if (m_stack.empty()) return fail("not a JSON object");
        if (((top() == Level::Root && !m_several) || top() == Level::TableRoot) &&
            m_key == "table") {
            if (!number && text != "null" && text != "true" && text != "false") {
                sheet.table = text;
                m_sawTable = true;
                m_limits.forTable(text);
            }
            return true;
        }
        if (top() == Level::Records)
            return fail("record " + std::to_string(m_records + 1) + " is not an object");
        if (top() == Level::Root && m_stack.size() == 1 && !number && m_key != "records" &&
            sheet.head.size() < kHeadValues && text.size() <= kLongestHeadValue) {
            sheet.head.emplace_back(m_key, text);
            return true;
        }
        if (top() != Level::Record) return true;
        SheetRow& row = sheet.rows.back();
        if (m_key == "name") {
            row.name = text;
            return true;
        }
        if (m_key == "record") {
            row.key = text;
            return true;
        }
        // Check boxes take true and false; numbers and lists never do (kept as words).
        auto [it, added] = m_columns.try_emplace(m_key, static_cast<int>(sheet.fields.size()));
        if (added) sheet.fields.push_back(m_key);
        row.cells.push_back({it->second, text, number});
        return true;
    }
    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    std::vector<Level> m_stack;
    std::string m_key;
    std::set<std::string> m_keys;
    std::set<std::string> m_rootKeys;  // of the file, then of the table of several being read
    std::map<std::string, int, std::less<>> m_columns;
    std::size_t m_records = 0;
    std::size_t m_tables = 0;
    SheetLimits m_limits;
    bool m_sawRecords = false;
    bool m_sawTable = false;
    bool m_several = false;
};

// The line each JSON record starts on, in the order of "records": objects opened directly
// inside an array inside the root object, or inside one of its tables (strings and their
// escapes skipped).
std::vector<int> recordLines(std::string_view text) {
    std::vector<int> lines;
    std::vector<char> open;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '\n')
                    ++line;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            // A record: an object in "records" of the root object, or of a table in its
            // "tables".
            const auto records = [&](std::size_t depth) {
                if (open.size() != depth) return false;
                for (std::size_t k = 0; k < depth; ++k) {
                    if (open[k] != (k % 2 == 0 ? '{' : '[')) return false;
                }
                return true;
            };
            if (c == '{' && (records(2) || records(4))) lines.push_back(line);
            open.push_back(c);
        } else if ((c == '}' || c == ']') && !open.empty()) {
            open.pop_back();
        }
    }
    return lines;
}

}  // namespace

std::optional<std::vector<Sheet>> readJson(std::string_view text, std::string& error) {
    JsonSheetReader reader;
    const bool parsed =
        nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, false);
    if (!parsed) {
        error = reader.error.empty() ? "not a JSON object" : reader.error;
        if (reader.errorAt != std::string::npos) {
            // Line and column of the byte, the column counted in characters.
            const std::size_t at = std::min(reader.errorAt, text.size());
            const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
            const std::size_t from = start == std::string_view::npos || at == 0 ? 0 : start + 1;
            int column = 1;
            for (std::size_t i = from; i < at; ++i)
                column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
            error = "line " + std::to_string(lineOf(text, at)) + ", column " +
                    std::to_string(column) + ": " + error;
        }
        return std::nullopt;
    }
    if (!reader.sawTable() || !reader.sawRecords()) {
        error = JsonSheetReader::kNeeds;
        return std::nullopt;
    }
    std::vector<Sheet> sheets = std::move(reader.done);
    sheets.push_back(std::move(reader.sheet));
    // The records in the order of the file, table after table.
    const std::vector<int> lines = recordLines(text);
    std::size_t i = 0;
    for (Sheet& sheet : sheets) {
        for (SheetRow& row : sheet.rows) {
            row.line = i < lines.size() ? lines[i] : 0;
            ++i;
        }
    }
    return sheets;
}

}  // namespace orvane::core::tables
