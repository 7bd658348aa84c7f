// Several changesets applied in order as one edit: the fields two mods change to different values
// listed and settled by the order or a resolution file, fields changed alike passed over, the
// target's own edits named, a mod list, and hostile resolution files and lists refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

namespace {

// Every record of every table with its token, which stands for the record's bytes.
std::string everyRecord(const std::string& image) {
    return cli({"dump", "--all", image, "--format", "json"}).out;
}

// The edits history lists: its lines but the first and the records indented under each edit.
int historyLines(const std::string& image) {
    std::istringstream out(cli({"history", image}).out);
    int edits = -1;
    for (std::string line; std::getline(out, line);) edits += line.starts_with("      ") ? 0 : 1;
    return edits;
}

std::int64_t stamp(const std::string& path) {
    return std::filesystem::last_write_time(path).time_since_epoch().count();
}

// Three mods made from the demo image, as changesets in three formats. All three change items 1
// base_attack (18 in the demo), each to its own value; A and B change items 1 weight alike.
struct Mods {
    TempDir dir;
    std::string plain = dir.file("plain.iso");
    std::string a = dir.file("a.json"), b = dir.file("b.csv"), c = dir.file("c.tsv");

    Mods() {
        EXPECT_EQ(cli({"demo", plain}).status, 0);
        make(a, {"items\tbase_attack\tweight\n1\t20\t8\n", "classes\tstrength\n0\t15\n"});
        make(b, {"items\tbase_attack\tweight\n1\t25\t8\n2\t9\t\n"});
        make(c, {"items\tbase_attack\n1\t30\n", "enemies\tlevel\nC01-B0-U00\t33\n"});
    }
    // A demo image with the dumps applied (each call a new file, whatever its name).
    std::string image(const std::string& name, const std::vector<std::string>& dumps) const {
        const std::string path = dir.file(std::to_string(++m_made) + "-" + name);
        EXPECT_EQ(cli({"demo", path}).status, 0);
        for (const std::string& d : dumps) {
            writeAll(dir.file("edit.tsv"), d);
            const ProcessResult r = cli({"apply", path, dir.file("edit.tsv")});
            EXPECT_EQ(r.status, 0) << r.err;
        }
        return path;
    }
    void make(const std::string& mod, const std::vector<std::string>& dumps) const {
        const std::string modded = image("modded.iso", dumps);
        const ProcessResult r = cli({"diff", plain, modded, "-o", mod});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // What the stack makes where items 1 base_attack becomes `attack`.
    std::string expected(const std::string& attack) const {
        return everyRecord(image(
            "expected.iso", {"items\tbase_attack\tweight\n1\t" + attack + "\t8\n2\t9\t\n",
                             "classes\tstrength\n0\t15\n", "enemies\tlevel\nC01-B0-U00\t33\n"}));
    }

private:
    mutable int m_made = 0;
};

}  // namespace

TEST(ModStack, ConflictsBetweenModsAreListedAndSettledByOrderOrPick) {
    Mods mods;
    const std::string target = mods.image("target.iso", {});
    const std::string plain = everyRecord(target);
    const auto time = stamp(target);
    // Unsettled: the one field the mods disagree on is named with each mod's value and the one
    // that would win; the weight, which two change alike, is none. Nothing is written, not even
    // a journal entry.
    for (const bool dryRun : {false, true}) {
        std::vector<std::string> args{"apply", target, mods.a, mods.b, mods.c};
        if (dryRun) args.push_back("--dry-run");
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.status, 1);
        // What the image is to the mods is said first, nothing of what would change.
        EXPECT_EQ(r.out, target + ": a.json's base (its tables are those the mod was made from)\n");
        EXPECT_EQ(r.err,
                  "orvane-cli: conflict between mods: items 1 ダガー, base_attack: the image holds "
                  "18; " +
                      mods.a + " 20, " + mods.b + " 25, " + mods.c + " 30; the last, " + mods.c +
                      ", would win\n"
                      "orvane-cli: 1 conflict(s) between mods: nothing was written; --last takes "
                      "the later mod's value (as a load order does), --first the earlier one's, "
                      "--resolve FILE the one picked for each field\n");
    }
    EXPECT_EQ(everyRecord(target), plain);
    EXPECT_EQ(stamp(target), time);
    EXPECT_EQ(historyLines(target), 0);

