#include <csv.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "core/tables/Sheet.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

namespace {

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

// The high bit of each byte of `word` that is 0, and no other bit.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kQuotes = kEveryByte * '"';
constexpr std::uint64_t kReturns = kEveryByte * '\r';
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

// The first of `names` that is one before it again, where any is.
std::optional<std::string_view> repeated(const std::vector<std::string_view>& names) {
    // Sorted, a name given twice stands next to itself; only then is the first looked for.
    std::vector<std::string_view> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return std::nullopt;
    for (auto at = names.begin(); at != names.end(); ++at) {
        if (std::find(names.begin(), at, *at) != at) return *at;
    }
    return std::nullopt;
}

// Whether `line` holds a carriage return before its end (its line end aside).
bool returnBeforeItsEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.find('\r') != std::string_view::npos;
}

// TSV and CSV, a row at a time. Lines are read by libcsv, fed one at a time so that each row
// knows its line; but lines that hold no quote (nor a carriage return before their end), as
// most of a dump's do, are split at the delimiter here, which is all libcsv would do with them.
// A line is split here only where libcsv stands at the start of a row: never one that begins
// inside a quoted cell. Each row's cells are handed on as the row ends.
class DelimitedReader {
public:
    DelimitedReader(SheetReceiver& receiver, char delimiter, bool splitLines = true)
        : m_receiver(receiver), m_delimiter(delimiter), m_splitLines(splitLines) {
        m_ready = csv_init(&m_parser, 0) == 0;
        if (!m_ready) {
            m_error = "out of memory";
            return;
        }
        csv_set_delim(&m_parser, static_cast<unsigned char>(delimiter));
        // Spaces belong to the cell; values are trimmed where they are compared.
        csv_set_space_func(&m_parser, [](unsigned char) { return 0; });
    }
    ~DelimitedReader() {
        if (m_ready) csv_free(&m_parser);
    }
    DelimitedReader(const DelimitedReader&) = delete;
    DelimitedReader& operator=(const DelimitedReader&) = delete;

    // Reads the whole lines at the start of `text` (all of it where `end` says the file ends
    // there) and returns how many bytes they took; the rest is given again with what follows.
    // Each line is checked to be UTF-8 before its cells are handed on (a sequence never holds a
    // line end, so line by line is the same as the whole file).
    std::size_t take(std::string_view text, bool end) {
        std::size_t at = 0;
        while (at < text.size() && (!stopped() || counting())) {
            std::size_t stop = text.find('\n', at);
            if (stop == std::string_view::npos) {
                if (!end) break;
                stop = text.size();
            } else {
                ++stop;
            }
            ++m_line;
            const std::string_view line = text.substr(at, stop - at);
            at = stop;
            if (counting()) {
                if (firstNonUtf8(line) != line.size()) ++m_badLines;
                continue;
            }
            m_quotedAt = 0;
            if (m_splitLines && !m_inRow && split(line, m_delimiter)) continue;
            if (firstNonUtf8(line) != line.size()) {
                notUtf8();
                continue;
            }
            m_rowEnded = false;
            readQuoted(line);
            // A row ends at a line end outside quotes, or at a carriage return; with none but
            // the line's last, a row that ended in this line ended at its end.
            m_inRow = !m_rowEnded || returnBeforeItsEnd(line);
        }
        return at;
    }

    // After the last line: false, with `error` saying why (empty where the receiver stopped the
    // reading), when the file was no sheet.
    bool finish(std::string& error) {
        if (counting()) m_error = notUtf8Text(m_firstBad, m_badLines - 1);
        if (!stopped()) csv_fini(&m_parser, onCell, onRow, this);
        if (!stopped() && !m_sawHeader) m_error = "the file is empty";
        error = m_error;
        return !stopped();
    }

