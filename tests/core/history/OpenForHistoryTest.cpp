// A checkpoint and a revert open the image as every table command does: the same refusals in
// the same words, and nothing written where the image cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/history/Points.h"
#include "core/history/Revert.h"
#include "core/journal/Journal.h"
#include "core/tables/TableImage.h"
#include "support/TestImage.h"

using namespace orvane;
using orvane::test::TempDir;
using orvane::test::TestImage;

TEST(OpenForHistory, CheckpointAndRevertRefuseAnUnusableImageAsTheTableCommandsDo) {
    const TempDir dir;
    const TestImage wrongSize(TestImage::kSmall + 2048);
    const std::string small = dir.file("small.iso");
    std::ofstream(small) << "not a disc image";
    const std::string folder = dir.file("folder.iso");
    std::filesystem::create_directory(folder);
    const struct {
        std::string path;
        const char* said;  // a part of what the table commands say
    } cases[] = {
        {dir.file("missing.iso"), "missing.iso"},
        {small, "small.iso: "},
        {wrongSize.path(), "image.iso: "},
        {folder, "folder.iso"},
    };
    const core::tables::Table& items = *core::tables::findTable("items");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TempDir home;
        std::string notice, expected;
        ASSERT_FALSE(core::tables::openImageForTables(c.path, core::OpenMode::ReadWrite,
                                                      home.path(), notice, expected));
        EXPECT_NE(expected.find(c.said), std::string::npos) << expected;
        const auto point = core::history::makeCheckpoint(c.path, home.path(), "start");
        EXPECT_FALSE(point.ok);
        EXPECT_EQ(point.error, expected);
        const auto back = core::history::revert(c.path, home.path(), items, "1", "start");
        EXPECT_FALSE(back.ok);
        EXPECT_FALSE(back.commit);
        EXPECT_EQ(back.error, expected);
        // No journal was started for it.
        EXPECT_FALSE(std::filesystem::exists(core::journal::journalPath(home.path(), c.path)));
    }
}
