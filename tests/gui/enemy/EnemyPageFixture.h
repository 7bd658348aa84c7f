/*
 * Opens the enemy page on a freshly made demo image and gives a test two ways to that image. The
 * choosing helpers drive the page as a user would, while get, put and the readers built on them go
 * straight to the image file, so a test can compare what the page shows with what is stored. A
 * chapter must be chosen before an enemy, since the list holds that chapter's enemies.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <memory>
#include <string>
#include <vector>

#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/EnemyList.h"
#include "core/enemy/EnemyRecord.h"
#include "core/enemy/UnitSearch.h"
#include "core/image/ImageFile.h"
#include "core/item/ItemRecord.h"
#include "core/lists/NameLists.h"
#include "gui/enemy/Enemy.h"
#include "support/PageFixture.h"

namespace orvane::test {

using Bytes = std::vector<std::uint8_t>;

// The enemy page on the demo image, with the demo CharList.txt and EnemyList.txt in the program
// directory.
struct EnemyPage : PageFixture<gui::CEnemy> {
    std::string demo = image.dir().file("demo.iso");
    EnemyPage() {
        EXPECT_TRUE(core::createDemoImage(demo, nullptr));
        EXPECT_TRUE(core::writeDemoCharList(home.path(), nullptr, nullptr));
        EXPECT_TRUE(core::writeDemoEnemyList(home.path(), nullptr, nullptr));
        context.setImagePath(demo);
        context.checkSize();
        page = std::make_unique<gui::CEnemy>(context);
        page->show();
        // Keyboard focus needs an active window, and tests check which box holds it.
        QApplication::setActiveWindow(page.get());
    }
    void choose(int id, int entry) {
        auto* combo = page->controlAs<QComboBox>(id);
        combo->setCurrentIndex(entry);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by
        // hand.
        emit combo->activated(entry);
    }
    void chapter(int c) { choose(gui::enemyid::kChapter, c); }
    void enemy(int e) { pickRow(gui::enemyid::kEnemyList, e); }
    bool shown(int id) const { return page->control(id)->isVisible(); }
    Bytes get(std::uint64_t at, std::size_t n) const {
        const std::string s = readRange(demo, at, n);
        return Bytes(s.begin(), s.end());
    }
    void put(std::uint64_t at, const Bytes& b) const {
        writeRange(demo, at, std::string(b.begin(), b.end()));
    }
    // The record position of entry `e` of chapter `c`, found through the core.
    std::uint64_t recordOf(int c, int e) const {
        const auto section =
            core::readEnemySection(home.path(), core::chapterNames()[static_cast<std::size_t>(c)]);
        const auto place = section->locate(e);
        auto file = core::ImageFile::open(demo, core::OpenMode::Read);
        for (const core::UnitBlock& b : core::kUnitBlocks) {
            if (b.chapter != c || b.block != place->first) continue;
            const core::ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
                return file->read(at, out);
            };
            // Places count from 0, so place 2 asks for three tags and takes the last. The record
            // starts 12 bytes past its tag: a tag at 1000 gives 1012.
            return core::findUnitTags(read, b.working, static_cast<std::size_t>(place->second) + 1)
                       .at(static_cast<std::size_t>(place->second)) +
                   12;
        }
        return 0;
    }
    core::EnemyValues values(std::uint64_t record) const {
        const Bytes r = get(record, 66);
        return core::decodeEnemy(std::span<const std::uint8_t, 66>(r.data(), 66));
    }
    int quantity(int item) const {
        // Items are numbered from 1: item 30 lies 29 * 56 = 1624 bytes into the table.
        const Bytes r = get(core::itemtable::kOffset + 56u * static_cast<unsigned>(item - 1), 8);
        return static_cast<int>(core::itemfield::kQuantity.read(r));
    }
    int itemOfType(int type) const {
        for (int n = 1; n <= 642; ++n) {
            // The type is the low five bits of the record's first byte, so 0xE1 is type 1. The
            // result is 0 when no item matches.
            if ((get(core::itemtable::kOffset + 56u * static_cast<unsigned>(n - 1), 1)[0] & 0x1F) ==
                type)
                return n;
        }
        return 0;
    }
};

}  // namespace orvane::test
