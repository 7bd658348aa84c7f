// A dump applied after its records changed: the later changes are never set back unseen. Each
// table, as TSV, as CSV the way LibreOffice saves it and as JSON, with the image changed between
// the dump and its apply by another apply and by a patch import.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows parseTsv(const std::string& text) {
    Rows rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string& cellOf(Rows& rows, const std::string& key, const std::string& field) {
    const auto& head = rows.at(0);
    const auto column =
        static_cast<std::size_t>(std::find(head.begin(), head.end(), field) - head.begin());
    for (auto& row : rows) {
        if (row.at(0) == key) return row.at(column);
    }
    throw std::runtime_error("no record " + key);
}

// As LibreOffice Calc saves a sheet as CSV (en-US, its defaults plus "quote all text cells"):
// commas, every text cell quoted, numbers bare, LF line ends, no byte-order mark.
std::string libreOfficeCsv(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c) out += ',';
            const std::string& cell = row[c];
            const bool number =
                !cell.empty() && cell.find_first_not_of("-0123456789") == std::string::npos;
            if (number || cell.empty()) {
                out += cell;
                continue;
            }
            out += '"';
            for (const char ch : cell) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += '"';
        }
        out += '\n';
    }
    return out;
}

// One record whose field `later` is changed after the dump, and the dump's own edits: another
// field of it, and `later` of a second record.
struct Case {
    std::string table, key, other, later, edited;
    int laterValue, editedValue, conflictValue, otherValue;
};
const Case kCases[] = {
    {"classes", "3", "4", "hit_points", "strength", 45, 21, 46, 47},
    {"items", "45", "46", "price", "weight", 7777, 9, 1234, 4321},
    {"allies", "3", "5", "level", "experience", 20, 55, 21, 22},
    {"growth", "10", "11", "hp_growth", "strength_growth", 90, 33, 91, 92},
    {"personal-weapons", "3", "4", "owner", "item", 200, 7, 201, 202},
    {"enemies", "C01-B0-U00", "C01-B0-U01", "level", "hp", 30, 60, 31, 32},
};

enum class Format { Tsv, LibreOfficeCsv, Json };
enum class Change { Apply, PatchImport };

// The dump of `c.table` taken before, with `edits` (record, field, value) made in it.
std::string editedDump(const std::string& tsv, const std::string& json, Format format,
                       const Case& c,
                       const std::vector<std::tuple<std::string, std::string, int>>& edits) {
    if (format == Format::Json) {
        auto doc = nlohmann::json::parse(json);
        for (const auto& [key, field, value] : edits) {
            for (auto& record : doc["records"]) {
                const std::string k = record["record"].is_string()
                                          ? record["record"].get<std::string>()
                                          : std::to_string(record["record"].get<int>());
                if (k == key) record[field] = value;
            }
        }
        return doc.dump(2);  // as jq writes it
    }
    Rows rows = parseTsv(tsv);
    for (const auto& [key, field, value] : edits) cellOf(rows, key, field) = std::to_string(value);
    if (format == Format::LibreOfficeCsv) return libreOfficeCsv(rows);
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + row[i];
        out += '\n';
    }
    (void)c;
    return out;
}

std::string valueIn(const std::string& image, const Case& c, const std::string& key,
                    const std::string& field) {
    const auto r = cli({"dump", c.table, image});
    EXPECT_EQ(r.status, 0) << r.err;
    Rows rows = parseTsv(r.out);
    return cellOf(rows, key, field);
}

// The line of `out` about record `key` of the case's table.
std::string lineOf(const std::string& out, const Case& c, const std::string& key) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(c.table + " " + key + " ", 0) == 0 ||
            line.rfind(c.table + " " + key + ":", 0) == 0)
            return line;
    }
    return {};
}

}  // namespace

