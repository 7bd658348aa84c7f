// "数据检查…": the window of findings (filterable, a double-click shows the record on its page)
// and the notice after a confirm that introduces a finding, and only then.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "core/image/ImageFile.h"
#include "core/lists/NameLists.h"
#include "core/tables/Compare.h"
#include "core/tables/FieldText.h"
#include "gui/usage/CheckWindow.h"
#include "support/DemoWindow.h"

using namespace orvane::gui;
using namespace orvane::test;
namespace tables = orvane::core::tables;

namespace {

// Plants faults in the demo image, or makes one through the class page, and follows them into the
// check window and the notice. setField writes straight into the image file through the table's
// codec, ahead of showCheck(). Rows of the window lead back to the main window's pages, and a
// confirm that brings in a finding raises the notice, whose button opens the check window. The
// last test needs no window and checks just the sentence built from an impact.
struct CheckWindowFixture : DemoWindow {
    // Sets `field` of record `key` of `table` in the demo image, through the table's codec.
    void setField(const tables::Table& plain, const std::string& key, const std::string& field,
                  std::int64_t value) {
        auto file = orvane::core::ImageFile::open(demoPath(), orvane::core::OpenMode::Read);
        ASSERT_TRUE(file);
        const auto side = tables::readSide(
            plain,
            [&](std::uint64_t at, std::span<std::uint8_t> bytes) { return file->read(at, bytes); },
            0, home.path());
        ASSERT_TRUE(side);
        const tables::Table& t = side->table();
        const int index = *t.indexOfKey(key);
        // A copy to encode into, started from the bytes as read so that bits the codec leaves
        // alone keep their value.
        std::vector<std::uint8_t> record(side->data.record(index).begin(),
                                         side->data.record(index).end());
        tables::Values v = t.decode(index, record);
        v[static_cast<std::size_t>(t.fieldIndex(field))] = value;
        t.encode(index, record, v);
        file->close();
        // `at` runs through the record's bytes, which hold its regions one after another. With
        // regions of 16 and 8 bytes, the first would take bytes 0 to 15 and the second 16 to 23.
        // Each goes to its own offset, which serves as the file offset because the base given
        // above is 0.
        std::size_t at = 0;
        for (const tables::Region& r : t.regions(index)) {
            writeRange(demoPath(), r.offset,
                       std::string(record.begin() + static_cast<std::ptrdiff_t>(at),
                                   record.begin() + static_cast<std::ptrdiff_t>(at + r.length)));
            at += r.length;
        }
    }
    int classNamed(const char* name) {
        // Names are compared without their padding. The result is −1 when none matches, so the
        // caller must check it before using it as a row.
        const auto& names = orvane::core::classNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (tables::trimmedView(names[i]) == name) return static_cast<int>(i);
        return -1;
    }
};

void saveShot(QWidget* widget, const char* name) {
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty())
        widget->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') +
                            QString::fromUtf8(name));
}

}  // namespace

TEST_F(CheckWindowFixture, TheWindowListsFiltersAndGoesToTheRecord) {
    // Two faults: ally 3's weapon slot at its empty slot 5, an enemy's at its empty slot 3.
    setField(tables::alliesTable(), "3", "weapon_slot", 5);
    setField(tables::enemiesTable(), "C01-B0-U01", "weapon_slot", 3);
    window->showCheck();
    CCheckWindow* shown = window->checkWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    QTreeWidget* table = shown->table();
    // Exactly the two planted faults: the demo image brings no findings of its own, and the ally
    // is listed before the enemy.
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(table->topLevelItem(0)->text(0), QStringLiteral("错误"));
    EXPECT_EQ(table->topLevelItem(0)->text(1), QStringLiteral("E102"));
    EXPECT_EQ(table->topLevelItem(0)->text(2), QStringLiteral("allies 3 クリス"));
    EXPECT_EQ(table->topLevelItem(0)->text(3), QStringLiteral("weapon_slot 5"));
    EXPECT_EQ(table->topLevelItem(0)->text(4), QStringLiteral("slot 5 is empty"));
    EXPECT_TRUE(table->topLevelItem(1)->text(2).startsWith(QStringLiteral("enemies C01-B0-U01")));
    saveShot(shown, "check-window.png");

    // Filtered as the find bar filters: full-width letters and case folded.
    shown->filter()->setText(QStringLiteral("ｃ01-b0"));
    // One row must be left, since the next line takes item 0 unchecked. The typed text folds to
    // the start of C01-B0-U01, and the ally's row holds nothing like it.
    ASSERT_EQ(table->topLevelItemCount(), 1);
    emit table->itemActivated(table->topLevelItem(0), 0);
    EXPECT_EQ(window->curSel(mainid::kTabs), 3);
    EXPECT_EQ(window->enemyPage()->curSel(enemyid::kChapter), 0);
    EXPECT_GE(window->enemyPage()->shownEntry(), 0);

    shown->filter()->clear();
    ASSERT_EQ(table->topLevelItemCount(), 2);
    // With the filter cleared, row 0 is the ally again, so key 3 leads to tab 0 and row 3 of the
    // ally list.
    shown->goToRow(0);
    EXPECT_EQ(window->curSel(mainid::kTabs), 0);
    EXPECT_EQ(window->characterPage()->controlAs<QListWidget>(charid::kAllyList)->currentRow(), 3);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('|').toStdString();
}

