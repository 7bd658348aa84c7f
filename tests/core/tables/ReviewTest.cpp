// A mod set against an image field by field: each state as the target holds the before value,
// the after value or another; a chosen change that the image no longer holds as shown is a
// conflict and no bytes are planned; a read that fails gives nothing.
#include <gtest/gtest.h>

#include "core/demo/DemoImage.h"
#include "core/image/ImageFile.h"
#include "core/tables/Review.h"
#include "support/TestImage.h"

using namespace orvane::core;
using orvane::test::TempDir;

namespace {

tables::Sheet sheetOf(const std::string& tsv) {
    std::string error;
    auto sheet = tables::readSheet(tsv, error);
    EXPECT_TRUE(sheet) << error;
    return sheet ? *sheet : tables::Sheet{};
}

}  // namespace

TEST(ReviewRows, StatesAndTheWritesOfTheChosenRows) {
    TempDir dir;
    const std::string path = dir.file("demo.iso");
    ASSERT_TRUE(createDemoImage(path, nullptr));
    auto image = ImageFile::open(path, OpenMode::Read);
    ASSERT_TRUE(image);
    bool failing = false;
    const tables::ReadSource read = [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
        return !failing && image->read(at, bytes);
    };
    // Item 1 holds base_attack 18 and weight 7, item 2 weight 5 and base_attack 4.
    const auto mod = sheetOf(
        "changeset\ttable\tfield\tbefore\tafter\n"
        "1\titems\tbase_attack\t18\t20\n"
        "2\titems\tweight\t9\t6\n"
        "2\titems\tbase_attack\t3\t4\n");
    const struct {
        bool reference;
        tables::ReviewState states[3];
    } cases[] = {
        {false,
         {tables::ReviewState::New, tables::ReviewState::Conflict, tables::ReviewState::Already}},
        {true,
         {tables::ReviewState::New, tables::ReviewState::OwnEdit, tables::ReviewState::Already}},
    };
    for (const auto& c : cases) {
        std::vector<tables::Problem> problems;
        const auto rows = tables::reviewChangeset(mod, read, 0, dir.path(), problems, c.reference);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*rows)[i].state, c.states[i]) << i;
        EXPECT_EQ((*rows)[1].target, "5");
        EXPECT_EQ((*rows)[1].name, "ポイズンダガー");
    }
    std::vector<tables::Problem> problems;
    const auto rows = tables::reviewChangeset(mod, read, 0, dir.path(), problems);
    ASSERT_TRUE(rows);

    // The conflict chosen: from what the image held when shown, so it is planned.
    const auto chosen = tables::chosenChangeset({&(*rows)[0], &(*rows)[1]});
    auto planned = tables::changesetWrites(chosen, read, 0, dir.path(), tables::Settle::Refuse);
    EXPECT_TRUE(planned.problems.empty() && planned.conflicts.empty());
    EXPECT_EQ(planned.records, 2u);
    ASSERT_EQ(planned.writes.size(), 2u);
    EXPECT_EQ(planned.writes[0].first, tables::itemsTable().offset);  // item 1, the first record
    // Where the image holds another value than shown, nothing is planned.
    tables::ReviewRow stale = (*rows)[1];
    stale.target = "4";
    planned = tables::changesetWrites(tables::chosenChangeset({&(*rows)[0], &stale}), read, 0,
                                      dir.path(), tables::Settle::Refuse);
    ASSERT_EQ(planned.conflicts.size(), 1u);
    EXPECT_EQ(planned.conflicts[0].field, "weight");
    EXPECT_TRUE(planned.writes.empty());
    // A row the image's table has not, and a failing read.
    problems.clear();
    EXPECT_FALSE(tables::reviewChangeset(
        sheetOf("changeset\ttable\tfield\tbefore\tafter\n999\titems\tweight\t1\t2\n"), read, 0,
        dir.path(), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "record");
    failing = true;
    problems.clear();
    EXPECT_FALSE(tables::reviewChangeset(mod, read, 0, dir.path(), problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(
        tables::changesetWrites(chosen, read, 0, dir.path(), tables::Settle::Refuse).unreadable);
    EXPECT_FALSE(tables::imageChanges(read, 0, dir.path()));
}
