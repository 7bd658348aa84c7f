// The inventory dialog on the demo data: rows per kind, item changes, what "修改" writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/character/CharacterTable.h"
#include "core/demo/DemoImage.h"
#include "core/item/ItemRecord.h"
#include "gui/character/Bag.h"
#include "gui/character/Character.h"
#include "gui/dialog/ImageAccess.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::bagid;
namespace core = orvane::core;
namespace chartable = core::chartable;

namespace {

// Opens the inventory dialog on a demo image in a temporary directory and compares the image's
// bytes before and after. A test calls open first, which fills the shared inventory request and
// builds a new dialog, then edits with choose and type and ends with save or a key. The checks
// read the file directly and not through the dialog. An inventory entry has eight bytes: the item
// number in the first two, low byte first, the uses times 16 in the next two, and four bytes the
// dialog does not show.
struct Bag : testing::Test {
    ScriptedUi scripted;
    TempDir home;
    // Built from `home`, so it has to be declared after it.
    std::string demo = home.file("demo.iso");
    core::ImageContext context;
    std::unique_ptr<CBag> bag;

    Bag() {
        EXPECT_TRUE(core::createDemoImage(demo, nullptr));
        context.setImagePath(demo);
        context.setProgramDir(home.path());
        context.checkSize();
    }
    static std::uint64_t inventoryOf(int ally) {
        return chartable::kRows[static_cast<std::size_t>(ally)].recordOffset +
               chartable::kInventoryAt;
    }
    bool open(int ally) {
        // load takes no arguments: the place and kind of the inventory reach the dialog through
        // this shared request, which must be filled first.
        inventoryRequest() = {inventoryOf(ally),
                              chartable::kRows[static_cast<std::size_t>(ally)].inventoryKind};
        bag = std::make_unique<CBag>(context);
        const bool ok = bag->load();
        // Shown even when the load failed; the caller learns of that from the result.
        bag->show();
        return ok;
    }
    std::string entries(int ally, int n = 4) const {
        return readRange(demo, inventoryOf(ally), 8u * static_cast<unsigned>(n));
    }
    void choose(int row, int item) {
        auto* combo = bag->controlAs<QComboBox>(kItems[static_cast<std::size_t>(row)]);
        combo->setCurrentIndex(item);
        // Setting the index in code does not emit activated, which Qt keeps for the user's choice,
        // so it is emitted here to run the dialog's handler.
        emit combo->activated(item);
    }
    void type(int row, const QString& text) {
        auto* edit = bag->controlAs<QLineEdit>(kUses[static_cast<std::size_t>(row)]);
        // With the old text selected, the typed keys replace it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void save() { QTest::mouseClick(bag->controlAs<QPushButton>(kSave), Qt::LeftButton); }
    int maxUses(int item) const {
        // Item numbers start at 1 and records are 56 bytes long, so item 303 lies 302 × 56 = 16912
        // bytes into the table. Item 0 has no record and must not be passed.
        const std::string r =
            readRange(demo, core::itemtable::kOffset + 56u * static_cast<unsigned>(item - 1), 8);
        return static_cast<int>(core::itemfield::kQuantity.read(
            std::span(reinterpret_cast<const std::uint8_t*>(r.data()), 8)));
    }
};

}  // namespace

TEST_F(Bag, RowsFollowTheInventoryKind) {
    // Allies whose inventories have two, four and three rows; the remaining rows must be hidden.
    const struct { int ally, rows; } cases[] = {{0, 2}, {3, 4}, {6, 3}};
    for (const auto& c : cases) {
        ASSERT_TRUE(open(c.ally));
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(bag->control(kItems[static_cast<std::size_t>(r)])->isVisible(), r < c.rows)
                << c.ally << " " << r;
            EXPECT_EQ(bag->control(kUses[static_cast<std::size_t>(r)])->isVisible(), r < c.rows);
        }
        EXPECT_FALSE(bag->control(kTargetBox)->isVisible());
        // The box is hidden but still carries the inventory's offset in hexadecimal.
        EXPECT_EQ(bag->text(kTargetBox), QString::number(inventoryOf(c.ally), 16));
    }
    EXPECT_TRUE(scripted.messages.isEmpty());
}

TEST_F(Bag, AnItemChangeSetsItsUsesAndShowsTheOtherRowsAsLoaded) {
    ASSERT_TRUE(open(3));
    const QString second = bag->text(kUses[1]);
    type(1, "77");  // typed, not saved
    // A change in row 0 shows the other rows again as loaded, which drops the 77.
    choose(0, 303);
    EXPECT_EQ(bag->text(kUses[0]), QString::number(maxUses(303)));
    EXPECT_EQ(bag->text(kUses[1]), second);
    // Entry 0 is the empty item, and its uses become 0.
    choose(2, 0);
    EXPECT_EQ(bag->text(kUses[2]), "0");
}

TEST_F(Bag, SaveWritesItemsAndUsesKeepingBytesFourToSeven) {
    // Junk in the low bits of a uses word and in the bytes the dialog does not show.
    writeRange(demo, inventoryOf(3) + 8, std::string("\x00\x00\x3F\xF0\xDE\xAD\xBE\xEF", 8));
    // Read after the junk is planted, so that the comparison below covers it.
    const std::string before = entries(3);
    ASSERT_TRUE(open(3));
    choose(3, 475);
    type(1, "101");
    save();
    EXPECT_FALSE(bag->isVisible());
    const std::string after = entries(3);
    // 1616 is 0x0650, stored as 50 06. The low four bits, F in the planted 3F, come out as zero.
    EXPECT_EQ(after.substr(8, 8), std::string("\x00\x00\x50\x06\xDE\xAD\xBE\xEF", 8));  // 101 × 16
    // Row 3 starts at byte 3 × 8 = 24, and 475 is 0x01DB.
    EXPECT_EQ(after.substr(24, 2), std::string("\xDB\x01", 2));                         // 475
    for (unsigned e = 0; e < 4; ++e)
        EXPECT_EQ(after.substr(8u * e + 4, 4), before.substr(8u * e + 4, 4)) << e;
    // Row 0 was not edited, yet its uses word must have clear low bits as well.
    EXPECT_EQ(after[2] & 0x0F, 0);
}

