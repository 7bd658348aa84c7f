// The personal weapon dialog: the deferred load, CHANGE, FIX (packing whole entries), RESET.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/demo/DemoCharList.h"
#include "core/item/PersonalWeapons.h"
#include "core/lists/NameLists.h"
#include "gui/item/Item.h"
#include "gui/item/ItemUser.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::itemuserid;
namespace core = orvane::core;
namespace pw = core::personalweapons;

namespace {

// Drives the personal weapon dialog through its widgets and checks what reaches the image. The
// fixture puts the default table into a test image, and a test may alter that image or the home
// directory before open() builds the dialog and waits for its deferred read. The usual path is
// then to select an entry, choose in a combo, press CHANGE, which alters the dialog's lists alone,
// and press FIX, which writes. table() decodes the image's own bytes, so it tells written edits
// from pending ones.
struct ItemUser : testing::Test {
    ScriptedUi scripted;
    TestImage image;
    TempDir home;
    core::ImageContext context;
    std::unique_ptr<CItemUser> dialog;

    ItemUser() {
        // The owner names come from this file. They are read no earlier than the dialog's opening,
        // so a test can still delete it after the fixture is built.
        EXPECT_TRUE(core::writeDemoCharList(home.path(), nullptr, nullptr));
        context.setImagePath(image.path());
        context.setProgramDir(home.path());
        context.checkSize();
        image.put(pw::kOffset, pw::defaultBytes());
    }
    void open(bool waitForLoad = true) {
        dialog = std::make_unique<CItemUser>(context);
        dialog->show();
        if (waitForLoad) {
            EXPECT_TRUE(loaded());
        }
    }
    // Whether the dialog has read the table: its items came into the list, or it told why not.
    bool loaded() {
        // Counted before the wait, so that a message left by an earlier open in the same test is
        // not taken for the outcome of this load.
        const qsizetype told = scripted.messages.size();
        return QTest::qWaitFor([&] {
            return dialog->controlAs<QListWidget>(kItems)->count() > 0 ||
                   scripted.messages.size() > told;
        });
    }
    pw::Table table() const {
        const auto bytes = image.get(pw::kOffset, pw::kBytes);
        return pw::decode(std::span<const std::uint8_t, pw::kBytes>(bytes.data(), pw::kBytes));
    }
    void select(int entry) { dialog->controlAs<QListWidget>(kEntries)->setCurrentRow(entry); }
    void choose(int id, int index) {
        auto* combo = dialog->controlAs<QComboBox>(id);
        // The signal that a user's choice sends has to be emitted by hand, since setCurrentIndex
        // called from code does not send activated.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void click(int id) { QTest::mouseClick(dialog->controlAs<QPushButton>(id), Qt::LeftButton); }
    QString line(int list, int row) const {
        return dialog->controlAs<QListWidget>(list)->item(row)->text();
    }
};

}  // namespace

TEST_F(ItemUser, TheTableIsReadOnceTheDialogIsOnScreen) {
    open(false);
    EXPECT_EQ(dialog->controlAs<QListWidget>(kItems)->count(), 0);
    EXPECT_EQ(dialog->controlAs<QListWidget>(kEntries)->count(), 21);
    ASSERT_TRUE(loaded());
    ASSERT_EQ(dialog->controlAs<QListWidget>(kItems)->count(), 21);
    EXPECT_EQ(line(kItems, 0), QString::fromUtf8("パラスレイア"));
    const auto owners = core::demoCharNames();
    EXPECT_EQ(line(kOwners, 0).toStdString(), owners[132]);
    EXPECT_FALSE(dialog->control(kItems)->isEnabled());
    for (int id : {kItemCombo, kOwnerCombo, kChange, kFix})
        EXPECT_FALSE(dialog->control(id)->isVisible()) << id;
    select(4);
    for (int id : {kItemCombo, kOwnerCombo, kChange, kFix})
        EXPECT_TRUE(dialog->control(id)->isVisible()) << id;
    // A combo's index is the stored number itself: entry 4 holds item 57 and owner 83 by default.
    // The selection in the item list follows the entry list.
    EXPECT_EQ(dialog->curSel(kItemCombo), 57);
    EXPECT_EQ(dialog->curSel(kOwnerCombo), 83);
    EXPECT_EQ(dialog->curSel(kItems), 4);
}

TEST_F(ItemUser, EmptiedEntriesGoToTheEndOnFix) {
    open();
    // Two separate gaps make the shift grow: default entry 3 ends at index 2, entry 5 at index 3
    // and entry 20 at index 18, which leaves 19 and 20 empty.
    for (int entry : {2, 4}) {
        select(entry);
        choose(kItemCombo, 0);  // the empty item empties the owner too
        EXPECT_EQ(dialog->curSel(kOwnerCombo), 0);
        click(kChange);
    }
    EXPECT_EQ(table(), pw::kDefaults);  // nothing written yet
    click(kFix);
    pw::Table expected{};
    std::size_t n = 0;
    for (std::size_t e = 0; e < pw::kDefaults.size(); ++e) {
        if (e != 2 && e != 4) expected[n++] = pw::kDefaults[e];
    }
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(
        line(kItems, 2),
        QString::fromStdString(core::itemNames()[static_cast<std::size_t>(pw::kDefaults[3].item)]));
    EXPECT_EQ(line(kItems, 20), "");
    EXPECT_TRUE(scripted.messages.isEmpty());
}

TEST_F(ItemUser, FixMovesWholeEntriesEvenHalfEmptyOnes) {
    // An entry with only its item 0, as an image may hold: it stays an entry, nothing shifts.
    image.put(pw::kOffset + 4, {0, 0, 5, 0});  // entry 2: item 0, owner 5
    // An entry takes four bytes, two for the item and then two for the owner, low byte first, so
    // offset 8 is index 2. The notes beside these two lines count entries from 1.
    image.put(pw::kOffset + 8, {0, 0, 0, 0});  // entry 3: empty
    open();
    select(0);
    click(kFix);
    const pw::Table t = table();
    EXPECT_EQ(t[0], pw::kDefaults[0]);
    EXPECT_EQ(t[1], (pw::Entry{0, 5}));
    EXPECT_EQ(t[2], pw::kDefaults[3]);
    EXPECT_EQ(t[20], (pw::Entry{0, 0}));
}

TEST_F(ItemUser, OwnerZeroEmptiesTheItemAndCancelWritesNothing) {
    open();
    select(1);
    choose(kOwnerCombo, 0);
    EXPECT_EQ(dialog->curSel(kItemCombo), 0);
    click(kChange);
    EXPECT_EQ(line(kItems, 1), "");
    click(kCancel);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(table(), pw::kDefaults);
}

TEST_F(ItemUser, ResetWritesTheGamesTableAtOnce) {
    // Every entry becomes item and owner 0x1111 (4369), so the image cannot equal the defaults
    // unless RESET wrote them.
    image.put(pw::kOffset, std::vector<std::uint8_t>(pw::kBytes, 0x11));
    open();
    click(kReset);  // before any entry was chosen: no entry controls appear
    EXPECT_EQ(table(), pw::kDefaults);
    EXPECT_TRUE(scripted.messages.isEmpty());
    EXPECT_EQ(line(kItems, 0), QString::fromUtf8("パラスレイア"));
    EXPECT_FALSE(dialog->control(kChange)->isVisible());
}

TEST_F(ItemUser, WithoutCharListOwnersStayAsRead) {
    std::remove(home.file("CharList.txt").c_str());
    open();
    // With no names the combo has no rows, and so no index to take an owner from. CHANGE has to
    // keep the number the entry was read with.
    EXPECT_EQ(dialog->controlAs<QComboBox>(kOwnerCombo)->count(), 0);
    EXPECT_EQ(line(kOwners, 0), "");
    select(0);
    choose(kItemCombo, 46);
    click(kChange);
    click(kFix);
    EXPECT_EQ(table()[0], (pw::Entry{46, 132}));  // the owner number as read, never −1
}

TEST_F(ItemUser, AHeldImageIsReportedOnLoadAndOnWrite) {
    {
        ForeignLock lock(image.path());
        open();
        ASSERT_EQ(scripted.messages.size(), 1);
        EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kReadIsoError));
        EXPECT_EQ(dialog->controlAs<QListWidget>(kItems)->count(), 0);
    }
    open();
    select(0);
    // Emptying entry 0 gives FIX something that differs from the defaults, so an unchanged table
    // proves that it wrote nothing. RESET would write the defaults anyway, so for it the message
    // is the evidence.
    choose(kItemCombo, 0);
    click(kChange);
    ForeignLock lock(image.path());
    click(kFix);
    click(kReset);
    ASSERT_EQ(scripted.messages.size(), 3);
    EXPECT_EQ(scripted.messages[1], QString::fromUtf8(kWriteIsoError));
    EXPECT_EQ(scripted.messages[2], QString::fromUtf8(kWriteIsoError));
    EXPECT_EQ(table(), pw::kDefaults);
}

TEST_F(ItemUser, TheItemPageOffersItInItsContextMenu) {
    CItem page(context);
    page.show();
    EXPECT_FALSE(page.control(itemid::kPersonal)->isVisible());
    bool seen = false;
    // Queued before trigger(), which does not return while the modal dialog is open. The timer
    // fires inside the dialog's own event loop and closes it.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CItemUser*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        d->reject();
    });
    page.personalWeaponsAction()->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(page.personalWeaponsAction()->text(), QString::fromUtf8("个人专用…"));
}

// Enter on a button that has the focus presses that button.
TEST_F(ItemUser, EnterOnTheFocusedButtonPressesIt) {
    open();
    auto* cancel = dialog->controlAs<QPushButton>(kCancel);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(table(), pw::kDefaults);
}
