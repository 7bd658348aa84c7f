#include <csv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/tables/LineSplit.h"
#include "core/tables/Sheet.h"
#include "core/tables/SheetReading.h"
#include "core/tables/SheetText.h"

namespace orvane::core::tables {

namespace {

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
    // carriage return was met before its end (m_quotedAt says where libcsv is to read from).
    template <class Cell>
    Scan scan(std::string_view line, char delimiter, Cell&& cell) {
        const LineSplit split = splitLine(line, delimiter, cell);
        switch (split.how) {
            case Split::Done:
                return Scan::Done;
            case Split::Quoted:
                m_quotedAt = split.quotedAt;
                return Scan::Quoted;
            case Split::NotUtf8:
                notUtf8();
                return Scan::Stopped;
            case Split::Stopped:
                break;
        }
        return Scan::Stopped;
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

bool readDelimited(std::string_view text, SheetReceiver& receiver, std::string& error,
                   bool splitLines) {
    DelimitedReader reader(receiver, delimiterOf(text), splitLines);
    reader.take(text, true);
    return reader.finish(error);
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
