// Reading table files as spreadsheets, editors and scripts save them: encodings, separators,
// quotes, line ends; and where a file is wrong, the line that says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "core/tables/Sheet.h"
#include "core/tables/SheetText.h"
#include "support/SheetThroughLibcsv.h"

using namespace orvane::core::tables;

namespace {

std::string utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

struct Read {
    std::string key, name, price;
    int line;
};

// The rows of a sheet of keys, names and prices.
std::vector<Read> rowsOf(const Sheet& sheet) {
    std::vector<Read> out;
    for (const SheetRow& r : sheet.rows) {
        Read read{r.key, r.name.value_or("-"), "", r.line};
        for (const Cell& c : r.cells)
            if (sheet.fields[static_cast<std::size_t>(c.column)] == "price") read.price = c.text;
        out.push_back(read);
    }
    return out;
}

}  // namespace

TEST(SheetRead, EncodingsSeparatorsQuotesAndLineEnds) {
    const std::string plain = "items\tname\tprice\n3\tクリスナイフ \t4242\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;  // of record 3
    };
    const Case cases[] = {
        {"TSV", plain, "クリスナイフ "},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + plain, "クリスナイフ "},
        {"CRLF", "items\tname\tprice\r\n3\tクリスナイフ \t4242\r\n", "クリスナイフ "},
        {"UTF-16 LE", utf16("items\tname\tprice\r\n3\tx\t4242\r\n", false), "x"},
        {"UTF-16 BE", utf16("items\tname\tprice\n3\tx\t4242\n", true), "x"},
        {"CSV", "items,name,price\r\n3,\"a, \"\"b\"\"\",4242\r\n", "a, \"b\""},
        {"CSV with a byte-order mark, all quoted",
         "\xEF\xBB\xBF\"items\",\"name\",\"price\"\n\"3\",\"x\",\"4242\"\n", "x"},
        {"semicolons", "items;name;price\n3;\"x;y\";4242\n", "x;y"},
        {"quoted TSV", "\"items\"\t\"name\"\t\"price\"\n3\t\"x\"\t4242\n", "x"},
        {"a line end inside a cell", "items,name,price\n3,\"two\nlines\",4242\n", "two\nlines"},
        {"no line end at the end", "items,name,price\n3,x,4242", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto sheet = readSheet(c.bytes, error);
        ASSERT_TRUE(sheet) << error;
        EXPECT_EQ(sheet->table, "items");
        EXPECT_EQ(sheet->fields, std::vector<std::string>{"price"});
        const auto rows = rowsOf(*sheet);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].key, "3");
        EXPECT_EQ(rows[0].name, c.name);
        EXPECT_EQ(rows[0].price, "4242");
        EXPECT_EQ(rows[0].line, 2);
    }
}

TEST(SheetRead, RowsKnowTheirLinesInEveryFormat) {
    std::string error;
    auto sheet = readSheet("items,name,price\n\n1,\"a\nb\",5\n2,c,6\n", error);
    ASSERT_TRUE(sheet) << error;
    auto rows = rowsOf(*sheet);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[1].line, 5);
    sheet = readSheet(
        "{\n \"table\": \"items\",\n \"records\": [\n  {\"record\": 1, \"note\": \"{[\\\"\"},\n\n  "
        "{\n   \"record\": 2}\n ]\n}\n",
        error);
    ASSERT_TRUE(sheet) << error;
    ASSERT_EQ(sheet->rows.size(), 2u);
    EXPECT_EQ(sheet->rows[0].line, 4);
    EXPECT_EQ(sheet->rows[1].line, 6);
    EXPECT_EQ(sheet->rows[1].record, 2);
}

