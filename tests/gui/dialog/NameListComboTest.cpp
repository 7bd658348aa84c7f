// Combo boxes filled from the name lists: entry order, selection index, typing a group letter.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QTest>

#include "core/lists/NameLists.h"
#include "gui/dialog/Dialog.h"
#include "gui/dialog/DialogUnits.h"

using namespace orvane::gui;

namespace {
// One combo box under id 1145 serves the first three tests. Each test builds its own Dialog from
// this template and fills the box through addStrings, so no entries or selection carry over from
// one test to the next.
const DialogTemplate kComboTemplate{
    902, "组", 200, 200, {{1145, ControlKind::ComboBox, nullptr, 10, 10, 120, 150}}};
}

// Indexes count from zero: with 244 class names the last entry is 243, and -1 means nothing is
// selected, which is the state right after filling.
TEST(NameListCombo, SelectionIndexIsTheEntryNumber) {
    Dialog dialog(kComboTemplate);
    dialog.addStrings(1145, orvane::core::classNames());
    auto* combo = dialog.controlAs<QComboBox>(1145);
    ASSERT_EQ(combo->count(), 244);
    EXPECT_EQ(dialog.curSel(1145), -1);
    dialog.setCurSel(1145, 243);
    EXPECT_EQ(dialog.text(1145), QString::fromUtf8("宫廷司祭"));
    // addStrings appends, so without this clear index 6 would still be a class name.
    combo->clear();
    dialog.addStrings(1145, orvane::core::itemNames());
    EXPECT_EQ(combo->itemText(6), QString::fromUtf8("ナルコーゼ "));  // trailing space kept
}

// Each key starts a search from the current entry that wraps at the end of the list: after H lands
// on 517, B goes back round to entry 1.
TEST(NameListCombo, TypingAGroupLetterSelectsTheNextEntryBeginningWithIt) {
    Dialog dialog(kComboTemplate);
    dialog.addStrings(1145, orvane::core::itemNamesWithGroupLetters());
    dialog.show();
    auto* combo = dialog.controlAs<QComboBox>(1145);
    combo->setFocus();
    int userChanges = 0;
    // Registered after the list is filled, so only changes caused by the key presses are counted.
    dialog.onSelChange(1145, [&] { ++userChanges; });
    const struct {
        char key;
        int entry;
    } typed[] = {{'J', 33}, {'H', 517}, {'B', 1}, {'Y', 461}};
    for (const auto& t : typed) {
        QTest::keyClick(combo, t.key);
        EXPECT_EQ(dialog.curSel(1145), t.entry) << t.key;
        QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search, not "JH"
    }
    // Each of the four keys lands on a different entry, so each must report exactly one change.
    EXPECT_EQ(userChanges, 4);
}

TEST(NameListCombo, KanaAndHanziAreDrawnNotBoxes) {
    Dialog dialog(kComboTemplate);
    dialog.addStrings(1145, orvane::core::classNames());
    const QFontMetrics metrics(dialogFont());
    for (const std::string& name : orvane::core::classNames()) {
        // Split into whole code points, not UTF-16 units, so a character outside the basic plane
        // is looked up once and not as two surrogate halves.
        for (char32_t c : QString::fromStdString(name).toUcs4()) {
            ASSERT_TRUE(metrics.inFontUcs4(c)) << name << " U+" << std::hex << unsigned(c);
        }
    }
    // Where the suite runs on a real X server, keep a picture of the open list to look at.
    // Class names around 渡り戦士, and the chapter names around 奪われた宝剣.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        dialog.show();
        auto* combo = dialog.controlAs<QComboBox>(1145);
        const struct {
            const std::vector<std::string>& names;
            const char* shown;
            const char* file;
        } shots[] = {{orvane::core::classNames(), "渡り戦士", "/class-names.png"},
                     {orvane::core::chapterNames(), "奪われた宝剣", "/chapter-names.png"}};
        for (const auto& shot : shots) {
            // Drops the previous shot's entries; otherwise the chapter names would be added below
            // the class names.
            combo->clear();
            dialog.addStrings(1145, shot.names);
            // The text may be only part of an entry, hence MatchContains. findText gives -1 when
            // nothing matches, so the result is checked before it is used as a selection.
            const int at = combo->findText(QString::fromUtf8(shot.shown), Qt::MatchContains);
            ASSERT_GE(at, 0) << shot.shown;
            dialog.setCurSel(1145, at);
            // Opened after the selection is set, so that the list comes up with the wanted entry
            // in view. The popup is a top-level window of its own, which is why view()->window()
            // is grabbed and not the dialog.
            combo->showPopup();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(combo->view()->window()));
            EXPECT_TRUE(combo->view()->window()->grab().save(QString::fromLocal8Bit(dir) +
                                                             QString::fromUtf8(shot.file)));
            combo->hidePopup();
        }
    }
}