    bool stopped() const { return m_refused || !m_error.empty(); }
    // Whether the reading stopped at a line that is not UTF-8, and the rest of the lines are
    // only looked at for the count of such lines.
    bool counting() const { return m_badLines > 0 && !m_refused; }
    int line() const { return m_line; }  // the lines read so far

private:
    // The line being read is not UTF-8: the reading stops, and the lines after it are counted.
    void notUtf8() {
        m_error = notUtf8Text(m_line);
        m_firstBad = m_line;
        m_badLines = 1;
    }

    // Whether a row may have `count` cells: no more than the table has columns, so that no line
    // can take more room than a row of the table.
    bool roomFor(std::size_t count) {
        if (count <= m_limits.columns + 1) return true;
        m_error = "line " + std::to_string(m_rowLine) +
                  (m_sawHeader ? " has more cells than the header"
                               : ": the header has more columns than the table has fields");
        return false;
    }

    // A line without quotes: its cells are the text between the delimiters, handed on as a row
    // (an empty line is none, as libcsv has it) once its text is known to be UTF-8. False, with
    // nothing handed on, for a line that holds a quote or a carriage return before its end:
    // libcsv reads it, from m_quotedAt on.
    bool split(std::string_view line, char delimiter) {
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return true;
        m_rowLine = m_line;
        if (!m_sawHeader) {
            // The header's cells are kept as libcsv's are.
            const Scan scanned =
                scan(line, delimiter, [this](std::string_view cell) { return keep(cell); });
            if (scanned == Scan::Done) row();
            m_spans.clear();
            m_text.clear();
            return scanned != Scan::Quoted;
        }
        // A row's cells go straight into the room handed on.
        RowView row;
        std::size_t cells = 0, given = 0;
        const Scan scanned = scan(line, delimiter, [&](std::string_view text) {
            if (cells == 0) {
                row.key = text;
            } else if (cells > m_columns.size()) {
                m_error = moreCellsThanTheHeader();
                return false;
            } else if (const int column = m_columns[cells - 1]; column == kNameColumn) {
                row.name = text;
            } else if (!text.empty()) {  // empty: not given
                CellView& into = m_cells[given++];
                into.column = column;
                into.text = text;
            }
            ++cells;
            return true;
        });
        if (scanned == Scan::Quoted) return false;
        if (scanned == Scan::Done && !(cells == 1 && row.key.empty())) handOn(row, given);
        return true;
    }

