// A whole mod in one edit: every table dumped into one JSON file or a directory, and applied back
// from one file of several tables or from several files, checked together and written as one
// journal entry that undo takes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {

const char* const kTables[] = {"classes",          "items",  "allies", "growth",
                               "personal-weapons", "enemies"};

std::string everyTable(const std::string& image) {
    std::string all;
    for (const char* t : kTables) all += cli({"dump", t, image}).out;
    return all;
}

// The edits history lists: its lines but the first and the records indented under each edit.
int historyLines(const std::string& image) {
    std::istringstream out(cli({"history", image}).out);
    int edits = -1;
    for (std::string line; std::getline(out, line);) edits += line.starts_with("      ") ? 0 : 1;
    return edits;
}

}  // namespace

TEST(WholeMod, OneJsonOfEveryTableAppliesAsOneEdit) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const std::string before = everyTable(image);
    ASSERT_EQ(cli({"dump", "--all", image, "-o", dir.file("all.json")}).status, 0);
    auto doc = nlohmann::json::parse(readAll(dir.file("all.json")));
    ASSERT_EQ(doc["tables"].size(), std::size(kTables));
    // Each table as its own dump writes it.
    for (std::size_t t = 0; t < std::size(kTables); ++t) {
        const auto one =
            nlohmann::json::parse(cli({"dump", kTables[t], image, "--format", "json"}).out);
        EXPECT_EQ(doc["tables"][t], one) << kTables[t];
    }
    // Unchanged, it changes nothing.
    auto r = cli({"apply", image, dir.file("all.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nothing to change\n");
    // A mod of three tables, as jq would write it.
    doc["tables"][0]["records"][3]["strength"] = 2;
    doc["tables"][1]["records"][44]["price"] = 1;
    doc["tables"][1]["records"][45]["price"] = 2;
    doc["tables"][5]["records"][0]["level"] = 42;
    writeAll(dir.file("mod.json"), doc.dump(2));
    r = cli({"apply", image, dir.file("mod.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
    EXPECT_NE(r.out.find("classes 3 ハイロード↓: strength 14 → 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("enemies C01-B0-U00"), std::string::npos) << r.out;
    EXPECT_EQ(historyLines(image), 1);
    EXPECT_NE(cli({"history", image}).out.find("apply mod.json: 1 class, 2 items, 1 enemy  ("),
              std::string::npos);
    // One undo takes the whole mod back.
    r = cli({"undo", image});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(everyTable(image), before);

    // A problem in any table: nothing of any is written, each problem named.
    doc["tables"][3]["records"][2]["hp_growth"] = 999;
    doc["tables"][1]["records"][0]["type"] = "no such type";
    writeAll(dir.file("bad.json"), doc.dump(2));
    r = cli({"apply", image, dir.file("bad.json")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("hp_growth: \"999\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("type: \"no such type\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(everyTable(image), before);
    EXPECT_EQ(historyLines(image), 1);  // the undone mod

    // Files that are no whole mod: refused, nothing written.
    const struct {
        std::string text, said;
    } wrong[] = {
        {R"({"tables": [{"table": "items", "records": []}, {"table": "items", "records": []}]})",
         "items is given twice"},
        {R"({"tables": [{"table": "items", "records": []}, {"records": []}]})",
         "a JSON dump needs \"table\""},
        {R"({"table": "items", "tables": []})", "\"tables\" holds the tables of a file of several"},
        {R"({"tables": [{"table": "items", "records": []}, {"table": "changeset", "records": []}]})",
         "a changeset is a file of its own"},
    };
    for (const auto& w : wrong) {
        writeAll(dir.file("wrong.json"), w.text);
        r = cli({"apply", image, dir.file("wrong.json")});
        EXPECT_EQ(r.status, 1) << w.text;
        EXPECT_NE(r.err.find(w.said), std::string::npos) << w.text << "\n" << r.err;
    }
    EXPECT_EQ(everyTable(image), before);
}

TEST(WholeMod, SeveralFilesApplyAsOneEditAndADirectoryHoldsEveryTable) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const std::string before = everyTable(image);
    const std::string mod = dir.file("mod") + "/";
    for (const char* format : {"tsv", "csv"}) {
        SCOPED_TRACE(format);
        auto r = cli({"dump", "--all", image, "-o", mod, "--format", format});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* t : kTables) {
            const std::string path = mod + t + "." + format;
            ASSERT_TRUE(exists(path)) << path;
            EXPECT_EQ(readAll(path), cli({"dump", t, image, "--format", format}).out) << t;
        }
    }
    // Two tables edited, the others given unchanged: one edit, named by its files.
    writeAll(mod + "items.tsv", "items\tprice\n45\t1\n46\t2\n");
    writeAll(mod + "growth.tsv", "growth\thp_growth\n3\t1\n");
    std::vector<std::string> args{"apply", image};
    for (const char* t : kTables) args.push_back(mod + t + ".tsv");
    auto r = cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    const std::string history = cli({"history", image}).out;
    EXPECT_NE(history.find("apply classes.tsv, items.tsv, allies.tsv, growth.tsv, "
                           "personal-weapons.tsv, enemies.tsv: 2 items, 1 growth record  ("),
              std::string::npos)
        << history;
    EXPECT_EQ(historyLines(image), 1);
    ASSERT_EQ(cli({"undo", image}).status, 0);
    EXPECT_EQ(everyTable(image), before);

    // A bad cell in the last file: nothing of the first is written either.
    writeAll(dir.file("bad.tsv"), "classes\tstrength\n3\t-99\n");
    r = cli({"apply", image, mod + "items.tsv", dir.file("bad.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(dir.file("bad.tsv") + ": line 2, strength: \"-99\""), std::string::npos)
        << r.err;
    // What the files bring in together is checked as one change: --no-new-errors refuses the
    // whole of it.
    writeAll(dir.file("faults.tsv"), "allies\tname\tweapon_slot\tslot5_locked\n0\t\t5\t1\n");
    r = cli({"apply", image, mod + "items.tsv", dir.file("faults.tsv"), "--no-new-errors"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("introduces 1 error (--no-new-errors): nothing was written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(everyTable(image), before);
    // A table twice, a changeset among dumps, a missing file: refused.
    r = cli({"apply", image, mod + "items.tsv", mod + "items.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("items is given twice (" + mod + "items.tsv, " + mod + "items.csv)"),
              std::string::npos)
        << r.err;
    const std::string other = dir.file("other.iso");
    ASSERT_EQ(cli({"demo", other}).status, 0);
    writeAll(dir.file("e.tsv"), "classes\tstrength\n3\t2\n");
    ASSERT_EQ(cli({"apply", other, dir.file("e.tsv")}).status, 0);
    ASSERT_EQ(cli({"diff", image, other, "-o", dir.file("cs.tsv")}).status, 0);
    r = cli({"apply", image, mod + "items.tsv", dir.file("cs.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a changeset is applied on its own"), std::string::npos) << r.err;
    r = cli({"apply", image, mod + "items.tsv", dir.file("missing.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(everyTable(image), before);
    // --all takes the image alone, and several tables go into JSON or a directory only.
    EXPECT_EQ(cli({"dump", "--all", "items", image}).status, 2);
    r = cli({"dump", "--all", image, "-o", dir.file("all.tsv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--all writes every table into one JSON file"), std::string::npos)
        << r.err;
    EXPECT_FALSE(exists(dir.file("all.tsv")));
}