    // Each way of settling: what is said of the field, and the value it takes; the rest of all
    // three mods lands as well, as one edit that one undo takes back.
    const std::string resolution = mods.dir.file("pick.tsv");
    const struct {
        std::vector<std::string> args;
        std::string pick;  // the resolution file's row, where there is one
        std::string said, attack;
    } cases[] = {
        {{"--last"}, "", "taken: " + mods.c + "'s 30 (--last)", "30"},
        {{"--first"}, "", "taken: " + mods.a + "'s 20 (--first)", "20"},
        {{"--resolve", resolution},
         "b.csv\t",
         "taken: " + mods.b + "'s 25 (resolution line 2)",
         "25"},
        {{"--resolve", resolution}, mods.b + "\t", "taken: " + mods.b + "'s 25", "25"},
        {{"--resolve", resolution}, "1\t", "taken: " + mods.a + "'s 20", "20"},
        {{"--resolve", resolution}, "\t22", "taken: 22 (resolution line 2)", "22"},
        // A pick wins over the order; the order settles what is not picked.
        {{"--resolve", resolution, "--last"}, "\t19", "taken: 19 (resolution line 2)", "19"},
    };
    for (const auto& k : cases) {
        writeAll(resolution,
                 "resolution\ttable\tname\tfield\tmod\tvalue\n1\titems\tダガー\tbase_"
                 "attack\t" +
                     k.pick + "\n");
        std::vector<std::string> args{"apply", target, mods.a, mods.b, mods.c};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const ProcessResult r = cli(args);
        ASSERT_EQ(r.status, 0) << k.pick << r.err;
        // The JSON changeset names its base, which the target is; the others name none.
        EXPECT_EQ(r.out.rfind(target + ": a.json's base (its tables are those the mod was made "
                                       "from)\nclasses 0 ",
                              0),
                  0u)
            << r.out;
        EXPECT_NE(r.err.find(k.said), std::string::npos) << k.pick << "\n" << r.err;
        EXPECT_NE(r.out.find("items 1 ダガー: base_attack 18 → " + k.attack + ", weight 7 → 8\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("1 field(s) set alike by several mods\n"), std::string::npos) << r.out;
        EXPECT_EQ(everyRecord(target), mods.expected(k.attack)) << k.pick;
        const std::string history = cli({"history", target}).out;
        EXPECT_NE(history.find("apply a.json, b.csv, c.tsv: 1 class, 2 items, 1 enemy of 3 "
                               "changesets"),
                  std::string::npos)
            << history;
        ASSERT_EQ(cli({"undo", target}).status, 0);
        EXPECT_EQ(everyRecord(target), plain) << k.pick;
    }
    // A pick of a field the mods agree on is taken too, and said as a pick.
    writeAll(resolution, "resolution,table,field,value\r\n1,items,weight,6\r\n");
    ProcessResult r =
        cli({"apply", target, mods.a, mods.b, mods.c, "--last", "--resolve", resolution});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("orvane-cli: picked: items 1 ダガー, weight: the image holds 7; " +
                         mods.a + " 8, " + mods.b + " 8; taken: 6 (resolution line 2)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("items 1 ダガー: base_attack 18 → 30, weight 7 → 6\n"), std::string::npos)
        << r.out;
    ASSERT_EQ(cli({"undo", target}).status, 0);
    EXPECT_EQ(everyRecord(target), plain);
    // A stack changes nothing where the image holds all of it already.
    ASSERT_EQ(cli({"apply", target, mods.a, mods.b, mods.c, "--last"}).status, 0);
    const ProcessResult again = cli({"apply", target, mods.a, mods.b, mods.c, "--last"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("nothing to change"), std::string::npos) << again.out;
    EXPECT_EQ(historyLines(target), static_cast<int>(std::size(cases)) + 2);  // one edit each
}

// The target's own edits against the mods' base are conflicts, settled by --theirs or --ours; a
// value one of the mods has (the target has that mod already) is none.
TEST(ModStack, TheTargetsOwnEditsAreConflictsToo) {
    Mods mods;
    const std::string target =
        mods.image("target.iso", {"items\tweight\tprice\n1\t11\t4242\n"});  // price: no mod's
    const std::string before = everyRecord(target);
    ProcessResult r = cli({"apply", target, mods.a, mods.b, "--last"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("orvane-cli: " + mods.b +
                         ": conflict: line 3: items 1 ダガー, weight: the image holds 11, the "
                         "changeset changes 7 → 8\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 conflict(s): nothing was written; --theirs takes the mods' values"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(everyRecord(target), before);
    // --ours keeps 11, --theirs takes 8; the price no mod changes stays either way.
    for (const auto& [flag, weight] : {std::pair{"--ours", "11"}, std::pair{"--theirs", "8"}}) {
        r = cli({"apply", target, mods.a, mods.b, "--last", flag});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(everyRecord(target),
                  everyRecord(mods.image(
                      "expected.iso", {std::string("items\tbase_attack\tweight\tprice\n1\t25\t") +
                                           weight + "\t4242\n2\t9\t\t\n",
                                       "classes\tstrength\n0\t15\n"})))
            << flag;
        ASSERT_EQ(cli({"undo", target}).status, 0);
        EXPECT_EQ(everyRecord(target), before);
    }
    // A target that has mod A already: A's values are known to the stack, so B's win with
    // --last and nothing else is touched.
    const std::string hasA = mods.image("has-a.iso", {});
    ASSERT_EQ(cli({"apply", hasA, mods.a}).status, 0);
    r = cli({"apply", hasA, mods.a, mods.b, "--last"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              hasA +
                  ": not a.json's base (its tables differ from those the mod was made from)\n"
                  "items 1 ダガー: base_attack 20 → 25\n"
                  "items 2 ポイズンダガー: base_attack 4 → 9\n"
                  "1 field(s) set alike by several mods\n"
                  "2 field(s) already as the mods have them\n");
    // A mod made on top of A (its before is A's after): the two disagree, and with --last the
    // later one's value is written over the base, which is no edit of the image's own.
    const std::vector<std::string> editsA{"items\tbase_attack\tweight\n1\t20\t8\n",
                                          "classes\tstrength\n0\t15\n"};
    std::vector<std::string> editsAD = editsA;
    editsAD.push_back("items\tbase_attack\n1\t40\n");
    const std::string onA = mods.dir.file("on-a.json");
    ASSERT_EQ(
        cli({"diff", mods.image("a.iso", editsA), mods.image("ad.iso", editsAD), "-o", onA}).status,
        0);
    const std::string plainTarget = mods.image("plain-target.iso", {});
    r = cli({"apply", plainTarget, mods.a, onA});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("base_attack: the image holds 18; " + mods.a + " 20, " + onA + " 40"),
              std::string::npos)
        << r.err;
    r = cli({"apply", plainTarget, mods.a, onA, "--last"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("items 1 ダガー: base_attack 18 → 40, weight 7 → 8\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err.find("conflict: line"), std::string::npos) << r.err;
    // A change of the stack is checked as one: --no-new-errors refuses what it brings in.
    const std::string faults = mods.dir.file("faults.json");
    mods.make(faults, {"allies\tname\tweapon_slot\tslot5_locked\n0\t\t5\t1\n"});
    const std::string target2 = mods.image("target2.iso", {});
    const std::string plain = everyRecord(target2);
    r = cli({"apply", target2, mods.a, faults, "--no-new-errors"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("introduces 1 error (--no-new-errors): nothing was written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(everyRecord(target2), plain);
}

TEST(ModStack, AModListIsTheOrderAsTheCommandLineGivesIt) {
    Mods mods;
    const std::string target = mods.image("target.iso", {});
    std::filesystem::create_directory(mods.dir.file("lists"));
    // Relative to the list's own directory; comments, blank lines, spaces, CRLF, a byte-order
    // mark; the files after the list come after its mods.
    const std::string list = mods.dir.file("lists/order.txt");
    writeAll(list,
             "\xEF\xBB\xBF# my load order\r\n\r\n  ../a.json  \r\n\t# b next\r\n../b.csv\r\n");
    ProcessResult r = cli({"apply", target, "--mods", list, mods.c, "--last"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(everyRecord(target), mods.expected("30"));
    EXPECT_EQ(historyLines(target), 1);
    ASSERT_EQ(cli({"undo", target}).status, 0);
    // UTF-16, as Notepad saves "Unicode", with an absolute path.
    std::string utf16 = "\xFF\xFE";
    for (const char ch : mods.c + "\n" + mods.a + "\n") utf16 += {ch, '\0'};
    writeAll(list, utf16);
    r = cli({"apply", target, "--mods", list, "--last"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("taken: " + mods.a + "'s 20 (--last)"), std::string::npos) << r.err;
}

// Resolution files and mod lists that are wrong or hostile, and files that do not go together:
// each refused with its reason, and nothing written.
TEST(ModStack, WrongOrHostileResolutionsListsAndStacksWriteNothing) {
    Mods mods;
    const std::string target = mods.image("target.iso", {});
    const std::string before = everyRecord(target);
    const auto time = stamp(target);
    const std::string head = "resolution\ttable\tfield\tmod\tvalue\n";
    const std::string pick = mods.dir.file("pick.tsv");
    const struct {
        std::string text, said;
    } resolutions[] = {
        {"changeset\ttable\tfield\tafter\n1\titems\tweight\t8\n",
         "pick.tsv: line 1: \"changeset\": a resolution file, whose first column is headed "
         "\"resolution\""},
        {"resolution\ttable\tfield\tmod\tcolour\n", "colour: \"\": no such column in a resolution"},
        {"resolution\ttable\tmod\n1\titems\t1\n", "needs the columns table and field"},
        {"resolution\ttable\tfield\n1\titems\tweight\n",
         "needs the column mod or the column value"},
        {head + "1\titems\tbase_attack\t1\t20\n", "line 2, value: \"1 / 20\": a mod or a value"},
        {head + "1\titems\tbase_attack\t\t\n", "line 2, mod: \"\": a mod or a value"},
        {head + "1\titems\tbase_attack\td.json\t\n", "line 2, mod: \"d.json\": one of the mods: "},
        {head + "1\titems\tbase_attack\t0\t\n", "mod: \"0\": a mod's place in the order, 1–3"},
        {head + "1\titems\tbase_attack\t4\t\n", "mod: \"4\": a mod's place in the order, 1–3"},
        {head + "1\titems\tbase_attack\t99999999999999999999999\t\n",
         "a mod's place in the order, 1–3"},
        {head + "1\titems\tbase_attack\t-1\t\n", "mod: \"-1\": one of the mods: "},
        {head + "0\tclasses\tstrength\tb.csv\t\n",
         "mod: \"b.csv\": a mod that changes the field: " + mods.a},
        {head + "3\titems\tweight\t1\t\n",
         "field: \"items 3 weight\": a field one of the mods changes"},
        {head + "1\tweapons\tweight\t1\t\n", "a field one of the mods changes"},
        {head + "1\titems\tcolour\t1\t\n", "a field one of the mods changes"},
        {head + "999\titems\tweight\t1\t\n", "a field one of the mods changes"},
        {head + "1\titems\tweight\t\t300\n", "line 2, weight: \"300\": a whole number 0–30"},
        {head + "1\titems\tweight\t\tsharp\n", "line 2, weight: \"sharp\""},
        {head + "1\titems\tweight\t1\t\n1\titems\tweight\t2\t\n",
         "line 3, field: \"items 1 weight\": each field once: it was picked on line 2"},
        {"{\"table\": \"resolution\", \"records\": [", "not JSON"},
        {"{\"table\": \"resolution\", \"records\": [{\"record\": 1, \"table\": \"items\", "
         "\"field\": \"weight\", \"mod\": [1]}]}",
         "\"mod\" is no value"},
        {"resolution\ttable\tfield\tmod\n1\titems\tweight\t\xb0\xa1\n", "is not UTF-8 text"},
        {std::string("\0\x01\x02\xff\xfe", 5), ""},
    };
    for (const auto& k : resolutions) {
        writeAll(pick, k.text);
        const ProcessResult r =
            cli({"apply", target, mods.a, mods.b, mods.c, "--resolve", pick, "--last"});
        EXPECT_EQ(r.status, 1) << k.text;
        EXPECT_NE(r.err.find(k.said), std::string::npos) << k.text << "\n" << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << k.text << "\n" << r.err;
        EXPECT_EQ(r.out, "") << k.text;
    }
    // Two mods of one file name, in two directories: a pick by that name is refused.
    std::filesystem::create_directory(mods.dir.file("other"));
    const std::string twin = mods.dir.file("other/a.json");
    std::filesystem::copy_file(mods.a, twin);
    writeAll(pick, head + "1\titems\tweight\ta.json\t\n");
    ProcessResult r = cli({"apply", target, mods.a, twin, "--resolve", pick});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("mod: \"a.json\": one mod: that name is the file of several"),
              std::string::npos)
        << r.err;

    // Mod lists.
    const std::string list = mods.dir.file("list.txt");
    const struct {
        std::string text, said;
    } lists[] = {
        {"# nothing but comments\n\n", "list.txt: the mod list names no changeset"},
        {"a.json\nmissing.json\n", "missing.json: no such file"},
        {"a.json\nb\x01.csv\n", "line 2 is no file name (it holds control characters)"},
        {"a.json\n\xb0\xa1.csv\n", "line 2 is not UTF-8 text"},
        {"a.json\n.\n", "is a directory"},
        {"a.json\nplain.iso\n", "plain.iso"},
    };
    for (const auto& k : lists) {
        writeAll(list, k.text);
        r = cli({"apply", target, "--mods", list, "--last"});
        EXPECT_EQ(r.status, 1) << k.text;
        EXPECT_NE(r.err.find(k.said), std::string::npos) << k.text << "\n" << r.err;
    }
    r = cli({"apply", target, "--mods", mods.dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a directory"), std::string::npos) << r.err;
    EXPECT_EQ(cli({"apply", target}).status, 2);

    // A bad row in the second mod names that file and line; a dump among changesets, and the
    // order's flags with dumps, are refused.
    const std::string bad = mods.dir.file("bad.tsv");
    writeAll(bad,
             "changeset\ttable\tfield\tbefore\tafter\n1\titems\tweight\t7\t8\n"
             "2\titems\tweight\t5\t300\n");
    r = cli({"apply", target, mods.a, bad, "--last"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ": line 3, weight: \"300\""), std::string::npos) << r.err;
    const std::string dump = mods.dir.file("dump.tsv");
    writeAll(dump, "items\tweight\n1\t9\n");
    for (const auto& files : {std::vector<std::string>{mods.a, dump, "--last"},
                              std::vector<std::string>{dump, mods.a, "--last"}}) {
        std::vector<std::string> args{"apply", target};
        args.insert(args.end(), files.begin(), files.end());
        r = cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(
            r.err.find(mods.a + ": a changeset is applied on its own or with other changesets, not "
                                "with dumps"),
            std::string::npos)
            << r.err;
    }
    for (const char* flag : {"--last", "--first"}) {
        r = cli({"apply", target, dump, flag});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("settle conflicts between changesets applied together; " + dump +
                             " is a dump"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(cli({"apply", target, mods.a, mods.b, "--last", "--first"}).status, 2);
    EXPECT_EQ(everyRecord(target), before);
    EXPECT_EQ(stamp(target), time);
    EXPECT_EQ(historyLines(target), 0);
}
