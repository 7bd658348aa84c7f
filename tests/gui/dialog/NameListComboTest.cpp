// Combo boxes filled from the name lists: entry order, selection index, typing a group letter.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include "core/lists/NameLists.h"
#include "gui/dialog/Dialog.h"
#include "gui/dialog/DialogUnits.h"

using namespace orvane::gui;

namespace {
const DialogTemplate kComboTemplate{
    902, "组", 200, 200, {{1145, ControlKind::ComboBox, nullptr, 10, 10, 120, 150}}};
}

TEST(NameListCombo, SelectionIndexIsTheEntryNumber) {
    Dialog dialog(kComboTemplate);
    dialog.addStrings(1145, orvane::core::classNames());
    auto* combo = dialog.controlAs<QComboBox>(1145);
    ASSERT_EQ(combo->count(), 244);
    EXPECT_EQ(dialog.curSel(1145), -1);
    dialog.setCurSel(1145, 243);
    EXPECT_EQ(dialog.text(1145), QString::fromUtf8("宫廷司祭"));
    combo->clear();
    dialog.addStrings(1145, orvane::core::itemNames());
    EXPECT_EQ(combo->itemText(6), QString::fromUtf8("ナルコーゼ "));  // trailing space kept
}

TEST(NameListCombo, TypingAGroupLetterSelectsTheNextEntryBeginningWithIt) {
    Dialog dialog(kComboTemplate);
    dialog.addStrings(1145, orvane::core::itemNamesWithGroupLetters());
    dialog.show();
    auto* combo = dialog.controlAs<QComboBox>(1145);
    combo->setFocus();
    int userChanges = 0;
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
    EXPECT_EQ(userChanges, 4);
}

TEST(NameListCombo, KanaAndHanziAreDrawnNotBoxes) {
    Dialog dialog(kComboTemplate);
    dialog.addStrings(1145, orvane::core::classNames());
    const QFontMetrics metrics(dialogFont());
    for (const std::string& name : orvane::core::classNames()) {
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
            combo->clear();
            dialog.addStrings(1145, shot.names);
            const int at = combo->findText(QString::fromUtf8(shot.shown), Qt::MatchContains);
            ASSERT_GE(at, 0) << shot.shown;
            dialog.setCurSel(1145, at);
            combo->showPopup();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(combo->view()->window()));
            EXPECT_TRUE(combo->view()->window()->grab().save(QString::fromLocal8Bit(dir) +
                                                             QString::fromUtf8(shot.file)));
            combo->hidePopup();
        }
    }
}