TEST(StaleDump, LaterChangesAreKeptAndTheirConflictsNamed) {
    for (const Change change : {Change::Apply, Change::PatchImport}) {
        for (const Format format : {Format::Tsv, Format::LibreOfficeCsv, Format::Json}) {
            // A patch import changes the image as another apply does, as far as a dump can
            // tell: one format shows it.
            if (change == Change::PatchImport && format != Format::Tsv) continue;
            SCOPED_TRACE(std::to_string(static_cast<int>(change)) + "/" +
                         std::to_string(static_cast<int>(format)));
            TempDir dir;
            const std::string image = dir.file("demo.iso");
            ASSERT_EQ(cli({"demo", image}).status, 0);
            const char* ext = format == Format::Json             ? ".json"
                              : format == Format::LibreOfficeCsv ? ".csv"
                                                                 : ".tsv";
            std::map<std::string, std::pair<std::string, std::string>> old;  // tsv, json
            for (const Case& c : kCases) {
                old[c.table].first = cli({"dump", c.table, image}).out;
                old[c.table].second = cli({"dump", c.table, image, "--format", "json"}).out;
            }
            // The image changed after the dumps: one field of one record of each table.
            std::string later;
            for (const Case& c : kCases)
                later += c.table + "\t" + c.later + "\n" + c.key + "\t" +
                         std::to_string(c.laterValue) + "\n";
            if (change == Change::Apply) {
                for (const Case& c : kCases) {
                    writeAll(dir.file("later.tsv"), c.table + "\t" + c.later + "\n" + c.key + "\t" +
                                                        std::to_string(c.laterValue) + "\n");
                    ASSERT_EQ(cli({"apply", image, dir.file("later.tsv")}).status, 0);
                }
            } else {
                const std::string mod = dir.file("mod.iso");
                ASSERT_EQ(cli({"demo", mod}).status, 0);
                for (const Case& c : kCases) {
                    writeAll(dir.file("later.tsv"), c.table + "\t" + c.later + "\n" + c.key + "\t" +
                                                        std::to_string(c.laterValue) + "\n");
                    ASSERT_EQ(cli({"apply", mod, dir.file("later.tsv")}).status, 0);
                }
                ASSERT_EQ(cli({"patch", "export", mod, dir.file("mod.dat")}).status, 0);
                const auto r = cli({"patch", "import", image, dir.file("mod.dat"), "--quiet"});
                ASSERT_EQ(r.status, 0) << r.err;
            }
            for (const Case& c : kCases) {
                SCOPED_TRACE(c.table);
                auto& [tsv, json] = old[c.table];
                Rows rows = parseTsv(tsv);
                const std::string laterWas = cellOf(rows, c.key, c.later);
                const std::string otherWas = cellOf(rows, c.other, c.later);
                ASSERT_NE(laterWas, std::to_string(c.laterValue));
                const std::string path = dir.file(c.table + ext);
                // The dump's own edits only: they are made, the later change stays.
                const std::vector<std::tuple<std::string, std::string, int>> own = {
                    {c.key, c.edited, c.editedValue}, {c.other, c.later, c.otherValue}};
                writeAll(path, editedDump(tsv, json, format, c, own));
                auto r = cli({"apply", image, path, "--dry-run"});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
                const std::string mine = lineOf(r.out, c, c.key);
                EXPECT_NE(mine.find(": " + c.edited + " "), std::string::npos) << r.out;
                EXPECT_EQ(mine.find(" " + c.later + " "), std::string::npos) << r.out;
                EXPECT_NE(
                    lineOf(r.out, c, c.other)
                        .find(c.later + " " + otherWas + " → " + std::to_string(c.otherValue)),
                    std::string::npos)
                    << r.out;
                // The later field edited in the dump too: a conflict, named as a changeset's
                // are, and settled either way only when asked.
                auto both = own;
                both.emplace_back(c.key, c.later, c.conflictValue);
                writeAll(path, editedDump(tsv, json, format, c, both));
                r = cli({"apply", image, path});
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.out, "");
                EXPECT_NE(r.err.find("conflict: "), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(", " + c.later + ": the image holds " +
                                     std::to_string(c.laterValue) + ", the dump changes " +
                                     laterWas + " → " + std::to_string(c.conflictValue)),
                          std::string::npos)
                    << r.err;
                EXPECT_NE(r.err.find("1 conflict(s): nothing was written"), std::string::npos)
                    << r.err;
                EXPECT_EQ(valueIn(image, c, c.key, c.later), std::to_string(c.laterValue));
                r = cli({"apply", image, path, "--dry-run", "--ours"});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(lineOf(r.out, c, c.key).find(" " + c.later + " "), std::string::npos)
                    << r.out;
                EXPECT_NE(r.err.find("(kept: --ours)"), std::string::npos) << r.err;
                r = cli({"apply", image, path, "--theirs"});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_NE(lineOf(r.out, c, c.key)
                              .find(c.later + " " + std::to_string(c.laterValue) + " → " +
                                    std::to_string(c.conflictValue)),
                          std::string::npos)
                    << r.out;
                Rows now = parseTsv(cli({"dump", c.table, image}).out);
                EXPECT_EQ(cellOf(now, c.key, c.later), std::to_string(c.conflictValue));
                EXPECT_EQ(cellOf(now, c.other, c.later), std::to_string(c.otherValue));
                // (A list field shows its entry's text: it changed from the dump's.)
                EXPECT_NE(cellOf(now, c.key, c.edited), cellOf(rows, c.key, c.edited));
                // Applied again: nothing more to change.
                r = cli({"apply", image, path});
                EXPECT_EQ(r.out, "nothing to change\n") << r.err;
                EXPECT_EQ(r.err, "");
            }
            // With the journal gone, nothing tells what the records held at the dump: the rows
            // that would set a field back are refused, naming it, unless --force.
            ASSERT_EQ(cli({"history", image, "--clear", "--yes"}).status, 0);
            for (const Case& c : kCases) {
                SCOPED_TRACE(c.table);
                auto& [tsv, json] = old[c.table];
                const std::string path = dir.file(c.table + ext);
                writeAll(path, editedDump(tsv, json, format, c, {{c.key, c.edited, 5}}));
                const std::string held = valueIn(image, c, c.key, c.later);
                auto r = cli({"apply", image, path});
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.err.find(c.table + " " + c.key + " changed since the dump was taken"),
                          std::string::npos)
                    << r.err;
                EXPECT_NE(r.err.find(c.later + " " + held + " → "), std::string::npos) << r.err;
                EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
                EXPECT_EQ(valueIn(image, c, c.key, c.later), held);
                r = cli({"apply", image, path, "--force"});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_NE(valueIn(image, c, c.key, c.later), held);
            }
        }
    }
}