    enum class Scan { Done, Stopped, Quoted };
    // Hands each cell of `line` to `cell` (which returns false to stop), then checks the line
    // is UTF-8: Stopped where either said no (m_error says why), Quoted where a quote or a
    // carriage return was met before its end.
    template <class Cell>
    Scan scan(std::string_view line, char delimiter, Cell&& cell) {
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        const char* from = begin;
        const auto cellEndsAt = [&](const char* p) {
            if (!cell(std::string_view(from, static_cast<std::size_t>(p - from)))) return false;
            from = p + 1;
            return true;
        };
        // Eight bytes at a time: where the delimiters are, whether a quote or a carriage return
        // is among them, and where the bytes that are not ASCII begin and end: only those
        // (a dump's names) need to be checked as UTF-8.
        const std::uint64_t delimiters = kEveryByte * static_cast<unsigned char>(delimiter);
        const char* firstHigh = end;
        const char* afterHigh = begin;
        const char* p = begin;
        for (; end - p >= 8; p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t special =
                    zeroBytes(word ^ kQuotes) | zeroBytes(word ^ kReturns);
                special != 0) {
                // The cells that end before it.
                const int first = std::countr_zero(special) / 8;
                const std::uint64_t before = (std::uint64_t{1} << (first * 8)) - 1;
                for (std::uint64_t at = zeroBytes(word ^ delimiters) & before; at != 0;
                     at &= at - 1) {
                    if (!cellEndsAt(p + std::countr_zero(at) / 8)) return Scan::Stopped;
                }
                return quotedAt(p + first, from - begin);
            }
            if ((word & kHighBits) != 0) {
                firstHigh = std::min(firstHigh, p);
                afterHigh = p + 8;
            }
            for (std::uint64_t at = zeroBytes(word ^ delimiters); at != 0; at &= at - 1) {
                if (!cellEndsAt(p + std::countr_zero(at) / 8)) return Scan::Stopped;
            }
        }
        for (; p != end; ++p) {
            if (*p == delimiter) {
                if (!cellEndsAt(p)) return Scan::Stopped;
            } else if (*p == '"' || *p == '\r') {
                return quotedAt(p, from - begin);
            } else if ((static_cast<unsigned char>(*p) & 0x80) != 0) {
                firstHigh = std::min(firstHigh, p);
                afterHigh = end;
            }
        }
        if (!cellEndsAt(end)) return Scan::Stopped;
        // A sequence cut short by the end of that stretch is cut short in the line too: what
        // follows it there is ASCII.
        if (firstHigh < afterHigh) {
            const std::string_view high(firstHigh, static_cast<std::size_t>(afterHigh - firstHigh));
            if (firstNonUtf8(high) != high.size()) {
                notUtf8();
                return Scan::Stopped;
            }
        }
        return Scan::Done;
    }

    // A line that libcsv reads, as little of it as it must. Where the line is no row's start (a
    // quoted cell goes on in it) or holds a carriage return before its end, libcsv reads all of
    // it. Else the cells before the one that holds its first quote are split here, as cells
    // libcsv gave, and libcsv reads on from that cell, as from a row's start, one delimiter at a
    // time: where it gave a cell at a delimiter, it stood outside quotes there, and the line is
    // split on from there to its next quote. Quotes are only ever read by libcsv.
    void readQuoted(std::string_view line) {
        const bool whole = m_quotedAt == 0 || returnBeforeItsEnd(line);
        std::size_t at = whole ? 0 : m_quotedAt;
        const std::string_view cells = lineCells(line);
        if (at > 0) {
            m_rowLine = m_line;
            scan(cells.substr(0, at - 1), m_delimiter,
                 [this](std::string_view cell) { return keep(cell); });
            if (stopped()) return;
        }
        while (!whole && !stopped()) {
            const std::size_t delimiter = cells.find(m_delimiter, at);
            if (delimiter == std::string_view::npos) break;
            const std::size_t given = m_spans.size();
            if (!parse(cells.substr(at, delimiter + 1 - at))) return;
            at = delimiter + 1;
            if (m_spans.size() == given) continue;  // the delimiter was inside quotes
            // Outside quotes: the rest is split here, up to the cell that holds a quote, which
            // libcsv reads from as from the start of a cell.
            const Scan scanned = scan(cells.substr(at), m_delimiter,
                                      [this](std::string_view cell) { return keep(cell); });
            if (scanned == Scan::Stopped) return;
            if (scanned == Scan::Quoted) {
                at += m_quotedAt;
                continue;
            }
            // The line ends outside quotes: its row ends here; libcsv is set at a row's start
            // again by a line end of its own, whose empty cell and row are not taken.
            m_ignoring = true;
            parse("\n");
            m_ignoring = false;
            m_rowEnded = true;
            if (!stopped()) row();
            m_spans.clear();
            m_text.clear();
            return;
        }
        if (!stopped()) parse(line.substr(at));
    }

    // libcsv reads `text`: false where it stopped.
    bool parse(std::string_view text) {
        if (csv_parse(&m_parser, text.data(), text.size(), onCell, onRow, this) != text.size() &&
            !stopped())
            m_error = csv_strerror(csv_error(&m_parser));
        return !stopped();
    }

    // A line without its line end.
    static std::string_view lineCells(std::string_view line) {
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // A quote or a carriage return at `p`, in the cell that begins `cell` bytes into the line:
    // libcsv is to read the line from that cell where it is a quote, else all of it (a carriage
    // return ends a row for libcsv).
    Scan quotedAt(const char* p, std::ptrdiff_t cell) {
        m_quotedAt = *p == '"' ? static_cast<std::size_t>(cell) : 0;
        return Scan::Quoted;
    }

    std::string moreCellsThanTheHeader() const {
        return "line " + std::to_string(m_rowLine) + " has more cells than the header";
    }

    // Keeps `cell` as a cell of the row being read: false where that stops the reading.
    bool keep(std::string_view cell) {
        addCell(cell);
        return !stopped();
    }
    // A cell of the row being read, kept until the row ends.
    void addCell(std::string_view text) {
        if (stopped()) return;
        if (m_spans.empty()) m_rowLine = m_line;
        if (!roomFor(m_spans.size() + 1)) return;
        m_spans.push_back(
            {static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(text.size())});
        m_text.append(text);
    }
    static void onCell(void* data, std::size_t size, void* self) {
        auto& r = *static_cast<DelimitedReader*>(self);
        if (r.m_ignoring) return;
        r.addCell(std::string_view(static_cast<const char*>(data), size));
    }
    static void onRow(int, void* self) {
        auto& r = *static_cast<DelimitedReader*>(self);
        if (r.m_ignoring) return;
        r.m_rowEnded = true;
        if (!r.stopped()) r.row();
        r.m_spans.clear();
        r.m_text.clear();
    }

    std::string_view cell(std::size_t c) const {
        return std::string_view(m_text).substr(m_spans[c].first, m_spans[c].second);
    }

    // The cells kept: the header, or a row.
    void row() {
        if (!m_sawHeader) {
            m_sawHeader = true;
            header();
            return;
        }
        const std::size_t used = m_spans.size();
        if (used == 1 && cell(0).empty()) return;  // a blank line
        if (used > m_columns.size() + 1) {
            m_error = moreCellsThanTheHeader();
            return;
        }
        RowView row;
        row.key = cell(0);
        // The room for a row's cells is made once, at the header, and filled in place: a cell
        // copied in from a temporary costs more than all the rest.
        std::size_t given = 0;
        for (std::size_t c = 1; c < used; ++c) {
            const int column = m_columns[c - 1];
            if (column == kNameColumn) {
                row.name = cell(c);
                continue;
            }
            if (cell(c).empty()) continue;  // empty: not given
            CellView& into = m_cells[given++];
            into.column = column;
            into.text = cell(c);
        }
        handOn(row, given);
    }

    // A row whose first `given` cells are in m_cells.
    void handOn(RowView& row, std::size_t given) {
        if (++m_rows > m_limits.rows) {
            m_error =
                "line " + std::to_string(m_rowLine) + ": more rows than the table has records";
            return;
        }
        row.line = m_rowLine;
        row.cells = std::span<const CellView>(m_cells).first(given);
        m_receiver.row(row);
    }

    void header() {
        const std::string_view table = m_spans.empty() ? std::string_view() : cell(0);
        m_limits.forTable(table);
        if (m_spans.size() > m_limits.columns + 1) {
            m_error = "the header has more columns than the table has fields";
            return;
        }
        // The header's names are held only while the receiver takes them.
        std::vector<std::string_view> names;
        names.reserve(m_spans.size());
        for (std::size_t c = 1; c < m_spans.size(); ++c) names.push_back(cell(c));
        if (const auto twice = repeated(names)) {
            m_error = "the column \"" + echoed(*twice) + "\" is given twice";
            return;
        }
        m_columns.reserve(names.size());
        std::size_t fields = 0;
        for (const std::string_view name : names) {
            if (name == "name") {
                m_columns.push_back(kNameColumn);
                continue;
            }
            m_columns.push_back(static_cast<int>(fields));
            names[fields++] = name;  // the fields, in place, the name column left out
        }
        names.resize(fields);
        m_refused = !m_receiver.header(table, names);
        names = {};
        if (!m_refused) m_cells.assign(m_columns.size(), CellView{});
        // The room the header's cells took is given back: a dump's rows need none.
        m_text = std::string();
        m_spans = {};
    }

    static constexpr int kNameColumn = -1;
    SheetReceiver& m_receiver;
    char m_delimiter;
    csv_parser m_parser{};
    bool m_ready = false;        // m_parser was made
    bool m_splitLines;           // false: libcsv reads every line
    bool m_inRow = false;        // libcsv may stand inside a row: it reads the next line
    bool m_rowEnded = false;     // libcsv ended a row in the line it was given
    std::size_t m_quotedAt = 0;  // where in the line libcsv is to read from
    bool m_ignoring = false;     // libcsv's cells and rows are not taken
    SheetLimits m_limits;
    // The cells of the row being read where they are not split straight into m_cells (the
    // header, libcsv's): one after another, and each one's place and length.
    std::string m_text;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_spans;
    std::vector<CellView> m_cells;  // room for a row's cells as handed on: one for each column
    std::vector<int> m_columns;     // field of each column after the key; kNameColumn for the name
    std::size_t m_rows = 0;
    std::string m_error;
    bool m_refused = false;  // the receiver stopped the reading
    int m_line = 0;
    int m_badLines = 0, m_firstBad = 0;  // lines that are not UTF-8, and the first of them
    int m_rowLine = 0;
    bool m_sawHeader = false;
};

