/*
 * Gives the ally page tests a page over a freshly made demo image, together with readers that
 * fetch bytes straight from that file. A test picks an ally, changes controls through the page and
 * compares record, block or growth with what it expects. The readers open the file's current state
 * at each call, so a test must keep its own copy of the bytes before an edit. The image and the
 * name list have to be in place before the page is built.
 */
#pragma once

#include <QComboBox>

#include "core/character/CharacterTable.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoImage.h"
#include "core/item/ItemRecord.h"
#include "gui/character/Character.h"
#include "support/PageFixture.h"

namespace orvane::test {

using Bytes = std::vector<std::uint8_t>;

// The demo image's tables in a test image, the demo CharList.txt in the program directory.
struct AllyPage : PageFixture<gui::CCharacter> {
    std::string demo = image.dir().file("demo.iso");
    AllyPage() {
        std::string error;
        EXPECT_TRUE(orvane::core::createDemoImage(demo, &error)) << error;
        EXPECT_TRUE(orvane::core::writeDemoCharList(home.path(), nullptr, &error)) << error;
        context.setImagePath(demo);
        context.checkSize();
        page = std::make_unique<gui::CCharacter>(context);
        page->show();
        QApplication::setActiveWindow(page.get());
    }
    const orvane::core::AllyRow& row(int ally) const {
        return orvane::core::chartable::kRows[static_cast<std::size_t>(ally)];
    }
    Bytes get(std::uint64_t at, std::size_t n) const {
        const std::string s = readRange(demo, at, n);
        return Bytes(s.begin(), s.end());
    }
    // Covers the record's fields only; block() spans the ally's whole stretch of the table,
    // equipment slots included.
    Bytes record(int ally) const {
        return get(row(ally).recordOffset, orvane::core::unitrecord::kBytes);
    }
    Bytes block(int ally) const {
        return get(row(ally).blockOffset(), static_cast<std::size_t>(row(ally).blockLength));
    }
    Bytes growth(int ally) const {
        return get(orvane::core::chartable::growthOffset(row(ally).growthIndex), 32);
    }
    void put(std::uint64_t at, const Bytes& bytes) const {
        writeRange(demo, at, std::string(bytes.begin(), bytes.end()));
    }
    void pick(int ally) { pickRow(gui::charid::kAllyList, ally); }
    // The user choosing list entry `entry` in a combo.
    void choose(int id, int entry) {
        auto* combo = page->controlAs<QComboBox>(id);
        combo->setCurrentIndex(entry);
        // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so it
        // is sent by hand to run the page's handler.
        emit combo->activated(entry);
    }
    bool shown(int id) const { return page->control(id)->isVisible(); }
    // Returns the first item number above `after` whose type, the low five bits of its record's
    // first byte, matches, or 0 if there is none. Item numbers start at 1, so item n lies at 56 ×
    // (n - 1).
    int itemOfType(int type, int after = 0) const {
        for (int n = after + 1; n <= orvane::core::itemtable::kCount; ++n) {
            if ((get(orvane::core::itemtable::kOffset + 56u * static_cast<unsigned>(n - 1), 1)[0] &
                 0x1F) == type)
                return n;
        }
        return 0;
    }
    int maxUses(int item) const {
        const Bytes r =
            get(orvane::core::itemtable::kOffset + 56u * static_cast<unsigned>(item - 1), 8);
        return static_cast<int>(orvane::core::itemfield::kQuantity.read(r));
    }
};

}  // namespace orvane::test