TEST_F(CheckWindowFixture, AConfirmThatIntroducesAFindingSaysSoAndOnlyThen) {
    Page* page = showTab(1);
    const int lord = classNamed("ロード");
    ASSERT_GE(lord, 0);
    page->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(lord);
    // A confirm that changes nothing the check sees: no notice.
    QTest::mouseClick(page->controlAs<QAbstractButton>(classid::kConfirm), Qt::LeftButton);
    // The notice need not exist before it is first wanted, so a null pointer counts as not shown.
    EXPECT_TRUE(window->checkNotice() == nullptr || !window->checkNotice()->isVisible());
    // Swords taken from the class: the allies and enemies of the class hold swords equipped.
    page->controlAs<QAbstractButton>(classid::kWeaponBoxOfType[1])->click();
    QTest::mouseClick(page->controlAs<QAbstractButton>(classid::kConfirm), Qt::LeftButton);
    CCheckNotice* notice = window->checkNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    const QString text = notice->text()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("此修改使 1 名我军"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("装备了无法装备的道具"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("E101 allies 0 リース weapon_slot 1")))
        << text.toStdString();
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('|').toStdString();
    saveShot(notice, "check-notice.png");
    // Its button opens the window, which lists what the confirm introduced.
    QTest::mouseClick(notice->openButton(), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    ASSERT_NE(window->checkWindow(), nullptr);
    EXPECT_TRUE(window->checkWindow()->isVisible());
    EXPECT_GT(window->checkWindow()->table()->topLevelItemCount(), 0);
    // Given back: nothing new, no notice.
    page->controlAs<QAbstractButton>(classid::kWeaponBoxOfType[1])->click();
    QTest::mouseClick(page->controlAs<QAbstractButton>(classid::kConfirm), Qt::LeftButton);
    // The pointer from before is used again, so hiding the notice must not delete it.
    EXPECT_FALSE(notice->isVisible());
}

TEST(CheckNoticeText, NamesTheUnitsLeftWithAnItemTheyCannotEquip) {
    namespace check = orvane::core::check;
    // Fills in the rule, table and key alone, which is enough for the sentence to be built.
    auto finding = [](const char* rule, const char* table, const char* key) {
        check::Finding f;
        f.rule = check::ruleNamed(rule);
        f.table = table;
        f.key = key;
        return f;
    };
    check::Impact impact;
    EXPECT_EQ(unitsLeftUnequippable(impact), QString());
    // Units are counted, not findings: ally 0 appears twice but counts once, so together with ally
    // 3 that makes 2 allies. One enemy has E101; the other has a different rule, E102, and is left
    // out.
    impact.introduced = {finding("E101", "allies", "0"), finding("E101", "allies", "0"),
                         finding("E101", "allies", "3"), finding("E101", "enemies", "C01-B0-U00"),
                         finding("E102", "enemies", "C01-B0-U01")};
    EXPECT_EQ(unitsLeftUnequippable(impact),
              QStringLiteral("此修改使 2 名我军和 1 个敌人装备了无法装备的道具"));
    // With no ally among the findings, the ally part and the joining 和 drop out of the sentence.
    impact.introduced = {finding("E101", "enemies", "C01-B0-U00")};
    EXPECT_EQ(unitsLeftUnequippable(impact),
              QStringLiteral("此修改使 1 个敌人装备了无法装备的道具"));
}
