// A checkpoint and a revert open the image as every table command does: the same refusals in
// the same words, and nothing written where the image cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/history/Described.h"
#include "core/history/Points.h"
#include "core/history/Revert.h"
#include "core/image/ImageFile.h"
#include "core/journal/Edit.h"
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

// The fields of a history are read only from the image the journal was kept for: a journal
// copied to where another image's journal goes (same size, another path) is refused with the
// reason, for the newest entries and for the whole journal alike, and the image's own is not.
TEST(OpenForHistory, FieldsAreRefusedForAJournalKeptForAnotherImage) {
    const TempDir home;
    const TestImage kept, other;
    {
        auto file = core::ImageFile::open(kept.path(), core::OpenMode::ReadWrite);
        core::journal::Edit e(*file, home.path(), "apply items.tsv: 1 items");
        const core::tables::Table& items = *core::tables::findTable("items");
        ASSERT_TRUE(e.add(items.offset, std::vector<std::uint8_t>{7}));
        ASSERT_TRUE(e.commit().ok);
    }
    const std::string own = core::journal::journalPath(home.path(), kept.path());
    std::filesystem::copy_file(own, core::journal::journalPath(home.path(), other.path()));
    const auto described = [&](const std::string& image, bool newest) {
        const core::journal::History h =
            newest ? core::journal::readNewest(home.path(), image, {}, SIZE_MAX)
                   : core::journal::readHistory(home.path(), image, true);
        std::string error;
        const auto d = core::history::describeEntries(image, home.path(), h, error);
        return std::make_pair(d.has_value(), error);
    };
    for (const bool newest : {true, false}) {
        SCOPED_TRACE(newest);
        const auto [ok, error] = described(other.path(), newest);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "the journal was kept for an image of 1079601152 bytes at " +
                             std::filesystem::canonical(kept.path()).string());
        EXPECT_EQ(described(kept.path(), newest), std::make_pair(true, std::string()));
    }
}