TEST(SheetRead, WrongFilesSayWhatAndWhere) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"GBK", "items\tname\n3\t\xB5\xB6\n", "line 2 is not UTF-8 text"},
        {"Shift-JIS", "items\tname\n3\tok\n4\t\x83\x4E\x83\x8A\n", "line 3 is not UTF-8 text"},
        {"UTF-16 cut in a character", "\xFF\xFEi\0t\0e", "ends in the middle of a character"},
        {"a lone surrogate",
         utf16("items", false) + std::string("\x00\xD8", 2) + std::string("a\0", 2), "not UTF-16"},
        {"a column twice", "items,price,weight,price\n3,1,2,3\n",
         "the column \"price\" is given twice"},
        {"a name column twice", "items\tname\tname\n", "the column \"name\" is given twice"},
        {"more cells than the header", "items,price\n3,1,2\n",
         "line 2 has more cells than the header"},
        {"a trailing comma in JSON",
         "{\"table\": \"items\",\n \"records\": [\n  {\"record\": 3,}\n ]}", "line 3, column 16"},
        {"nothing", " \r\n", "the file is empty"},
        // Said once, for the first line, with a count of the others.
        {"Windows-1252 on three lines",
         "items\tname\n3\tcaf\xE9\n4\tok\n5\t\xE9t\xE9\n6\tna\xEFve\n",
         "line 2 is not UTF-8 text, nor are 2 more lines (a file saved as GBK, Shift-JIS or "
         "Windows-1252?)"},
        {"Windows-1252 quoted, in CSV", "items,name\n3,\"caf\xE9\"\n4,\"\xE9\"\n",
         "line 2 is not UTF-8 text, nor is 1 more line ("},
        {"Windows-1252 in JSON",
         "{\"table\": \"items\", \"records\": [{\"record\": 3, \"name\": \"caf\xE9\"},\n"
         "{\"record\": 4, \"name\": \"\xE9\"},\n{\"record\": 5, \"name\": \"\xE9\"}]}",
         "line 1 is not UTF-8 text, nor are 2 more lines ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(readSheet(c.bytes, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

namespace {

// Everything a reading gave, for comparing two: the header, and each row's line, key, name and
// cells.
std::string everything(const Sheet& sheet) {
    std::string out = sheet.table;
    for (const std::string& f : sheet.fields) out += "|" + f;
    for (const SheetRow& r : sheet.rows) {
        out += "\n" + std::to_string(r.line) + " [" + r.key + "] name=" + r.name.value_or("-");
        for (const Cell& c : r.cells) out += " " + std::to_string(c.column) + "=[" + c.text + "]";
    }
    return out;
}

}  // namespace

// Lines without quotes are split where they are read, the rest by libcsv: the reading agrees
// with libcsv reading every line, whatever the lines hold, in whatever order. A quoted header,
// a quoted cell, a cell over two lines or a lone CR come anywhere, and split lines after them.
TEST(SheetRead, LinesSplitWithoutLibcsvReadAsLibcsvReadsThem) {
    std::mt19937 random(29);
    const std::string pieces[] = {"", "", "1", "42", "-7", " ", "  x ", "ヒール ", "9.0", "a b"};
    for (const char delimiter : {'\t', ',', ';'}) {
        for (int round = 0; round < 300; ++round) {
            const std::string d(1, delimiter);
            std::string body;
            const int lines = static_cast<int>(random() % 10);
            for (int l = 0; l < lines; ++l) {
                const int kind = static_cast<int>(random() % 12);
                if (kind == 0) {
                    body += random() % 2 ? "\n" : "\r\n";  // a blank line
                    continue;
                }
                std::vector<std::string> cells{std::to_string(random() % 50)};
                const int plain = static_cast<int>(random() % 5);
                for (int c = 0; c < plain; ++c)
                    cells.push_back(pieces[random() % std::size(pieces)]);
                // Now and then, anywhere in the line, what libcsv reads: a quoted cell with a
                // delimiter and a doubled quote, a cell broken over lines (blank ones too), a lone
                // CR, a quote inside a cell that is not quoted, text after a closing quote, a
                // quote opened after a lone CR and closed two lines on, one never closed.
                const std::string odd[] = {"\"q" + d + "\"\"x\"",
                                           "\"two\nlines\"",
                                           "a\rb",
                                           "\"a\n\n\r\nb\"",
                                           "ab\"c",
                                           "\"\"",
                                           "\"a\"b" + d + "c",
                                           "x\"\r\"open\nno" + d + "quote\nclosed\"",
                                           random() % 4 == 0 ? "\"never closed" : "\"closed\""};
                const int odds = kind < 5 ? 0 : static_cast<int>(random() % 3);
                for (int o = 0; o < odds; ++o)
                    cells.insert(
                        cells.begin() + 1 + static_cast<std::ptrdiff_t>(random() % cells.size()),
                        odd[random() % std::size(odd)]);
                std::string line = cells[0];
                for (std::size_t c = 1; c < cells.size(); ++c) line += d + cells[c];
                if (kind == 4) line += "\r";
                body += line + (random() % 2 ? "\n" : "\r\n");
            }
            if (random() % 3 == 0 && !body.empty() && body.back() == '\n') body.pop_back();
            const std::string header =
                "name" + d + "price" + d + "weight" + d + "extra" + d + "more";
            const std::string file =
                (random() % 4 == 0 ? "\"items\"" : "items") + d + header + "\n" + body;
            std::string error;
            const auto split = readSheet(file, error);
            const std::string splitError = error;
            error.clear();
            const auto libcsv = orvane::test::readSheetThroughLibcsv(file, error);
            SCOPED_TRACE(file);
            ASSERT_EQ(split.has_value(), libcsv.has_value()) << splitError << " / " << error;
            if (!split) {
                EXPECT_EQ(splitError, error);
                continue;
            }
            EXPECT_EQ(everything(*split), everything(*libcsv));
        }
    }
}

namespace {

// A file handed out in pieces of random length (now and then one byte), as a pipe may give it.
class PieceSource : public ByteSource {
public:
    PieceSource(std::string_view bytes, std::uint32_t seed, bool sized)
        : m_bytes(bytes), m_random(seed), m_sized(sized) {}
    std::optional<std::size_t> read(std::span<char> into) override {
        largestAsked = std::max(largestAsked, into.size());
        const std::size_t most = m_random() % 4 == 0 ? 1 : 1 + m_random() % 700;
        const std::size_t n = std::min({into.size(), most, m_bytes.size() - m_at});
        std::copy_n(m_bytes.data() + m_at, n, into.data());
        m_at += n;
        return n;
    }
    std::optional<std::uint64_t> remaining() const override {
        if (!m_sized) return std::nullopt;
        return m_bytes.size() - m_at;
    }
    std::size_t given() const { return m_at; }
    std::size_t largestAsked = 0;

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    std::mt19937 m_random;
    bool m_sized;
};

// What a reading handed on, or why it stopped.
std::string outcome(bool read, const SheetBuilder& builder, const std::string& error) {
    return read ? everything(builder.sheet) : "refused: " + error;
}

}  // namespace

// A file read a piece at a time gives what the same file read whole gives, the rows, their
// lines and every refusal alike, wherever the pieces end: in a byte-order mark, a character, a
// line end, a quoted cell, and in lines longer than the room the reading starts with.
TEST(SheetRead, AFileReadInPiecesReadsAsTheWholeFile) {
    std::mt19937 random(30);
    const std::string cells[] = {"1",        "-7",  "", "ヒール ", "\"a,\"\"b\"\"\"",
                                 "\"x\ny\"", "9.0", "😀"};
    std::vector<std::string> files = {
        "\xEF\xBB\xBFitems\tname\tprice\n3\tクリスナイフ \t4242\n",
        utf16("items\tname\tprice\r\n3\tx\t4242\r\n", false),
        "{\"table\": \"items\",\n \"records\": [\n  {\"record\": 3, \"price\": 7}\n ]}",
        "\n\n  \r\n",
        "",
        "\xEF\xBB",
        "items\tname\n3\tok\n4\t\x83\x4E\x83\x8A\n",
        "items,price\n3,1,2\n",
    };
    for (int round = 0; round < 120; ++round) {
        const char d = "\t,;"[round % 3];
        std::string file = (round % 5 == 0 ? "\xEF\xBB\xBF" : "") + std::string("items") + d +
                           "name" + d + "price" + d + "weight\n";
        const int lines = static_cast<int>(random() % 40);
        for (int l = 0; l < lines; ++l) {
            file += std::to_string(l);
            // Now and then a line far longer than a piece of the reading.
            const std::size_t width = random() % 30 == 0 ? 3 * kSheetPiece : 8;
            file += d + std::string(random() % width, 'n');
            for (int c = 0; c < 2; ++c) file += d + cells[random() % std::size(cells)];
            file += random() % 2 ? "\n" : "\r\n";
        }
        files.push_back(file);
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(f);
        SheetBuilder whole;
        std::string error;
        const bool read = readSheet(files[f], whole, error);
        const std::string expected = outcome(read, whole, error);
        for (const bool sized : {true, false}) {
            PieceSource source(files[f], static_cast<std::uint32_t>(f), sized);
            SheetBuilder pieces;
            const bool readInPieces = readSheet(source, pieces, error);
            EXPECT_EQ(outcome(readInPieces, pieces, error), expected) << "sized " << sized;
        }
    }
}

// A dump is planned as it is read, never held whole: its first row comes before the reading has
// gone far into the file, and the reading asks for no more than a piece at a time (a quarter of
// a file whose size it knows, within bounds).
TEST(SheetRead, ALongFileIsReadAPieceAtATime) {
    std::string file = "notes\tname\tprice\n";
    for (int i = 0; i < 20000; ++i)
        file += std::to_string(i) + "\tクリスナイフ \t" + std::to_string(i * 7) + "\n";
    struct FirstRow : SheetReceiver {
        const PieceSource* source = nullptr;
        std::size_t givenAtFirst = 0;
        int rows = 0;
        bool header(std::string_view, std::span<const std::string_view>) override { return true; }
        void row(const RowView&) override {
            if (rows++ == 0) givenAtFirst = source->given();
        }
    };
    for (const bool sized : {false, true}) {
        SCOPED_TRACE(sized);
        const std::size_t piece = sized ? kLargestSheetPiece : kSheetPiece;
        FirstRow receiver;
        PieceSource source(file, 1, sized);
        receiver.source = &source;
        std::string error;
        ASSERT_TRUE(readSheet(source, receiver, error)) << error;
        EXPECT_EQ(receiver.rows, 20000);
        EXPECT_LE(receiver.givenAtFirst, piece);
        EXPECT_LE(source.largestAsked, piece);
    }
}

// Text that is not UTF-8 is refused wherever it stands in a line (in the run of eight bytes a
// line is scanned by, in its last few bytes, across the two), naming the first line it is on;
// valid text in the same places is read.
TEST(SheetRead, TextThatIsNotUtf8IsFoundWhereverItStands) {
    const std::string good[] = {"é", "ヒール", "😀", "a"};
    const std::string bad[] = {"\x80",     "\xE3\x81",         "\xC0\xAF", "\xED\xA0\x80",
                               "\xB5\xB6", "\xF4\x90\x80\x80", "\xE3"};
    std::mt19937 random(31);
    for (int round = 0; round < 600; ++round) {
        std::string file = "items\tname\tprice\n";
        const int lines = 1 + static_cast<int>(random() % 4);
        for (int l = 0; l < lines; ++l) {
            std::string name(random() % 20, 'n');
            const std::string& odd = random() % 3 == 0 ? bad[random() % std::size(bad)]
                                                       : good[random() % std::size(good)];
            name.insert(random() % (name.size() + 1), odd);
            const bool quoted = random() % 5 == 0;  // read by libcsv
            file += std::to_string(l) + "\t" + (quoted ? "\"" + name + "\"" : name) + "\t" +
                    std::string(random() % 12, '1') + "2\n";
        }
        SCOPED_TRACE(file);
        const std::size_t at = firstNonUtf8(file);
        std::string error;
        const bool read = readSheet(file, error).has_value();
        if (at == file.size()) {
            EXPECT_TRUE(read) << error;
        } else {
            EXPECT_FALSE(read);
            // The first such line, and how many more there are.
            int badLines = 0;
            for (std::size_t from = 0; from < file.size();) {
                const std::size_t end = file.find('\n', from);
                const std::string_view line(file.data() + from, end - from);
                badLines += firstNonUtf8(line) != line.size();
                from = end + 1;
            }
            EXPECT_EQ(error, notUtf8Text(lineOf(file, at), badLines - 1));
        }
    }
}

namespace {

// Where the first ill-formed sequence begins, by the table of well-formed UTF-8 byte sequences
// (Unicode, table 3-7), byte by byte.
std::size_t firstIllFormed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b <= 0x7F) {
            ++i;
            continue;
        }
        std::size_t more = 0;
        unsigned low = 0x80, high = 0xBF;  // what the second byte may be
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (s.size() - i <= more) return i;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return i;
        }
        i += more + 1;
    }
    return s.size();
}

}  // namespace

// The check of UTF-8 finds the first ill-formed sequence exactly where the table of well-formed
// ones puts it, at every place in the run of eight bytes it skips ASCII by: the edges of each
// length, overlong forms, surrogates, code points past Unicode, sequences cut short.
TEST(SheetText, Utf8IsFoundIllFormedWhereTheStandardSays) {
    const std::string pieces[] = {
        "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
        "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "ヒール", "😀",
        // ill-formed
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
        "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE3\x81", "\xE3",
        "\xF0\x9F\x98", "\xC3"};
    std::mt19937 random(32);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < count; ++k) {
            text += std::string(random() % 11, 'a');
            // Mostly well-formed pieces, so that an ill-formed one is met after some of them.
            const std::size_t pick =
                random() % 3 == 0 ? random() % std::size(pieces) : random() % 11;
            text += pieces[pick];
        }
        text += std::string(random() % 9, 'z');
        ASSERT_EQ(firstNonUtf8(text), firstIllFormed(text)) << ::testing::PrintToString(text);
    }
}