// The delimiter, from the header line: a tab where there is one, else the comma or the
// semicolon, whichever it holds more of (a spreadsheet in a German locale writes semicolons).
char delimiterOf(std::string_view text) {
    const std::string_view header = text.substr(0, text.find('\n'));
    if (header.find('\t') != std::string_view::npos) return '\t';
    const auto commas = std::count(header.begin(), header.end(), ',');
    const auto semicolons = std::count(header.begin(), header.end(), ';');
    if (commas == 0 && semicolons == 0) return '\t';
    return semicolons > commas ? ';' : ',';
}

}  // namespace

bool SheetBuilder::header(std::string_view table, std::span<const std::string_view> fields) {
    if (!sheet.table.empty()) return false;  // one table, not several
    sheet.table = table;
    sheet.fields.assign(fields.begin(), fields.end());
    return true;
}

void SheetBuilder::headValue(std::string_view key, std::string_view value) {
    sheet.head.emplace_back(key, value);
}

std::string headValue(const Sheet& sheet, std::string_view key) {
    for (const auto& [k, v] : sheet.head) {
        if (k == key) return v;
    }
    return {};
}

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

// What the first bytes of a file say it is.
enum class Kind { Unknown, Empty, Utf16, Json, Delimited };
struct Opening {
    Kind kind = Kind::Unknown;
    std::size_t skip = 0;  // the byte-order mark's length
};
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// From the first bytes of a file (all of it where `end` says so): nothing yet until they show a
// byte-order mark or its absence, the first thing that is not a space and, for TSV and CSV,
// the whole header line that the delimiter is read from.
Opening opening(std::string_view bytes, bool end) {
    if (bytes.size() < kUtf8Mark.size() && !end) return {};
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return {Kind::Utf16, 0};
    const std::size_t skip = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
    const std::string_view text = bytes.substr(skip);
    const std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) return {end ? Kind::Empty : Kind::Unknown, skip};
    if (text[at] == '{') return {Kind::Json, skip};
    if (!end && text.find('\n') == std::string_view::npos) return {Kind::Unknown, skip};
    return {Kind::Delimited, skip};
}

