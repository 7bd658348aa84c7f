// find and where-used on the demo image, checked against the table dumps read independently.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "CliRun.h"
#include "core/lists/NameLists.h"
#include "support/TestImage.h"

using namespace orvane::test;
using nlohmann::json;

namespace {

// Runs find and where-used through the command line on a freshly made demo image and checks what
// they print, their exit status and their error text. Each test makes its own image, so none
// depends on another. JSON answers are reduced to sets of table, record and third column, which
// leaves row order out of the comparison. For where-used the expected set is built by scanning the
// JSON that dump prints for five tables, so two separate commands have to agree.
struct Demo {
    TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this one
    // calls dir.file().
    std::string image = dir.file("demo.iso");
    Demo() { EXPECT_EQ(cli({"demo", image}).status, 0); }
    json dump(const std::string& table) const {
        const ProcessResult r = cli({"dump", table, image, "--format", "json"});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns json. After a failed dump the parse below still runs and throws if
        // the output is not JSON.
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
};

using Row = std::tuple<std::string, std::string, std::string>;  // table, record, field

// Brings both kinds of record key to text, so that sets from different tables compare:
// "C01-B0-U00" stays as it is, the number 45 becomes "45".
std::string keyOf(const json& record) {
    return record["record"].is_string() ? record["record"].get<std::string>()
                                        : std::to_string(record["record"].get<long>());
}

// The rows of a where-used or find answer in JSON.
std::set<Row> rowsOf(const std::string& text, const char* third) {
    std::set<Row> out;
    // Held in a named variable because the loop walks a reference into it; looping over
    // json::parse(text)["records"] directly could leave that reference dangling.
    const json parsed = json::parse(text);
    for (const json& r : parsed["records"])
        out.insert({r["table"].get<std::string>(), keyOf(r), r.value(third, std::string())});
    return out;
}

}  // namespace

TEST(Find, NamesAreFoundHoweverTheyAreTyped) {
    Demo demo;
    const ProcessResult plain = cli({"find", demo.image, "ソード"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), "find\ttable\tname");
    // The newline in front and the tabs pin the whole row, so a record 145 could not pass for 45.
    EXPECT_NE(plain.out.find("\n45\titems\tサンダーソード\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("\n13\titems\tソードブレイカー\n"), std::string::npos) << plain.out;
    // The same records for hiragana, half-width katakana and spaces around.
    for (const char* typed : {"そーど", "ｿｰﾄﾞ", "  ソード "})
        EXPECT_EQ(cli({"find", demo.image, typed}).out, plain.out) << typed;

    // A key as the table commands print it; a table named; the output forms of dump.
    ProcessResult r = cli({"find", demo.image, "45", "--table", "items"});
    EXPECT_EQ(r.out, "find\ttable\tname\n45\titems\tサンダーソード\n");
    r = cli({"find", demo.image, "C01-B0-U00", "--table", "enemies", "--format", "json"});
    EXPECT_EQ(rowsOf(r.out, "name").size(), 1u) << r.out;
    EXPECT_EQ(json::parse(r.out)["records"][0]["record"], "C01-B0-U00");
    r = cli({"find", demo.image, "サンダーソード", "--format", "csv"});
    // The CSV form starts with a UTF-8 byte order mark and ends its lines in CRLF. The literal is
    // split after \xBF because the "f" of "find" is a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ(r.out,
              "\xEF\xBB\xBF"
              "find,table,name\r\n45,items,サンダーソード\r\n");

    // Nothing found: said, an empty sheet, not a failure; a table that is none is refused.
    r = cli({"find", demo.image, "存在しない名前"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "find\ttable\tname\n");
    EXPECT_NE(r.err.find("nothing is named like"), std::string::npos);
    r = cli({"find", demo.image, "ソード", "--table", "weapons"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no table 'weapons'"), std::string::npos) << r.err;
}

// Every use where-used names is one the dumps show, and every one the dumps show is named.
TEST(WhereUsed, AgreesWithTheDumps) {
    Demo demo;
    const json allies = demo.dump("allies"), enemies = demo.dump("enemies"),
               weapons = demo.dump("personal-weapons"), classes = demo.dump("classes"),
               growth = demo.dump("growth");
    const json& first = allies["records"][0];
    // Gathers each field of the five dumps for which holds(field, value) is true. The columns that
    // identify a record are passed over, since they are not uses of anything.
    const auto collect = [&](const std::function<bool(const std::string&, const json&)>& holds) {
        std::set<Row> out;
        for (const auto& [name, table] : {std::pair{"allies", &allies},
                                          {"enemies", &enemies},
                                          {"personal-weapons", &weapons},
                                          {"classes", &classes},
                                          {"growth", &growth}}) {
            for (const json& record : (*table)["records"]) {
                for (const auto& [field, value] : record.items()) {
                    if (field != "record" && field != "name" && field != "chapter" &&
                        holds(field, value))
                        out.insert({name, keyOf(record), field});
                }
            }
        }
        return out;
    };
    // The names looked up come from the first ally, so the item, class and portrait cases each
    // have at least that one use to find.
    const std::string item = first["slot1_item"], className = first["class"];
    const long portrait = first["portrait"];
    const struct {
        std::vector<std::string> args;
        std::set<Row> expected;
    } cases[] = {
        {{"item", item}, collect([&](const std::string& f, const json& v) {
             // Takes in slot1_item and its like as well as a plain item column. The is_string test
             // comes before get, which throws on a value of another type.
             return (f.ends_with("_item") || f == "item") && v.is_string() &&
                    v.get<std::string>() == item;
         })},
        {{"class", className}, collect([&](const std::string& f, const json& v) {
             return f == "class" && v.is_string() && v.get<std::string>() == className;
         })},
        {{"portrait", std::to_string(portrait)}, collect([&](const std::string& f, const json& v) {
             return f == "portrait" && v == portrait;
         })},
        {{"skill", "3"}, collect([&](const std::string& f, const json& v) {
             // A skill shows up in two ways: as a flag column, skill_3 equal to 1, or by name in a
             // learned…_skill column, where number 3 is index 3 of skillNames().
             return (f == "skill_3" && v == 1) ||
                    (f.starts_with("learned") && f.ends_with("_skill") &&
                     v == orvane::core::skillNames()[3]);
         })},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"where-used", demo.image};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--format", "json"});
        const ProcessResult r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Without this, an empty expectation would match an empty answer and the case would prove
        // nothing.
        EXPECT_FALSE(c.expected.empty()) << c.args[0];
        EXPECT_EQ(rowsOf(r.out, "field"), c.expected) << c.args[0] << " " << c.args[1];
    }
}

TEST(WhereUsed, WhatIsLookedUpMustNameOneThing) {
    Demo demo;
    const struct {
        std::vector<std::string> args;
        // 1 where the kind is known but the value names no single thing, 2 where the kind itself
        // is not one where-used takes.
        int status;
        // A part of the error text; the numbers tried, 0, 643 and 687, lie just outside the ranges
        // it states.
        const char* said;
    } cases[] = {
        {{"item", "ソード"},
         1,
         "more than one item is named like \"ソード\": give its number (13 ソードブレイカー"},
        {{"item", "643"}, 1, "an item number 1–642"},
        {{"item", "0"}, 1, "an item number 1–642"},
        {{"class", "存在しない"}, 1, "no class is named like"},
        {{"portrait", "687"}, 1, "a portrait number 0–686"},
        {{"portrait", "ロード"}, 1, "a portrait number 0–686"},
        {{"item", "バルムンク"},
         1,
         "more than one item is named like \"バルムンク\": give its number (59"},
        {{"class", "ランスナイト (25)"}, 1, "no class is named like \"ランスナイト (25)\""},
        {{"weapon", "1"}, 2, "weapon"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"where-used", demo.image};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // A refusal leaves stdout empty, without even a header row.
        EXPECT_EQ(r.out, "");
    }
}

// A name several records share, written with its number as dumps write it, finds that record.
TEST(Find, ANameWithItsNumberFindsThatRecordAlone) {
    Demo demo;
    auto r = cli({"find", demo.image, "バルムンク (75)"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "find\ttable\tname\n75\titems\tバルムンク\n");
    // Full-width parentheses around the number are taken like the ASCII ones above.
    r = cli({"find", demo.image, "ランスナイト（26）", "--table", "classes"});
    EXPECT_EQ(r.out, "find\ttable\tname\n26\tclasses\tランスナイト\n");
    // A number whose record has another name finds nothing of that form.
    r = cli({"find", demo.image, "ランスナイト (25)", "--table", "classes"});
    EXPECT_EQ(r.out, "find\ttable\tname\n");
    // The bare name is refused as ambiguous in the test above; with its number where-used accepts
    // it.
    r = cli({"where-used", demo.image, "item", "バルムンク (59)"});
    EXPECT_EQ(r.status, 0) << r.err;
}