TEST_F(Bag, ARefusedValueKeepsTheDialogOpenAndWritesNothing) {
    const std::string before = entries(0, 2);
    ASSERT_TRUE(open(0));
    // A good change in another row: it must not be written either when row 1 is refused.
    choose(0, 303);
    type(1, "102");
    save();
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8("“请填入一个在0和101之间的整数。”"));
    EXPECT_TRUE(bag->isVisible());
    EXPECT_EQ(bag->text(kUses[1]), "102");                  // the user's entries stay
    EXPECT_EQ(bag->focusWidget(), bag->control(kUses[1]));  // the refused box chosen
    EXPECT_EQ(entries(0, 2), before);
    type(1, "5");
    save();
    EXPECT_FALSE(bag->isVisible());
    // Byte 10 is the uses byte of the second entry, 8 + 2, and 5 × 16 is 0x50.
    EXPECT_EQ(static_cast<unsigned char>(entries(0, 2)[10]), 0x50);
}

TEST_F(Bag, UnlistedItemsStayAndEnterClosesWithoutWriting) {
    writeRange(demo, inventoryOf(6), std::string("\xBC\x02\x30\x00", 4));  // item 700, 3 uses
    ASSERT_TRUE(open(6));
    EXPECT_EQ(bag->curSel(kItems[0]), -1);
    type(0, "9");
    // Enter in an edit box closes the dialog as OK does, but the typed 9 is not written.
    QTest::keyClick(bag->controlAs<QLineEdit>(kUses[0]), Qt::Key_Return);
    EXPECT_FALSE(bag->isVisible());
    EXPECT_EQ(readRange(demo, inventoryOf(6), 4), std::string("\xBC\x02\x30\x00", 4));
    // Three entries are written, not a byte more: the next ally's block starts right after.
    const auto& next = chartable::kRows[7];
    const std::string nextBlock =
        readRange(demo, next.blockOffset(), static_cast<std::size_t>(next.blockLength));
    ASSERT_TRUE(open(6));
    type(0, "9");
    save();
    // The item has no list entry, so its number is kept as read; only the uses change, to 9 × 16 =
    // 0x90.
    EXPECT_EQ(readRange(demo, inventoryOf(6), 4), std::string("\xBC\x02\x90\x00", 4));
    EXPECT_EQ(readRange(demo, next.blockOffset(), static_cast<std::size_t>(next.blockLength)),
              nextBlock);
}

TEST_F(Bag, AMissingOrHeldImageIsReported) {
    {
        // Held only to the end of this block, so that the next open can succeed.
        ForeignLock lock(demo);
        EXPECT_FALSE(open(0));  // nothing to show: the dialog is not run
        ASSERT_EQ(scripted.messages.size(), 1);
        EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kImageMissingMessage));
    }
    ASSERT_TRUE(open(0));
    const std::string before = entries(0, 2);
    choose(1, 303);
    // Taken after the load, so that it is the writing that fails.
    ForeignLock lock(demo);
    save();
    EXPECT_EQ(scripted.messages.size(), 2);
    EXPECT_TRUE(bag->isVisible());  // "修改" failing keeps the dialog open
    EXPECT_EQ(entries(0, 2), before);
}

TEST_F(Bag, TheAllyPageOpensItForTheAllyShown) {
    core::ImageContext pageContext = context;
    CCharacter page(pageContext);
    page.show();
    page.controlAs<QListWidget>(charid::kAllyList)->setCurrentRow(3);
    bool seen = false;
    // The click below does not return while the modal dialog runs, so the check is queued
    // beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CBag*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->text(kTargetBox), QString::number(inventoryOf(3), 16));
        EXPECT_TRUE(dialog->control(kItems[3])->isVisible());
        // Ends the modal loop and lets the click return.
        dialog->reject();
    });
    QTest::mouseClick(page.controlAs<QPushButton>(charid::kBag), Qt::LeftButton);
    // Without this the test would pass even if no dialog had opened.
    EXPECT_TRUE(seen);
}

// Enter on a button that has the focus presses that button; elsewhere it is the OK command.
TEST_F(Bag, EnterOnTheFocusedButtonPressesIt) {
    const std::string before = readRange(demo, inventoryOf(6), 12);
    ASSERT_TRUE(open(6));
    type(0, "9");
    auto* cancel = bag->controlAs<QPushButton>(kCancel);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(bag->isVisible());
    EXPECT_EQ(bag->result(), QDialog::Rejected);
    EXPECT_EQ(readRange(demo, inventoryOf(6), 12), before);
    // The first dialog is closed, so a new one is built for the second button.
    ASSERT_TRUE(open(6));
    type(0, "9");
    auto* save = bag->controlAs<QPushButton>(kSave);
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_FALSE(bag->isVisible());
    EXPECT_NE(readRange(demo, inventoryOf(6), 12), before);  // "修改" wrote the uses
}
