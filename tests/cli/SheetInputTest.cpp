// What apply reads as "leave as it is" in JSON, and how a file in another encoding is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "support/TestImage.h"

using namespace orvane::test;

TEST(SheetInput, JsonNullLeavesAValueAsItIs) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    auto doc = nlohmann::json::parse(cli({"dump", "items", image, "--format", "json"}).out);
    // As jq writes a value it has none for: every field of item 4 null but one, its name too.
    for (auto& [key, value] : doc["records"][3].items()) {
        if (key != "record") value = nullptr;
    }
    doc["records"][3]["weight"] = 2;
    doc["records"][5]["price"] = nullptr;
    writeAll(dir.file("nulls.json"), doc.dump(2));
    auto r = cli({"apply", image, dir.file("nulls.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "items 4 ヴェスパ: weight 12 → 2\n");
    // A record without a key is no record.
    writeAll(dir.file("nokey.json"),
             R"({"table": "items", "records": [{"record": null, "price": 5}]})");
    r = cli({"apply", image, dir.file("nokey.json")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("record: \"null\""), std::string::npos) << r.err;
}

TEST(SheetInput, AFileInAnotherEncodingIsRefusedOnceWithACount) {
    TempDir dir;
    const std::string image = dir.file("demo.iso");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    // The items dump as a Western spreadsheet saves it: names that are no Windows-1252 become
    // "?", and every row names a café (é is one byte there): far more than one piece of the file.
    const std::string dump = cli({"dump", "items", image}).out;
    std::string western;
    int rows = 0;
    for (std::size_t at = 0; at < dump.size();) {
        const std::size_t end = dump.find('\n', at);
        std::string line = dump.substr(at, end - at);
        for (char& c : line) {
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        }
        if (at > 0) {
            line.insert(line.find('\t') + 1, "caf\xE9 ");
            ++rows;
        }
        western += line + "\r\n";
        at = end + 1;
    }
    ASSERT_GT(western.size(), 64u * 1024);
    for (const char* ext : {".tsv", ".csv"}) {
        std::string text = western;
        if (std::string(ext) == ".csv")
            for (char& c : text) c = c == '\t' ? ';' : c;
        writeAll(dir.file(std::string("western") + ext), text);
        const auto r = cli({"apply", image, dir.file(std::string("western") + ext)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "orvane-cli: " + dir.file(std::string("western") + ext) +
                             ": line 2 is not UTF-8 text, nor are " + std::to_string(rows - 1) +
                             " more lines (a file saved as GBK, Shift-JIS or Windows-1252?): save "
                             "it as UTF-8 or UTF-16\n");
    }
    EXPECT_EQ(cli({"diff", image, "--exit-code"}).status, 0);
}