// UTF-8 TSV or CSV whose start `opening` has read, all of it in `bytes`.
bool readDelimited(std::string_view text, SheetReceiver& receiver, std::string& error,
                   bool splitLines = true) {
    DelimitedReader reader(receiver, delimiterOf(text), splitLines);
    reader.take(text, true);
    return reader.finish(error);
}

// A file read whole: JSON (its text checked first) and UTF-16 (converted first).
bool readWhole(std::string_view bytes, SheetReceiver& receiver, std::string& error,
               std::optional<Sheet>* json = nullptr) {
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
    if (json) {
        if (sheets->size() > 1) {
            error = "the file holds several tables";
            return false;
        }
        *json = std::move(sheets->front());
        return true;
    }
    for (const Sheet& sheet : *sheets) {
        if (!replaySheet(sheet, receiver)) return false;
    }
    return true;
}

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
        default:
            return readDelimited(bytes.substr(start.skip), receiver, error);
    }
}

}  // namespace

std::optional<Sheet> readSheetThroughLibcsv(std::string_view bytes, std::string& error) {
    const Opening start = opening(bytes, true);
    if (start.kind != Kind::Delimited) return readSheet(bytes, error);
    SheetBuilder builder;
    if (!readDelimited(bytes.substr(start.skip), builder, error, false)) return std::nullopt;
    return std::move(builder.sheet);
}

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