TEST(StaleDump, TokensSurviveAndBadOnesAreRefused) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const std::string tsv = cli({"dump", "items", image}).out;
    Rows rows = parseTsv(tsv);
    EXPECT_EQ(rows.at(0).back(), "token");
    // A token in upper case (a spreadsheet's doing) is the same token.
    std::string& token = cellOf(rows, "45", "token");
    ASSERT_EQ(token.size(), 9u);
    for (char& ch : token) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    cellOf(rows, "45", "price") = "1";
    writeAll(dir.file("upper.csv"), libreOfficeCsv(rows));
    auto r = cli({"apply", image, dir.file("upper.csv"), "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("items 45 サンダーソード: price 4000 → 1"), std::string::npos) << r.out;
    const struct {
        std::string token, said;
    } bad[] = {
        {"t1234567", "line 2, token: \"t1234567\": the token a dump writes"},
        {"x12345678", "line 2, token: \"x12345678\": the token a dump writes"},
        {"12345678", "line 2, token: \"12345678\": the token a dump writes"},
    };
    for (const auto& b : bad) {
        writeAll(dir.file("bad.tsv"), "items\tprice\ttoken\n45\t1\t" + b.token + "\n");
        r = cli({"apply", image, dir.file("bad.tsv")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(b.said), std::string::npos) << r.err;
    }
    // --theirs and --ours mean nothing to a dump without tokens.
    writeAll(dir.file("plain.tsv"), "items\tprice\n45\t1\n");
    r = cli({"apply", image, dir.file("plain.tsv"), "--ours"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("without its token column"), std::string::npos) << r.err;
    EXPECT_EQ(cli({"diff", image, "--exit-code"}).status, 0);
}
