// The enemies table bound to an image: the records its search read are handed to the first read
// of the table, and are the bytes a read of the image gives.
#include <gtest/gtest.h>

#include "core/demo/DemoImage.h"
#include "core/image/ImageFile.h"
#include "core/tables/EnemyUnits.h"
#include "core/tables/Table.h"
#include "support/TestImage.h"

using namespace orvane::core;
using orvane::test::TempDir;

TEST(EnemyTable, TheRecordsFoundWhenBindingAreTheImagesOwn) {
    TempDir dir;
    const std::string path = dir.file("demo.iso");
    ASSERT_TRUE(createDemoImage(path, nullptr));
    auto image = ImageFile::open(path, OpenMode::Read);
    ASSERT_TRUE(image);
    int reads = 0;
    bool failOne = false;
    const tables::ReadImage read = [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
        ++reads;
        if (failOne && reads == 40) return false;  // a block of the search, read short
        return image->read(at, bytes);
    };
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        failOne = failing;
        reads = 0;
        const auto bound = tables::bindEnemies(read, 0, dir.path());
        ASSERT_TRUE(bound);
        ASSERT_GT(bound->count, 600);
        failOne = false;
        const int afterBind = reads;
        const auto first = tables::readTableData(*bound, false, read);
        // Only where every block was read whole does the first read take what the search read.
        EXPECT_EQ(reads == afterBind, !failing);
        const auto again = tables::readTableData(*bound, false, read);
        ASSERT_TRUE(first && again);
        EXPECT_GT(reads, afterBind);  // the second read reads the image
        ASSERT_EQ(first->starts, again->starts);
        EXPECT_TRUE(first->bytes == again->bytes);
        for (int i = 0; i < bound->count; i += 97) {
            std::size_t at = 0;
            for (const tables::Region& r : bound->regions(i)) {
                std::vector<std::uint8_t> bytes(r.length);
                ASSERT_TRUE(image->read(r.offset, bytes));
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(),
                                       first->record(i).begin() + static_cast<std::ptrdiff_t>(at)))
                    << "unit " << i;
                at += r.length;
            }
        }
    }
}
