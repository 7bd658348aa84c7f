// Table files as spreadsheets and scripts saved them (made by tools/fixtures/make_sheet_fixtures.py
// with Python's csv module and LibreOffice Calc): each applies to the demo image it came from as
// "nothing to change", and its copy with one edited cell changes exactly that field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CliRun.h"
#include "support/TestImage.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

struct Edit {
    std::string table, key, field;
};

std::map<std::string, Edit> manifest(const fs::path& dir) {
    std::map<std::string, Edit> edits;
    std::ifstream in(dir / "MANIFEST");
    for (std::string line; std::getline(in, line);) {
        std::istringstream cells(line);
        std::string file;
        Edit e;
        if (std::getline(cells, file, '\t') && std::getline(cells, e.table, '\t') &&
            std::getline(cells, e.key, '\t') && std::getline(cells, e.field, '\t'))
            edits[file] = e;
    }
    return edits;
}

}  // namespace

TEST(SheetFixtures, SpreadsheetFilesApplyAsTheyWereDumped) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const fs::path fixtures = fs::path(ORVANE_FIXTURES_DIR) / "sheets";
    const auto edits = manifest(fixtures);
    ASSERT_GT(edits.size(), 60u);
    std::map<std::string, int> kinds;  // files per table, as a check that all six are there
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        const std::string name = entry.path().filename().string();
        if (name == "MANIFEST") continue;
        SCOPED_TRACE(name);
        // A copy under a name of our own: the tests pass their own paths to the program.
        const std::string copy = dir.file("sheet" + entry.path().extension().string());
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        const auto r = cli({"apply", image, copy, "--dry-run"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto edit = edits.find(name);
        if (edit == edits.end()) {
            EXPECT_EQ(r.out, "nothing to change\n");
            ++kinds[name.substr(0, name.find('.'))];
            continue;
        }
        const Edit& e = edit->second;
        // One line, one field: "items 3 クリスナイフ: price 4900 → 4242".
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_EQ(r.out.rfind(e.table + " " + e.key, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(": " + e.field + " "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(", "), std::string::npos) << r.out;
    }
    EXPECT_EQ(kinds.size(), 6u);
    for (const auto& [table, files] : kinds) EXPECT_GE(files, 16) << table;
}

// The same ways of saving, from dumps whose records carry their tokens, applied after the edited
// record was changed in another field: the token survived each tool, so only the file's own
// edit is made and the later change stays.
TEST(SheetFixtures, StaleSpreadsheetFilesKeepTheChangesMadeSince) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const fs::path fixtures = fs::path(ORVANE_FIXTURES_DIR) / "stale-sheets";
    struct Stale {
        std::string table, key, field, later, value;
    };
    std::map<std::string, Stale> files;
    std::ifstream in(fixtures / "MANIFEST");
    for (std::string line; std::getline(in, line);) {
        std::istringstream cells(line);
        std::string file;
        Stale s;
        if (std::getline(cells, file, '\t') && std::getline(cells, s.table, '\t') &&
            std::getline(cells, s.key, '\t') && std::getline(cells, s.field, '\t') &&
            std::getline(cells, s.later, '\t') && std::getline(cells, s.value, '\t'))
            files[file] = s;
    }
    ASSERT_GE(files.size(), 90u);
    std::map<std::string, std::string> later;  // the later change of each table, made once
    for (const auto& [file, s] : files)
        later[s.table] = s.table + "\t" + s.later + "\n" + s.key + "\t" + s.value + "\n";
    ASSERT_EQ(later.size(), 6u);
    for (const auto& [table, tsv] : later) {
        writeAll(dir.file("later.tsv"), tsv);
        ASSERT_EQ(cli({"apply", image, dir.file("later.tsv")}).status, 0) << table;
    }
    for (const auto& [name, s] : files) {
        SCOPED_TRACE(name);
        const std::string copy = dir.file("sheet" + fs::path(name).extension().string());
        fs::copy_file(fixtures / name, copy, fs::copy_options::overwrite_existing);
        const auto r = cli({"apply", image, copy, "--dry-run"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_EQ(r.out.rfind(s.table + " " + s.key, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(": " + s.field + " "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(" " + s.later + " "), std::string::npos) << r.out;
    }
}

}  // namespace orvane::test

namespace orvane::test {

// The same tools over cells of entries whose text other entries share ("ランスナイト (26)"):
// LibreOffice (en-US and de-DE, through xlsx and ods) and Python keep each cell naming its
// entry, and a cell copied from another row carries that row's entry.
TEST(SheetFixtures, SharedTextCellsNameTheirEntryThroughEverySpreadsheet) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const fs::path fixtures = fs::path(ORVANE_FIXTURES_DIR) / "shared-texts";
    ASSERT_EQ(cli({"apply", image, (fixtures / "set.tsv").string()}).status, 0);
    const auto edits = manifest(fixtures);
    ASSERT_GE(edits.size(), 16u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        const std::string name = entry.path().filename().string();
        if (name == "MANIFEST" || name == "set.tsv") continue;
        SCOPED_TRACE(name);
        ++files;
        const std::string copy = dir.file("sheet" + entry.path().extension().string());
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        const auto r = cli({"apply", image, copy, "--dry-run"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, edits.count(name)
                             ? "allies 0 リース: class ランスナイト (24) → ランスナイト (26)\n"
                             : "nothing to change\n");
    }
    EXPECT_EQ(files, 32);
}

}  // namespace orvane::test
