// Every field of every table set to its least and then its greatest value in a dump, applied by
// the command itself: the image's bytes then hold those values and nothing else changed, and
// the dump taken after it, applied again, changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "core/journal/Journal.h"
#include "core/tables/TableImage.h"
#include "support/FieldBits.h"
#include "support/TestImage.h"

using namespace orvane::test;
namespace core = orvane::core;
namespace tables = orvane::core::tables;

namespace {

// The table as bound to the image and its records' bytes, read by the core.
struct ImageTable {
    tables::Table table;
    tables::TableData data;
};
ImageTable readFromImage(const tables::Table& listed, const std::string& image) {
    std::string notice, error;
    auto open = tables::openImageForTables(image, core::OpenMode::Read, cliHome(), notice, error);
    EXPECT_TRUE(open) << error;
    if (!open) return {listed, {}};
    std::optional<tables::Table> storage;
    const tables::Table* bound = tables::bindTableToImage(listed, *open, storage, cliHome());
    EXPECT_TRUE(bound);
    if (!bound) return {listed, {}};
    auto data = tables::readImageTable(*open, *bound);
    EXPECT_TRUE(data);
    return {*bound, data ? std::move(*data) : tables::TableData{}};
}

std::string dumpJson(const std::string& table, const std::string& image) {
    const auto r = cli({"dump", table, image, "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Fields the record's rules tie together, which cannot all hold an end at once: an item has one
// effect, from the weapons' list or the accessories'; an item marked "实数武器/道具" (flag 11) has
// no rank. On each record one field of a group takes the end, by turns, and the others their
// least value.
const std::vector<std::vector<std::string>> kTied = {{"weapon_effect", "accessory_effect"},
                                                     {"rank", "flag_11"}};
// Whether field `name` of record `index` stays at its least value while another of its group
// takes the end.
bool tiedAway(const tables::Table& table, int index, const std::string& name) {
    if (table.name != "items") return false;
    for (const auto& group : kTied) {
        const auto at = std::find(group.begin(), group.end(), name);
        if (at != group.end())
            return static_cast<std::size_t>(at - group.begin()) !=
                   static_cast<std::size_t>(index) % group.size();
    }
    return false;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(ApplyEnds, EveryFieldOfEveryTableTakesBothEndsThroughApplyAndNothingElseChanges) {
    for (const tables::Table* listed : tables::allTables()) {
        SCOPED_TRACE(listed->name);
        const TempDir dir;
        const std::string image = dir.file("demo.iso"), edited = dir.file("edited.json");
        ASSERT_EQ(cli({"demo", image}).status, 0);
        for (const bool greatest : {false, true}) {
            SCOPED_TRACE(greatest ? "max" : "min");
            const ImageTable before = readFromImage(*listed, image);
            const tables::Table& table = before.table;
            ASSERT_GT(table.count, 0);
            // One dump with every field the records have at the end, applied in one go.
            auto doc = nlohmann::json::parse(dumpJson(table.name, image));
            ASSERT_EQ(doc["records"].size(), static_cast<std::size_t>(table.count));
            // The end field `f` of record `i` is to hold.
            const auto end = [&](int i, const tables::Field& f) {
                return greatest && !tiedAway(table, i, f.name) ? f.max : f.min;
            };
            for (int i = 0; i < table.count; ++i) {
                auto& record = doc["records"][static_cast<std::size_t>(i)];
                for (const tables::Field& f : table.fields) {
                    if (record.contains(f.name)) record[f.name] = end(i, f);
                }
            }
            write(edited, doc.dump(1, '\t'));
            const std::size_t entries = core::journal::readAll(cliHome(), image, false).size();
            const auto applied = cli({"apply", image, edited});
            ASSERT_EQ(applied.status, 0) << applied.err;

            const ImageTable after = readFromImage(*listed, image);
            ASSERT_EQ(after.table.count, table.count);
            tables::Values was, now;
            for (int i = 0; i < table.count; ++i) {
                const auto bytesBefore = before.data.record(i), bytesAfter = after.data.record(i);
                ASSERT_EQ(bytesBefore.size(), bytesAfter.size()) << i;
                table.decode(i, bytesBefore, was);
                table.decode(i, bytesAfter, now);
                std::vector<core::BitField> written;
                for (std::size_t f = 0; f < table.fields.size(); ++f) {
                    const tables::Field& field = table.fields[f];
                    if (was[f] == tables::kAbsent) {
                        EXPECT_EQ(now[f], tables::kAbsent)
                            << table.recordKey(i) << " " << field.name;
                        continue;
                    }
                    EXPECT_EQ(now[f], end(i, field)) << table.recordKey(i) << " " << field.name;
                    const auto also = follows(table, field.name);
                    written.insert(written.end(), also.begin(), also.end());
                }
                EXPECT_FALSE(otherBitsDiffer(table, i, bytesBefore, bytesAfter, written))
                    << table.recordKey(i);
            }
            // The one entry written holds bytes of the table's records only.
            const auto journal = core::journal::readAll(cliHome(), image, true);
            ASSERT_EQ(journal.size(), entries + 1);
            std::string notice, error;
            auto open =
                tables::openImageForTables(image, core::OpenMode::Read, cliHome(), notice, error);
            ASSERT_TRUE(open) << error;
            for (const core::journal::Region& r : journal.back().regions) {
                bool inside = false;
                for (int i = 0; i < table.count && !inside; ++i) {
                    for (const tables::Region& run : table.regions(i)) {
                        const std::uint64_t from = open->base + run.offset;
                        inside = inside || (r.position >= from &&
                                            r.position + r.after.size() <= from + run.length);
                    }
                }
                EXPECT_TRUE(inside) << "a region at " << r.position;
            }
            open.reset();

            // Dumped back, every number is the end; applied again, the dump changes nothing.
            const std::string back = dumpJson(table.name, image);
            const auto again = nlohmann::json::parse(back);
            for (std::size_t i = 0; i < again["records"].size(); ++i) {
                for (const tables::Field& f : table.fields) {
                    const auto& value = again["records"][i];
                    EXPECT_EQ(value.contains(f.name), doc["records"][i].contains(f.name))
                        << i << " " << f.name;
                    if (value.contains(f.name) && value[f.name].is_number()) {
                        EXPECT_EQ(value[f.name], end(static_cast<int>(i), f)) << i << " " << f.name;
                    }
                }
            }
            write(edited, back);
            const auto reapplied = cli({"apply", image, edited});
            ASSERT_EQ(reapplied.status, 0) << reapplied.err;
            EXPECT_EQ(reapplied.out, "nothing to change\n");
            EXPECT_EQ(readFromImage(*listed, image).data.bytes, after.data.bytes);
        }
    }
}

// A value the record's other values do not let it hold would be written as something else, or
// not at all: the row is refused, saying what it would be, and nothing of the file is written.
TEST(ApplyEnds, AValueTheRecordsOtherValuesDoNotLetStandIsRefused) {
    const TempDir dir;
    const std::string image = dir.file("demo.iso"), sheet = dir.file("edit.tsv");
    ASSERT_EQ(cli({"demo", image}).status, 0);
    const struct {
        const char* rows;  // after a header of the fields changed, and a good row for item 1
        std::vector<std::string> said;
    } cases[] = {
        // A rank for an item marked "实数武器/道具" in the same row.
        {"items\trank\tflag_11\tprice\n1\tC\t0\t99\n5\tC\t1\t\n",
         {"line 3, rank: \"C\": the record's other values do not let it hold this: it would be "
          "written as \"S\""}},
        // Two effects, one from each list: an item has one.
        {"items\tweapon_effect\taccessory_effect\tprice\n1\t\t\t99\n5\t2\t3\t\n",
         {"line 3, weapon_effect: ", "line 3, accessory_effect: ", "written as none"}},
        // A range beside "unlimited", which is a range of its own.
        {"items\tmax_range\tunlimited_range\tprice\n1\t\t\t99\n5\t20\t1\t\n",
         {"line 3, max_range: \"20\": the record's other values"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        write(sheet, c.rows);
        const auto r = cli({"apply", image, sheet});
        EXPECT_EQ(r.status, 1);
        for (const std::string& said : c.said)
            EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(cli({"diff", image, "--exit-code"}).status, 0);
    }
    // Alone, each value stands.
    write(sheet, "items\trank\tweapon_effect\tmax_range\n5\tC\t2\t20\n");
    const auto r = cli({"apply", image, sheet});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto back = nlohmann::json::parse(dumpJson("items", image));
    const auto& item = back["records"][4];
    EXPECT_EQ(item["rank"], "C");
    EXPECT_EQ(item["max_range"], 20);
    ASSERT_TRUE(item["weapon_effect"].is_string());
    EXPECT_FALSE(item["weapon_effect"].get<std::string>().empty());
}
