// How history lists the edits: one number each, from the newest, and counts in good English.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

TEST(HistoryList, EditsAreNumberedFromTheNewestAndCountedInWords) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const auto apply = [&](const std::string& tsv) {
        writeAll(dir.file("e.tsv"), tsv);
        const auto r = cli({"apply", image, dir.file("e.tsv")});
        ASSERT_EQ(r.status, 0) << r.err;
    };
    apply("items\tprice\n45\t1\n");
    // An undo and a redo take numbers of the journal's own between the edits, not of the list.
    EXPECT_EQ(cli({"undo", image}).out, "undone: apply e.tsv: 1 item\n");
    EXPECT_EQ(cli({"redo", image}).out, "redone: apply e.tsv: 1 item\n");
    apply("growth\thp_growth\n3\t1\n4\t2\n");
    apply("classes\thit_points\n3\t1\n");
    apply("personal-weapons\towner\n2\t5\n3\t6\n");
    auto r = cli({"history", image});
    ASSERT_EQ(r.status, 0) << r.err;
    // The edits' lines (the records each changed stand indented under it).
    std::vector<std::string> lines;
    for (std::size_t at = r.out.find('\n') + 1; at < r.out.size(); at = r.out.find('\n', at) + 1) {
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        if (!line.starts_with("      ")) lines.push_back(line);
    }
    const struct {
        const char* number;
        const char* operation;
    } wanted[] = {
        {"   1  ", "  apply e.tsv: 2 personal-weapons  ("},
        {"   2  ", "  apply e.tsv: 1 class  (100 bytes)"},
        {"   3  ", "  apply e.tsv: 2 growth records  ("},
        {"   4  ", "  apply e.tsv: 1 item  ("},
    };
    ASSERT_EQ(lines.size(), std::size(wanted)) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(wanted[i].number, 0), 0u) << r.out;
        EXPECT_NE(lines[i].find(wanted[i].operation), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find(" bytes, 4 edits)\n"), std::string::npos) << r.out;
    // One edit: no plural.
    ASSERT_EQ(cli({"undo", image, "4"}).status, 0);
    ASSERT_EQ(cli({"history", image, "--clear", "--yes"}).status, 0);
    apply("classes\tmovement\n3\t6\n");
    r = cli({"history", image});
    EXPECT_NE(r.out.find(" bytes, 1 edit)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   1  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("apply e.tsv: 1 class  (100 bytes)\n"), std::string::npos) << r.out;
}
