// Reading table files as spreadsheets, editors and scripts save them: encodings, separators,
// quotes, line ends; and where a file is wrong, the line that says so.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "core/tables/Sheet.h"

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

// Lines without quotes are split where they are read, the rest by libcsv: both readings agree
// on every line, whatever it holds. A quoted header sends the whole file through libcsv, which
// is what the same file with a plain header is compared with.
TEST(SheetRead, LinesSplitWithoutLibcsvReadAsLibcsvReadsThem) {
    std::mt19937 random(29);
    const std::string pieces[] = {"", "", "1", "42", "-7", " ", "  x ", "ヒール ", "9.0", "a b"};
    for (const char delimiter : {'\t', ',', ';'}) {
        for (int round = 0; round < 300; ++round) {
            const std::string d(1, delimiter);
            std::string body;
            const int lines = static_cast<int>(random() % 6);
            for (int l = 0; l < lines; ++l) {
                const int kind = static_cast<int>(random() % 8);
                if (kind == 0) {
                    body += random() % 2 ? "\n" : "\r\n";  // a blank line
                    continue;
                }
                std::string line = std::to_string(random() % 50);
                const int cells = static_cast<int>(random() % 5);
                for (int c = 0; c < cells; ++c) line += d + pieces[random() % std::size(pieces)];
                // Now and then a quoted cell, a cell broken over two lines, or a lone CR: from
                // there on libcsv reads the plain-headed file too.
                if (kind == 1) line += d + "\"q" + d + "\"\"x\"";
                if (kind == 2) line += d + "\"two\nlines\"";
                if (kind == 3) line += d + "a\rb";
                body += line + (random() % 2 ? "\n" : "\r\n");
            }
            if (random() % 3 == 0 && !body.empty() && body.back() == '\n') body.pop_back();
            const std::string header =
                "name" + d + "price" + d + "weight" + d + "extra" + d + "more";
            std::string error;
            const auto split = readSheet("items" + d + header + "\n" + body, error);
            const std::string splitError = error;
            error.clear();
            const auto libcsv = readSheet("\"items\"" + d + header + "\n" + body, error);
            SCOPED_TRACE(body);
            ASSERT_EQ(split.has_value(), libcsv.has_value()) << splitError << " / " << error;
            if (!split) {
                EXPECT_EQ(splitError, error);
                continue;
            }
            EXPECT_EQ(everything(*split), everything(*libcsv));
        }
    }
}
