// The allies and growth tables through dump, apply, diff and restore on the demo image.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRun.h"
#include "core/character/CharacterTable.h"
#include "core/lists/NameLists.h"
#include "core/text/Gbk.h"
#include "core/unit/UnitRecord.h"
#include "support/TestImage.h"

using namespace orvane::test;
namespace core = orvane::core;
namespace chartable = core::chartable;

namespace {

// A fresh demo image for one test. `dir` has to stay declared before `path`, whose initializer
// calls it, and the constructor body needs both.
struct DemoImage {
    TempDir dir;
    std::string path = dir.file("demo.iso");
    DemoImage() { EXPECT_EQ(cli({"demo", path}).status, 0); }
    // Everything the two tables cover, and their reference copies.
    std::string tables() const {
        // The character table comes first and the growth table follows at index kTableBytes. Tests
        // that turn a string index back into an image offset rely on this order.
        return readRange(path, chartable::kTableOffset, chartable::kTableBytes) +
               readRange(path, chartable::kGrowthOffset, chartable::kGrowthTableBytes);
    }
    // Same order and lengths as tables(), so the two strings can be compared directly.
    std::string references() const {
        return readRange(path, chartable::kBackupOffset, chartable::kTableBytes) +
               readRange(path, chartable::kGrowthBackupOffset, chartable::kGrowthTableBytes);
    }
    // The extension of `file` picks the format, TSV or JSON. The file stays in `dir`, where a test
    // can apply it again later.
    std::string dump(const std::string& table, const std::string& file = "d.tsv") const {
        const auto r = cli({"dump", table, path, "-o", dir.file(file)});
        EXPECT_EQ(r.status, 0) << r.err;
        return readAll(dir.file(file));
    }
    // The status is left to the caller, because many tests expect the dump to be refused.
    ProcessResult apply(const std::string& text, const std::string& file = "e.tsv") const {
        writeAll(dir.file(file), text);
        return cli({"apply", path, dir.file(file)});
    }
};

using Row = std::map<std::string, std::string>;
// A TSV dump as rows of cells by column name, keyed by record number.
std::map<std::string, Row> parseTsv(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> header;
    std::map<std::string, Row> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, '\t');) cells.push_back(c);
        // std::getline gives no last cell when the line ends in a tab: "1\t\t" yields "1" and ""
        // though it has three columns. Without this the last column would be missing from the row
        // and at() would throw.
        if (line.back() == '\t') cells.emplace_back();
        // The first line names the columns. Its first cell heads the key column, which is why the
        // cells of a row are stored from index 1.
        if (header.empty()) {
            header = cells;
            continue;
        }
        Row& row = rows[cells[0]];
        for (std::size_t i = 1; i < cells.size(); ++i) row[header[i]] = cells[i];
    }
    return rows;
}

}  // namespace

TEST(AllyTableCommands, DumpListsTheAlliesWithSlotsInventoriesAndGrowth) {
    DemoImage image;
    const auto rows = parseTsv(image.dump("allies"));
    ASSERT_EQ(rows.size(), 35u);
    EXPECT_EQ(rows.at("0").at("name"), "リース");
    EXPECT_EQ(rows.at("34").at("name"), "パラミティース");
    EXPECT_EQ(rows.at("0").at("name_index"), "82");  // the demo names sit on the growth lines
    // Allies 0 and 3 carry the bag in slot 3; 0, 3 and 6 have 2, 4 and 3 inventory entries.
    EXPECT_EQ(rows.at("0").at("slot3_item"), "携帯袋");
    EXPECT_EQ(rows.at("3").at("slot3_item"), "携帯袋");
    // How many inventory entries an ally has, including two allies with none.
    const struct {
        const char* ally;
        int entries;
    } inventories[] = {{"0", 2}, {"3", 4}, {"6", 3}, {"1", 0}, {"34", 0}};
    for (const auto& inv : inventories) {
        for (int k = 1; k <= 4; ++k) {
            const std::string uses =
                rows.at(inv.ally).at("inventory" + std::to_string(k) + "_uses");
            // The uses cell has to be empty exactly past the last entry: for ally 0, with 2
            // entries, cells 1 and 2 are filled while 3 and 4 are empty.
            EXPECT_EQ(uses.empty(), k > inv.entries) << "ally " << inv.ally << " entry " << k;
        }
    }
    for (const char* field : {"class", "slot1_item", "slot1_uses", "hp_growth", "sex",
                              "shield_growth", "learned1_skill", "horse", "skill_90"})
        EXPECT_TRUE(rows.at("0").contains(field)) << field;
    EXPECT_FALSE(rows.at("1").at("slot1_item").empty());

    // JSON leaves the fields an ally does not have out.
    const auto doc = nlohmann::json::parse(image.dump("allies", "d.json"));
    EXPECT_FALSE(doc["records"][1].contains("inventory1_item"));
    EXPECT_TRUE(doc["records"][3].contains("inventory4_item"));
    EXPECT_EQ(doc["records"][0]["slot3_item"], "携帯袋");

    // The growth table: every record, the allies' ones named.
    const auto growth = parseTsv(image.dump("growth"));
    // Records 0 to 1565, far more than the 35 allies.
    ASSERT_EQ(growth.size(), 1566u);
    EXPECT_EQ(growth.at("82").at("name"), "リース");
    EXPECT_EQ(growth.at("0").at("name"), "");
    // Ally 0 has name index 82, and growth record 82 is the same data, so both dumps must show the
    // same value.
    EXPECT_EQ(growth.at("82").at("hp_growth"), rows.at("0").at("hp_growth"));
}