// Boxes filled from the same list share its strings; each still has its own entries, selection
// and hidden rows, and a change to one box's entries leaves the others as they were.
TEST(NameListCombo, BoxesShowingTheSameListStayIndependent) {
    const DialogTemplate threeBoxes{902,
                                    "组",
                                    200,
                                    200,
                                    {{1, ControlKind::ComboBox, nullptr, 10, 10, 120, 150},
                                     {2, ControlKind::ComboBox, nullptr, 10, 30, 120, 150},
                                     {3, ControlKind::ComboBox, nullptr, 10, 50, 120, 150}}};
    Dialog dialog(threeBoxes);
    const std::vector<std::string>& items = orvane::core::itemNames();
    // Boxes 1 and 3 are filled from the same vector and box 2 from this one, so independence is
    // checked both for one source object and for equal content at another address.
    const std::vector<std::string> copy = items;  // equal bytes from another vector
    dialog.addStrings(1, items);
    dialog.addStrings(2, copy);
    dialog.addStrings(3, items);
    auto* first = dialog.controlAs<QComboBox>(1);
    auto* second = dialog.controlAs<QComboBox>(2);
    auto* third = dialog.controlAs<QComboBox>(3);
    // Reads a box back entry by entry as UTF-8, so comparing with the source list also catches a
    // changed order, a lost entry or a trimmed space.
    auto entriesOf = [](const QComboBox* box) {
        std::vector<std::string> texts;
        for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
        return texts;
    };
    for (const QComboBox* box : {first, second, third}) {
        EXPECT_EQ(entriesOf(box), items);
        EXPECT_EQ(box->currentIndex(), -1);
    }
    dialog.setCurSel(1, 5);
    dialog.setCurSel(2, 600);
    EXPECT_EQ(dialog.curSel(1), 5);
    EXPECT_EQ(dialog.curSel(2), 600);
    EXPECT_EQ(dialog.curSel(3), -1);
    EXPECT_EQ(dialog.text(2), QString::fromStdString(items[600]));

    // Hidden rows are kept by the QListView, not by the entries, so this holds only while each box
    // has its own view. The cast gives null for any other kind of view.
    auto* firstView = qobject_cast<QListView*>(first->view());
    auto* secondView = qobject_cast<QListView*>(second->view());
    ASSERT_TRUE(firstView && secondView);
    firstView->setRowHidden(7, true);
    EXPECT_TRUE(firstView->isRowHidden(7));
    EXPECT_FALSE(secondView->isRowHidden(7));

    // Changes to one box's entries: the others keep theirs, and their selections.
    first->setItemText(5, QStringLiteral("改"));
    // Inserting at the top shifts the entry renamed at 5 down to 6, where it is looked for below.
    first->insertItem(0, QStringLiteral("新"));
    // With entry 1 gone, the former entry 2 moves up to index 1 in this box alone.
    third->removeItem(1);
    EXPECT_EQ(first->itemText(0), QStringLiteral("新"));
    EXPECT_EQ(first->itemText(6), QStringLiteral("改"));
    EXPECT_EQ(first->count(), static_cast<int>(items.size()) + 1);
    EXPECT_EQ(third->itemText(1), QString::fromStdString(items[2]));
    EXPECT_EQ(entriesOf(second), items);
    EXPECT_EQ(dialog.curSel(2), 600);
    // Emptying one box must not empty the list behind the others: the third still has all its
    // entries but the one removed above.
    second->clear();
    EXPECT_EQ(second->count(), 0);
    EXPECT_EQ(third->count(), static_cast<int>(items.size()) - 1);

    // A second list appends to the first, in order.
    dialog.addStrings(2, orvane::core::classNames());
    dialog.addStrings(2, orvane::core::horseNames());
    std::vector<std::string> both = orvane::core::classNames();
    // begin() and end() come from two separate calls, which is valid only because horseNames()
    // refers to the same vector each time.
    both.insert(both.end(), orvane::core::horseNames().begin(), orvane::core::horseNames().end());
    EXPECT_EQ(entriesOf(second), both);
    // clear() dropped the earlier selection of 600, and neither fill makes a new one.
    EXPECT_EQ(dialog.curSel(2), -1);
}
