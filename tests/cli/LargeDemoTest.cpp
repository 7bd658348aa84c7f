// The demo image in the larger layout, and restore on an image that carries no reference copies.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {

const char* const kTables[] = {"classes",          "items",  "allies", "growth",
                               "personal-weapons", "enemies"};

}  // namespace

TEST(LargeDemo, HoldsTheSameTablesAndReferenceCopiesAtItsBase) {
    TempDir dir;
    const std::string small = dir.file("small.iso"), large = dir.file("large.iso");
    ASSERT_EQ(cli({"demo", small}).status, 0);
    ASSERT_EQ(cli({"demo", large, "--size", "4g"}).status, 0);
    auto r = cli({"info", large});
    EXPECT_NE(r.out.find("size: 4321804288 bytes (accepted)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("base offset: 0xC0000000"), std::string::npos) << r.out;
    for (const char* table : kTables)
        EXPECT_EQ(cli({"dump", table, large}).out, cli({"dump", table, small}).out) << table;
    // Its reference copies are whole: nothing differs, and a restore puts an edit back.
    r = cli({"diff", large, "--exit-code"});
    EXPECT_EQ(r.status, 0) << r.out;
    writeAll(dir.file("e.tsv"), "items\tprice\n45\t1\n");
    ASSERT_EQ(cli({"apply", large, dir.file("e.tsv")}).status, 0);
    r = cli({"restore", "items", large, "45"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli({"diff", large, "--exit-code"}).status, 0);
    // Only the two sizes are made.
    r = cli({"demo", dir.file("odd.iso"), "--size", "2g"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(exists(dir.file("odd.iso")));
}

TEST(LargeDemo, RestoreRefusesAReferenceCopyOfZerosOverARecord) {
    TempDir dir;
    const std::string demo = dir.file("demo.iso"), blank = dir.file("blank.iso");
    ASSERT_EQ(cli({"demo", demo}).status, 0);
    // A blank image of the larger size that a patch brought the tables into: no reference copies.
    makeSparseFile(blank, TestImage::kLarge);
    ASSERT_EQ(cli({"patch", "export", demo, dir.file("p.dat")}).status, 0);
    ASSERT_EQ(cli({"patch", "import", blank, dir.file("p.dat"), "--quiet"}).status, 0);
    const std::string items = cli({"dump", "items", blank}).out;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"restore", "items", blank, "45"},
          {"restore", "items", blank, "--all"},
          {"restore", "classes", blank, "3"},
          {"restore", "enemies", blank, "10"}}) {
        const auto r = cli(args);
        EXPECT_EQ(r.status, 1) << args[3];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(": the image's reference copy is all zeros"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    }
    EXPECT_EQ(cli({"dump", "items", blank}).out, items);
    // --force copies the zeros all the same; a record that is all zeros too changes nothing.
    auto r = cli({"restore", "items", blank, "45", "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(cli({"dump", "items", blank}).out, items);
    r = cli({"restore", "items", blank, "45"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nothing to restore\n");
    // The personal weapon table's reference is the program's own: restored as ever.
    writeAll(dir.file("pw.tsv"), "personal-weapons\towner\n2\t5\n");
    ASSERT_EQ(cli({"apply", blank, dir.file("pw.tsv")}).status, 0);
    r = cli({"restore", "personal-weapons", blank, "2"});
    EXPECT_EQ(r.status, 0) << r.err;
}