TEST(AllyTableCommands, EditsLandOnTheirFieldsAndTheOldDumpPutsTheImageBack) {
    for (const std::string ext : {".tsv", ".json"}) {
        SCOPED_TRACE(ext);
        DemoImage image;
        const std::string before = image.tables();
        const std::string original = image.dump("allies", "orig" + ext);
        auto r = cli({"apply", image.path, image.dir.file("orig" + ext)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "nothing to change\n");

        const std::string edits =
            "allies\tlevel\tmagic\tslot2_item\tslot1_uses\tslot8_locked\tinventory3_uses\thorse\t"
            "hp_growth\tsex\tlearned6_skill\tskill_59\n"
            "3\t30\t-15\t\t255\t1\t7\tティコ\t100\t男性\t\t1\n"
            "20\t\t\tカトラス\t\t\t\t\t\t\t结界\t\n";
        r = image.apply(edits);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("allies 3 クリス: level"), std::string::npos) << r.out;
        const auto after = parseTsv(image.dump("allies"));
        const std::map<std::string, std::map<std::string, std::string>> wanted = {
            {"3",
             {{"level", "30"},
              {"magic", "-15"},
              {"slot1_uses", "255"},
              {"slot8_locked", "1"},
              {"inventory3_uses", "7"},
              {"horse", "ティコ"},
              {"hp_growth", "100"},
              {"sex", "男性"},
              {"skill_59", "1"}}},
            {"20", {{"slot2_item", "カトラス"}, {"learned6_skill", "结界"}}},
        };
        // Exactly the edited cells changed, and diff names them without "other bytes".
        r = cli({"diff", image.path, "allies"});
        EXPECT_EQ(r.out.find("other bytes"), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
        for (const auto& [ally, cells] : wanted) {
            for (const auto& [field, value] : cells) {
                EXPECT_EQ(after.at(ally).at(field), value) << ally << " " << field;
                EXPECT_NE(r.out.find(field + " "), std::string::npos) << field;
            }
        }
        // Ally 20's growth record is shared with the growth table.
        r = cli({"diff", image.path, "growth"});
        EXPECT_NE(r.out.find("growth 112 ペルスヴェル: learned6_skill"), std::string::npos)
            << r.out;

        // Only the two allies' blocks and growth records moved.
        const std::string changed = image.tables();
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == changed[i]) continue;
            const std::uint64_t at = i < chartable::kTableBytes
                                         ? chartable::kTableOffset + i
                                         : chartable::kGrowthOffset + (i - chartable::kTableBytes);
            bool inside = false;
            for (const int ally : {3, 20}) {
                const auto& row = chartable::kRows[static_cast<std::size_t>(ally)];
                const auto growth = chartable::growthOffset(row.growthIndex);
                inside |= (at >= row.blockOffset() &&
                           at < row.blockOffset() + static_cast<std::uint64_t>(row.blockLength)) ||
                          (at >= growth && at < growth + 32);
            }
            EXPECT_TRUE(inside) << std::hex << at;
        }

        // The dump taken before, whose records changed since, changes nothing of those later
        // changes; without its tokens it puts every byte back.
        r = cli({"apply", image.path, image.dir.file("orig" + ext)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "nothing to change\n");
        EXPECT_EQ(image.tables(), changed);
        writeAll(image.dir.file("orig" + ext), withoutTokens(original));
        r = cli({"apply", image.path, image.dir.file("orig" + ext)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(image.tables(), before);
        EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
    }
}

TEST(AllyTableCommands, ValuesOutsideThePageRangesAndMissingEntriesAreRefused) {
    DemoImage image;
    const std::string before = image.tables();
    // Most range cases sit one step past an end: 102 uses for 101, 256 for 255, level 0 for 1,
    // strength -16 for -15, record 35 for 34. The limit can differ between slots of one ally: slot
    // 2 stops at 101 where slot 1 goes to 255.
    const struct {
        const char* dump;
        const char* message;
    } cases[] = {
        {"allies\tinventory1_item\n1\t携帯袋\n",
         "inventory1_item: \"携帯袋\": nothing: allies 1 has no such field"},
        {"allies\tinventory3_uses\n0\t5\n", "nothing: allies 0 has no such field"},
        {"allies\tslot2_uses\n0\t102\n", "slot2_uses: \"102\": a whole number 0–101"},
        {"allies\tslot1_uses\n0\t256\n", "slot1_uses: \"256\": a whole number 0–255"},
        {"allies\tlevel\n0\t0\n", "level: \"0\": a whole number 1–30"},
        {"allies\tstrength\n0\t-16\n", "strength: \"-16\": a whole number -15–15"},
        {"allies\thorse_max_hp\n0\t1011\n", "horse_max_hp: \"1011\""},
        {"allies\tweapon_slot\n0\t9\n", "weapon_slot: \"9\": a whole number 0–8"},
        {"allies\tclass\n0\tno such class\n", "class: \"no such class\": an entry of its list"},
        {"allies\tname\tlevel\n35\tx\t3\n", "record: \"35\": a record number 0–34"},
        {"growth\tdagger_growth\n0\t11\n", "dagger_growth: \"11\": a whole number 0–10"},
        {"growth\tlearned1_level\n1565\t31\n", "learned1_level: \"31\""},
        {"growth\tsex\n5\t2\n", "sex: \"2\""},
        {"growth\thp_growth\n1566\t3\n", "record: \"1566\": a record number 0–1565"},
    };
    for (const auto& c : cases) {
        const auto r = image.apply(c.dump);
        EXPECT_EQ(r.status, 1) << c.dump;
        // The message has to name the field or record and the cell as typed, so the user can find
        // it in the dump.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    }
    // One comparison after the loop is enough, because a byte written by an earlier case would
    // still differ here.
    EXPECT_EQ(image.tables(), before);
}

TEST(AllyTableCommands, RestoreCopiesAnAllysBlockAndGrowthRecordOrEverything) {
    DemoImage image;
    const std::string before = image.tables();
    // A fresh demo image equals its reference copies. That is why a full restore, or a diff with
    // status 0, can stand for "as at the start" in these tests.
    ASSERT_EQ(before, image.references());
    // Two allies are edited so that restoring one can be told from restoring both. The empty last
    // cell leaves ally 4's inventory alone.
    auto r = image.apply("allies\tlevel\tsex\tinventory4_item\n3\t1\t女性\t0\n4\t2\t女性\t\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(image.apply("growth\thp_growth\n5\t1\n").status, 0);
    // Bytes of ally 3's block outside any field count too.
    const auto& row3 = chartable::kRows[3];
    {
        std::string block = readRange(image.path, row3.blockOffset(), 1);
        // XOR with a value other than zero changes the byte whatever it held, so the block is sure
        // to differ from its reference: 0x00 becomes 0x5A, and 0x5A becomes 0x00.
        block[0] = static_cast<char>(block[0] ^ 0x5A);
        writeRange(image.path, row3.blockOffset(), block);
    }
    r = cli({"diff", image.path, "allies"});
    EXPECT_NE(r.out.find("allies 3 クリス: level"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("other bytes"), std::string::npos) << r.out;

    r = cli({"restore", "allies", image.path, "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli({"diff", image.path});
    // The blank after the number matters: "allies 3" alone would also match allies 30 to 34.
    EXPECT_EQ(r.out.find("allies 3 "), std::string::npos) << r.out;
    // Restoring ally 3 has to reach growth record 123 as well, while ally 4 and growth record 5,
    // edited above, keep their changes.
    EXPECT_EQ(r.out.find("growth 123 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("allies 4 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("growth 5: hp_growth"), std::string::npos) << r.out;

    // "全部还原": the whole character table and the whole growth table, other units' too.
    r = cli({"restore", "allies", image.path, "--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(image.tables(), before);
    EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
    // A record number past the last ally is a wrong argument and ends with status 2, unlike a
    // refused dump, which ends with 1.
    EXPECT_EQ(cli({"restore", "allies", image.path, "35"}).status, 2);
}

TEST(AllyTableCommands, DemoCharListAgreesWithTheImageAndIsNeverReplaced) {
    DemoImage image;
    const std::string dir = image.dir.file("home");
    // The command does not create the folder it is given. It fails with 1, so the test makes the
    // folder itself before the next call.
    ASSERT_EQ(cli({"demo", "--lists", image.dir.file("missing/deeper")}).status, 1);
    std::filesystem::create_directories(dir);
    auto r = cli({"demo", "--lists", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("written"), std::string::npos);
    const std::string text = readAll(dir + "/CharList.txt");
    const auto lines = core::splitGbkLines(text);
    ASSERT_EQ(lines.size(), 1567u);
    // Lines count from 0, so index 82 is the line that ally 0's name index points to.
    EXPECT_FALSE(core::utf8ToGbk(lines[82]) == std::nullopt);
    // Each ally's name index in the image is the line that holds its name.
    const auto rows = parseTsv(image.dump("allies"));
    // at() throws when a name index lies past the end of the list, so such an index fails the test
    // as well.
    for (const auto& [ally, row] : rows)
        EXPECT_EQ(lines.at(std::stoul(row.at("name_index"))), row.at("name")) << ally;
    // A list already there is kept, byte for byte.
    writeAll(dir + "/CharList.txt", "mine\r\n");
    r = cli({"demo", "--lists", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("kept"), std::string::npos);
    EXPECT_EQ(readAll(dir + "/CharList.txt"), "mine\r\n");
}

TEST(AllyTableCommands, StoredValuesWithoutAnEntryStayAsReadWhenOtherFieldsChange) {
    DemoImage image;
    const auto& row = chartable::kRows[1];
    const std::uint64_t record = row.recordOffset;
    const std::uint64_t growth = chartable::growthOffset(row.growthIndex);
    // Stored low byte first: 11 02 is 0x0211 = 529, and BC 02 further down is 0x02BC = 700. The
    // explicit lengths matter for the zero byte, since a plain "\0" literal would make an empty
    // string.
    writeRange(image.path, record + 64, std::string("\x11\x02", 2));       // horse item 529
    writeRange(image.path, record + 7, std::string("\0", 1));              // class byte 0
    // The slot entries start at byte 176 of the record and slot 2 comes one entry of 8 bytes
    // later.
    writeRange(image.path, record + 176 + 8, std::string("\xBC\x02", 2));  // slot 2: item 700
    writeRange(image.path, growth + 26, std::string("\x5F", 1));           // learned skill byte 95
    // Taken after the odd values are planted, because these are the bytes that must survive.
    const std::string before = image.tables();

    const auto rows = parseTsv(image.dump("allies"));
    EXPECT_EQ(rows.at("1").at("horse"), "");  // no horse shown …
    // The dumped class is one below its byte, so 0 shows as -1, while the learned skill is one
    // above, so 95 shows as 96. A slot item without a list entry shows as its bare number.
    EXPECT_EQ(rows.at("1").at("class"), "-1");
    EXPECT_EQ(rows.at("1").at("slot2_item"), "700");
    EXPECT_EQ(rows.at("1").at("learned1_skill"), "96");

    // … and the whole row applied back with another level changes the level alone.
    auto r = cli({"apply", image.path, image.dir.file("d.tsv")});
    // d.tsv is the file the dump above has just written. The empty horse cell must leave item 529
    // in place and not clear it.
    EXPECT_EQ(r.out, "nothing to change\n") << r.err;
    r = image.apply(
        "allies\tlevel\thorse\tclass\tslot2_item\tlearned1_skill\n1\t29\t\t-1\t700\t96\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = before;
    // The level is byte 8 of the record. Taking off kTableOffset turns the image offset into an
    // index in the tables() string, and that single byte is the whole expected difference.
    expected[record + 8 - chartable::kTableOffset] = 29;
    EXPECT_EQ(image.tables(), expected);
}

TEST(AllyTableCommands, PersonalWeaponsCompareWithTheGamesTableAndRestoreToIt) {
    DemoImage image;
    const auto rows = parseTsv(image.dump("personal-weapons"));
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows.at("1").at("item"), "パラスレイア");
    EXPECT_EQ(rows.at("1").at("owner"), "132");
    EXPECT_EQ(cli({"diff", image.path, "personal-weapons", "--exit-code"}).status, 0);

    // Emptying one number empties the entry, as the dialog does.
    auto r = image.apply("personal-weapons\titem\towner\n3\t0\t\n5\tダガー\t7\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli({"diff", image.path, "personal-weapons"});
    EXPECT_NE(r.out.find("personal-weapons 3: item バルムンク (59) → \"\", owner 149 → 0"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("personal-weapons 5: item ロードグラム  → ダガー, owner 83 → 7"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readRange(image.path, 0xD62CF0 + 8, 4), std::string(4, '\0'));
    EXPECT_EQ(image.apply("personal-weapons\towner\n1\t1567\n").status, 1);

    ASSERT_EQ(cli({"restore", "personal-weapons", image.path, "3"}).status, 0);
    r = cli({"diff", image.path, "personal-weapons"});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    ASSERT_EQ(cli({"restore", "personal-weapons", image.path, "--all"}).status, 0);
    EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
}

TEST(EnemyTableCommands, UnitsAreKeyedByChapterBlockAndUnit) {
    DemoImage image;
    // Chapters from 1, in the order of the chapter list, as the map files number them: the
    // tenth entry of the list (chapter list place 9) is C10, and its name stands beside.
    const auto rows = parseTsv(image.dump("enemies"));
    ASSERT_GT(rows.size(), 300u);
    // Chapter and unit are written with at least two digits and the block without padding: B12
    // here, B0 and B1 below.
    ASSERT_TRUE(rows.contains("C10-B12-U00"));
    EXPECT_FALSE(rows.at("C01-B0-U00").at("level").empty());
    // Chapters count from 1 in the key and from 0 in the list, so C10 takes name 9.
    EXPECT_EQ(rows.at("C10-B1-U00").at("chapter"), core::chapterNames()[9]);
    // Behaviour codes only where the unit has the entry.
    int absent = 0, present = 0;
    // The conditional picks which of the two counters goes up. Both must end above zero, or one of
    // the two forms would not occur in the demo at all.
    for (const auto& [key, row] : rows) (row.at("behaviour1").empty() ? absent : present)++;
    EXPECT_GT(absent, 0);
    EXPECT_GT(present, 0);
    EXPECT_EQ(cli({"diff", image.path, "enemies", "--exit-code"}).status, 0);

    const std::string before = readRange(image.path, 0x04400030, 2968);  // list place 9, block 1
    // Level 60 for unit 0 is valid, but the 61 in the next row refuses the whole dump, so unit 0
    // must not be written either.
    auto r = image.apply(
        "enemies\tchapter\tlevel\tslot1_drop\nC10-B1-U00\tx\t60\t1\nC10-B1-U01\t\t61\t\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("level: \"61\": a whole number 1–60"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("chapter"), std::string::npos) << r.err;  // the chapter column is not read
    // The same with a key that names no unit: the good row before it is held back too.
    r = image.apply("enemies\tlevel\tslot1_drop\nC10-B1-U00\t60\t1\nC99-B0-U00\t1\t\n");
    EXPECT_NE(r.err.find("record: \"C99-B0-U00\": a key C<chapter>-B<block>-U<unit>"),
              std::string::npos)
        << r.err;
    // A dump keyed the old way says what the key is now.
    r = image.apply("enemies\tlevel\n9.1.0\t60\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"9.1.0\" is now written C10-B1-U00"), std::string::npos) << r.err;
    // Covers the three refused dumps above in one comparison.
    EXPECT_EQ(readRange(image.path, 0x04400030, 2968), before);
    r = image.apply("enemies\tlevel\tslot1_drop\nC10-B1-U00\t60\t1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli({"diff", image.path, "enemies"});
    EXPECT_NE(r.out.find("enemies C10-B1-U00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("other bytes"), std::string::npos) << r.out;
    // The chapter restore puts back every block of the chapter, numbered as the keys are.
    ASSERT_EQ(cli({"restore", "enemies", image.path, "9"}).status, 0);
    EXPECT_NE(readRange(image.path, 0x04400030, 2968), before);
    ASSERT_EQ(cli({"restore", "enemies", image.path, "C10"}).status, 0);
    EXPECT_EQ(readRange(image.path, 0x04400030, 2968), before);
    EXPECT_EQ(cli({"diff", image.path, "--exit-code"}).status, 0);
    // Chapters start at 1, so 0 is a wrong argument.
    EXPECT_EQ(cli({"restore", "enemies", image.path, "0"}).status, 2);
}

// A behaviour tag inside the unit's record puts its code among the weapon levels (record byte
// 30): apply writes the code last, so the byte ends as the code, as the enemy page writes it.
TEST(EnemyTableCommands, ABehaviourCodeInsideTheRecordEndsAsTheCode) {
    DemoImage image;
    const std::uint64_t record = 0x04400030 + 12;  // C10, block 1, its first unit
    // With the tag at byte 20 its code is read 10 bytes on, at byte 30, where the next line plants
    // a 9.
    writeRange(image.path, record + 20, "CP21");
    writeRange(image.path, record + 30, std::string(1, '\x09'));
    const auto rows = parseTsv(image.dump("enemies"));
    ASSERT_EQ(rows.at("C10-B1-U00").at("behaviour1").substr(0, 1), "9");  // "9逃跑"
    // The dump has no behaviour column, so the code must survive the weapon edit without being
    // given again.
    auto r = image.apply("enemies\tbow\tcrossbow\nC10-B1-U00\t84\t500\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readRange(image.path, record + 30, 1), std::string(1, '\x09'));
    // Undo puts the record back as it was.
    ASSERT_EQ(cli({"undo", image.path}).status, 0);
    EXPECT_EQ(readRange(image.path, record + 30, 1), std::string(1, '\x09'));
    EXPECT_EQ(readRange(image.path, record + 20, 4), "CP21");
}

// Cells as spreadsheets and hands write them: list entries without their trailing spaces, whole
// numbers from float columns, a name typed over.
TEST(SpreadsheetCells, TrimmedEntriesFloatWholesAndNamesAreTakenOrSaid) {
    DemoImage image;
    struct Case {
        const char* dump;
        int status;
        const char* said;  // in the output or the messages
    };
    // The cases run in order on one image, and later ones build on earlier ones. "9.0" sets the
    // price from 4900 to 9, so "9.00" then finds nothing to change, while "9.5" is not whole and
    // is refused. Part of a name is refused with the nearest entry suggested, and a name shared by
    // several entries asks for a number. A typed-over item name is ignored with a notice, and the
    // status stays 0.
    const Case cases[] = {
        {"allies\tslot1_item\n0\tナルコーゼ\n", 0, "slot1_item アドラスティア → ナルコーゼ "},
        {"allies\tslot1_item\n0\t  シーフダガー  \n", 0, "→ シーフダガー "},
        {"allies\tslot1_item\n0\t剣予备\n", 1,
         "more than one entry of its list is written so: give its number (53, 60, 77"},
        {"allies\tslot1_item\n0\tナルコー\n", 1, "near it: ナルコーゼ (6)"},
        {"items\tprice\tweight\n3\t9.0\t+4\n", 0, "price 4900 → 9"},
        {"items\tprice\n3\t9.00\n", 0, "nothing to change"},
        {"items\tprice\n3\t9.5\n", 1, "price: \"9.5\": a whole number 0–65535"},
        {"items\tname\tprice\n3\tknife\t\n", 0,
         "line 2, name: \"knife\": names come from the lists; ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dump);
        const auto r = image.apply(c.dump);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Changes and notices are searched in both streams together, so a case need not say which
        // one carries its text.
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    }
}

TEST(Projection, EveryFormAndAnAllyWithoutAClass) {
    DemoImage image;
    const auto tsv = cli({"projection", image.path, "1"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    const auto lines = std::count(tsv.out.begin(), tsv.out.end(), '\n');
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(tsv.out.rfind("level\thp_low\thp_high\thp_cap\tstrength_low", 0), 0u) << tsv.out;
    const auto rows = parseTsv(image.dump("allies"));
    const int level = std::stoi(rows.at("1").at("level"));
    // A header and one row per level from the ally's present level up to 30, both included: at
    // level 5 that is 1 + 26 = 27 lines.
    EXPECT_EQ(lines, 1 + 30 - level + 1);
    EXPECT_NE(tsv.out.find("\n30\t"), std::string::npos);
    // The first line break must be the one right before the present level, so the rows start there
    // with nothing in between.
    EXPECT_EQ(tsv.out.find("\n" + std::to_string(level) + "\t"), tsv.out.find('\n'));

    // The extension chooses the form whatever its case: ".CSV" gives commas behind a UTF-8 byte
    // order mark.
    ASSERT_EQ(cli({"projection", image.path, "1", "-o", image.dir.file("p.CSV")}).status, 0);
    EXPECT_EQ(readAll(image.dir.file("p.CSV")).rfind("\xEF\xBB\xBFlevel,hp_low,", 0), 0u);
    ASSERT_EQ(cli({"projection", image.path, "1", "-o", image.dir.file("p.json")}).status, 0);
    const auto json = nlohmann::json::parse(readAll(image.dir.file("p.json")));
    EXPECT_EQ(json["ally"], 1);
    // The same levels as in the TSV, without the header line.
    EXPECT_EQ(json["rows"].size(), static_cast<std::size_t>(30 - level + 1));
    EXPECT_EQ(json["rows"].back()["level"], 30);
    EXPECT_GE(json["rows"].back()["hp_high"].get<int>(), json["rows"].back()["hp_low"].get<int>());
    // An extension with no form behind it is refused with status 1.
    EXPECT_EQ(cli({"projection", image.path, "1", "-o", image.dir.file("p.xlsx")}).status, 1);

    // Without a class there is nothing to project.
    writeRange(image.path,
               chartable::kRows[4].recordOffset + orvane::core::unitfield::kClassByte.start / 8,
               std::string(1, '\0'));
    // The byte cleared above comes from a position counted in bits, hence the division by 8. The
    // ally exists but cannot be projected, which gives status 1; a number past the last ally,
    // below, gives 2.
    const auto none = cli({"projection", image.path, "4"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("ally 4 has no class"), std::string::npos) << none.err;
    EXPECT_EQ(cli({"projection", image.path, "35"}).status, 2);
}

namespace {

// The entries of `list` whose text (spaces at the ends aside) another entry has too, found
// here from the list itself.
std::vector<std::size_t> sharedEntriesOf(const std::vector<std::string>& list) {
    auto trim = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    };
    std::map<std::string, int> count;
    for (const std::string& entry : list) ++count[trim(entry)];
    std::vector<std::size_t> out;
    for (std::size_t n = 0; n < list.size(); ++n) {
        if (!trim(list[n]).empty() && count[trim(list[n])] > 1) out.push_back(n);
    }
    return out;
}

std::string trimmedEntry(const std::vector<std::string>& list, std::size_t n) {
    std::string s = list[n];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// Every text the game's class and item lists give to several entries, put into the enemy units
// by number, dumped and applied to another image through each format: every unit comes back
// with the same numbers, and every such cell names its entry's number.
TEST(SharedListTexts, EverySharedClassAndItemRoundTripsThroughEveryFormat) {
    DemoImage first;
    const auto classes = sharedEntriesOf(core::classNames());
    const auto items = sharedEntriesOf(core::itemNames());
    ASSERT_EQ(classes.size(), 94u);
    ASSERT_EQ(items.size(), 198u);
    const auto units = parseTsv(first.dump("enemies"));
    ASSERT_GT(units.size(), items.size());
    std::string sheet = "enemies\tclass\tslot1_item\n";
    std::map<std::string, std::pair<std::size_t, std::size_t>> put;  // key: class, item
    std::size_t k = 0;
    for (const auto& [key, row] : units) {
        const std::size_t c = classes[k % classes.size()], i = items[k % items.size()];
        sheet += key + "\t" + std::to_string(c) + "\t" + std::to_string(i) + "\n";
        put[key] = {c, i};
        ++k;
    }
    const auto set = first.apply(sheet);
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string dumped = first.dump("enemies");
    for (const auto& [key, row] : parseTsv(dumped)) {
        const auto [c, i] = put.at(key);
        EXPECT_EQ(row.at("class"),
                  trimmedEntry(core::classNames(), c) + " (" + std::to_string(c) + ")");
        EXPECT_EQ(row.at("slot1_item"),
                  trimmedEntry(core::itemNames(), i) + " (" + std::to_string(i) + ")");
    }
    for (const char* file : {"all.tsv", "all.csv", "all.json"}) {
        SCOPED_TRACE(file);
        DemoImage second;
        first.dump("enemies", file);
        // Another image: its records are not those the dump's tokens stand for.
        const auto r = cli({"apply", second.path, first.dir.file(file), "--force"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(second.dump("enemies"), dumped);
        EXPECT_EQ(cli({"apply", second.path, first.dir.file(file)}).out, "nothing to change\n");
    }
}

TEST(SharedListTexts, ACopiedCellKeepsItsNumberAndABareSharedTextIsRefused) {
    DemoImage image;
    ASSERT_EQ(image.apply("allies\tclass\n3\t26\n").status, 0);
    const auto rows = parseTsv(image.dump("allies"));
    const std::string cell = rows.at("3").at("class");
    EXPECT_EQ(cell, "ランスナイト (26)");
    // The cell copied to another row: class 26 there too, said so in the dry run.
    const std::string before4 = rows.at("4").at("class");
    auto r = image.apply("allies\tclass\n4\t" + cell + "\n", "copy.tsv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": class " + before4 + " → ランスナイト (26)"), std::string::npos)
        << r.out;
    EXPECT_EQ(parseTsv(image.dump("allies")).at("4").at("class"), "ランスナイト (26)");
    // An old dump's unchanged cell, the bare text of the class held: nothing to change.
    EXPECT_EQ(image.apply("allies\tclass\n3\tランスナイト\n").out, "nothing to change\n");
    // The bare text elsewhere names two classes: refused with both, nothing written.
    const std::string tables = image.tables();
    for (const char* sheet :
         {"allies\tclass\n5\tランスナイト\n", "allies\tclass\n5\tランスナイト (25)\n",
          "{\"table\": \"allies\", \"records\": [{\"record\": 5, \"class\": "
          "\"ランスナイト\"}]}"}) {
        SCOPED_TRACE(sheet);
        r = image.apply(sheet, "bare.txt");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.find("ランスナイト (24), ランスナイト (26)") != std::string::npos ||
                    r.err.find("entry 25 of its list is ランスナイト↓ (25), not ランスナイト") !=
                        std::string::npos)
            << r.err;
        EXPECT_EQ(image.tables(), tables);
    }
    // diff and a changeset name the class the same way, and the changeset carries it.
    r = cli({"diff", image.path, "allies"});
    EXPECT_NE(r.out.find("class " + before4 + " → ランスナイト (26)"), std::string::npos) << r.out;
    ASSERT_EQ(cli({"diff", image.path, "-o", image.dir.file("mine.tsv")}).status, 0);
    EXPECT_NE(
        readAll(image.dir.file("mine.tsv")).find("\tclass\t" + before4 + "\tランスナイト (26)"),
        std::string::npos);
    DemoImage other;
    ASSERT_EQ(cli({"apply", other.path, image.dir.file("mine.tsv")}).status, 0);
    EXPECT_EQ(parseTsv(other.dump("allies")).at("4").at("class"), "ランスナイト (26)");
    // where-used takes the entry as dumps write it.
    r = cli({"where-used", image.path, "class", "ランスナイト (26)", "--table", "allies"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;  // the header, 3 and 4
}