bool readSheet(ByteSource& source, SheetReceiver& receiver, std::string& error) {
    error.clear();
    // Room for a piece of the file: where its size is known, a quarter of it (fewer reads of a
    // long file) but no more than kLargestSheetPiece, and no more than all of it (one more byte,
    // to meet its end). Grown only for a line longer than the room.
    const auto left = source.remaining();
    std::size_t room = kSheetPiece;
    if (left) {
        room = static_cast<std::size_t>(
            std::clamp<std::uint64_t>(*left / 4, kSheetPiece, kLargestSheetPiece));
        room = static_cast<std::size_t>(std::min<std::uint64_t>(room, *left + 1));
    }
    auto buffer = std::make_unique_for_overwrite<char[]>(room);
    std::size_t from = 0, to = 0;
    bool end = false;
    const auto held = [&] { return std::string_view(buffer.get() + from, to - from); };
    // Reads on after what is held (whole lines after `linesBefore` read ones, and the start of
    // the next): false where the source failed (it has said why) or the line is longer than any
    // row of a table.
    const auto more = [&](int linesBefore) {
        if (from > 0) {
            std::memmove(buffer.get(), buffer.get() + from, to - from);
            to -= from;
            from = 0;
        }
        if (to == room) {
            if (room >= kLongestLine) {
                const auto ends = std::count(buffer.get(), buffer.get() + to, '\n');
                error = "line " + std::to_string(linesBefore + ends + 1) +
                        " is longer than any row of a table (" +
                        std::to_string(kLongestLine >> 20) + " MiB)";
                return false;
            }
            auto larger = std::make_unique_for_overwrite<char[]>(room * 2);
            std::memcpy(larger.get(), buffer.get(), to);
            buffer = std::move(larger);
            room *= 2;
        }
        const auto n = source.read(std::span<char>(buffer.get() + to, room - to));
        if (!n) return false;
        end = *n == 0;
        to += *n;
        return true;
    };
    Opening start;
    while ((start = opening(held(), end)).kind == Kind::Unknown) {
        if (!more(0)) return false;
    }
    if (start.kind == Kind::Empty) {
        error = "the file is empty";
        return false;
    }
    if (start.kind != Kind::Delimited) {
        // JSON and UTF-16 are read whole.
        std::string whole(held());
        while (!end) {
            const std::size_t at = whole.size();
            whole.resize(at + kSheetPiece);
            const auto n = source.read(std::span<char>(whole.data() + at, kSheetPiece));
            if (!n) return false;
            end = *n == 0;
            whole.resize(at + *n);
        }
        buffer.reset();
        return readWhole(whole, receiver, error);
    }
    from += start.skip;
    DelimitedReader reader(receiver, delimiterOf(held()));
    for (;;) {
        from += reader.take(held(), end);
        if (end || (reader.stopped() && !reader.counting())) break;
        if (!more(reader.line())) return false;
    }
    return reader.finish(error);
}

}  // namespace orvane::core::tables
