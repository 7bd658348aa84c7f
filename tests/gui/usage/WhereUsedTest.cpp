// "查找引用…" on the item and class pages: the window lists the allies and enemy units that use
// the record, and a double-click shows that ally or enemy on its page.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include "core/image/ImageFile.h"
#include "gui/usage/WhereUsed.h"
#include "support/DemoWindow.h"

using namespace orvane::gui;
using namespace orvane::test;
using orvane::core::tables::Referent;

namespace {

// Offers two ways to the same answer: usages() asks the reader directly, chooseWhereUsed() goes
// through the page's menu. The tests compare the window's rows with the reader's.
struct WhereUsedWindow : DemoWindow {
    // The uses as the window's reader finds them in the demo image.
    std::vector<UsageRow> usages(Referent referent, int number) {
        auto file = orvane::core::ImageFile::open(demoPath(), orvane::core::OpenMode::Read);
        EXPECT_TRUE(file.has_value());
        auto rows = findUsages(*file, context.baseOffset(), home.path(), referent, number);
        EXPECT_TRUE(rows.has_value());
        // A failed read has already been recorded above; the empty list lets the caller carry on.
        return rows.value_or(std::vector<UsageRow>{});
    }
    // Opens the page's context menu and chooses "查找引用…" there.
    void chooseWhereUsed(Page* page) {
        // The menu runs its own event loop inside sendEvent() below, so this must be queued before
        // the event is sent.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                if (a->text() == QString::fromUtf8(kWhereUsedEntry)) {
                    ASSERT_TRUE(a->isEnabled());
                    // Closing the menu chooses nothing, so the action is triggered by hand
                    // afterwards.
                    menu->close();
                    a->trigger();
                    return;
                }
            }
            // The menu is closed here too, as sendEvent() would otherwise not return.
            menu->close();
            FAIL() << "no 查找引用… entry";
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 300),
                                page->mapToGlobal(QPoint(300, 300)));
        QApplication::sendEvent(page, &event);
    }
};

}  // namespace

TEST(WhereUsedLabels, FieldsInThePagesWords) {
    EXPECT_EQ(slotLabel("class"), QStringLiteral("职业"));
    EXPECT_EQ(slotLabel("slot3_item"), QStringLiteral("第 3 栏"));
    EXPECT_EQ(slotLabel("inventory2_item"), QStringLiteral("携带袋第 2 格"));
    // A name whose number cannot be read comes back unchanged.
    EXPECT_EQ(slotLabel("slotx_item"), QStringLiteral("slotx_item"));
}

TEST_F(WhereUsedWindow, AnItemsUsersAreListedAndADoubleClickShowsThem) {
    // An item the demo gives to an ally and to an enemy.
    int item = 0;
    std::vector<UsageRow> expected;
    // Item 0 serves as "not found", so the search starts at 1 and stops at the first item that
    // fits.
    for (int n = 1; n <= 642 && !item; ++n) {
        const auto rows = usages(Referent::Item, n);
        const auto onPage = [&](RecordPlace::PageKind k) {
            return std::any_of(rows.begin(), rows.end(),
                               [k](const UsageRow& r) { return r.place.page == k; });
        };
        // Both kinds are needed because the double-clicks below use one row of each.
        if (onPage(RecordPlace::PageKind::Ally) && onPage(RecordPlace::PageKind::Enemy)) {
            item = n;
            expected = rows;
        }
    }
    ASSERT_NE(item, 0) << "the demo image has no item carried by an ally and an enemy";

    Page* page = showTab(2);
    // The list starts with item 1, so item n is in row n − 1.
    page->controlAs<QListWidget>(itemid::kItemList)->setCurrentRow(item - 1);
    chooseWhereUsed(page);
    CWhereUsed* shown = window->itemPage()->whereUsed()->window();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    QTreeWidget* table = shown->table();
    // The window must keep the reader's order, since positions in expected are used as table rows
    // further down.
    ASSERT_EQ(table->topLevelItemCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < table->topLevelItemCount(); ++r) {
        EXPECT_EQ(table->topLevelItem(r)->text(0), expected[static_cast<std::size_t>(r)].page);
        EXPECT_EQ(table->topLevelItem(r)->text(2), expected[static_cast<std::size_t>(r)].slot);
    }
    // A picture is saved only when the environment variable names a directory; the checks do not
    // depend on it.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        shown->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/where-used-window.png"));
    }

    // The ally row: the ally page shows that ally, the item in the slot named.
    const auto allyRow = std::find_if(expected.begin(), expected.end(), [](const UsageRow& r) {
        return r.place.page == RecordPlace::PageKind::Ally;
    });
    const int allyAt = static_cast<int>(allyRow - expected.begin());
    // Emitting the signal stands in for the double-click; the page then changes within the call,
    // so it can be checked at once.
    emit table->itemActivated(table->topLevelItem(allyAt), 0);
    EXPECT_EQ(window->curSel(mainid::kTabs), 0);
    EXPECT_TRUE(window->characterPage()->isVisible());
    auto* allies = window->characterPage()->controlAs<QListWidget>(charid::kAllyList);
    EXPECT_EQ(allies->currentRow(), allyRow->place.ally);
    EXPECT_EQ(allyRow->name, allies->item(allyRow->place.ally)->text());
    // Only labels such as "第 3 栏" begin this way: mid(2) leaves "3 栏", the first word gives 3, and
    // the combo is at index 2. Bag labels begin differently and are passed over.
    if (allyRow->slot.startsWith(QStringLiteral("第 "))) {
        const int slot = allyRow->slot.mid(2).split(' ').first().toInt();
        EXPECT_EQ(
            window->characterPage()->curSel(charid::kSlotItems[static_cast<std::size_t>(slot - 1)]),
            item);
    }

    // The enemy row: the enemy page shows its chapter and chooses the unit.
    const auto enemyRow = std::find_if(expected.begin(), expected.end(), [](const UsageRow& r) {
        return r.place.page == RecordPlace::PageKind::Enemy;
    });
    emit table->itemActivated(table->topLevelItem(static_cast<int>(enemyRow - expected.begin())),
                              0);
    EXPECT_EQ(window->curSel(mainid::kTabs), 3);
    CEnemy* enemies = window->enemyPage();
    EXPECT_TRUE(enemies->isVisible());
    // Characters 1 and 2 of the key hold the chapter counted from 1, while the combo counts from
    // 0: "05" gives row 4.
    const int chapter = enemyRow->place.unitKey.mid(1, 2).toInt() - 1;
    EXPECT_EQ(enemies->curSel(enemyid::kChapter), chapter);
    // A negative entry would mean no unit is chosen, and item() below would have no row to give.
    ASSERT_GE(enemies->shownEntry(), 0);
    // The row's name may have more in front of the unit's text, and the enemy list pads its texts,
    // hence the trimmed comparison of endings.
    EXPECT_TRUE(enemyRow->name.endsWith(enemies->controlAs<QListWidget>(enemyid::kEnemyList)
                                            ->item(enemies->shownEntry())
                                            ->text()
                                            .trimmed()))
        << enemyRow->name.toStdString();
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('|').toStdString();
}

TEST_F(WhereUsedWindow, AClassWithoutUsersSaysSoAndNothingShownIsNothingAsked) {
    Page* page = showTab(1);
    // Before a class is shown the entry is there but disabled.
    QStringList entries;
    // Starts as true, so the false expected below can only come from the entry itself.
    bool enabled = true;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* a : menu->actions()) {
            entries << a->text();
            if (a->text() == QString::fromUtf8(kWhereUsedEntry)) enabled = a->isEnabled();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 300),
                            page->mapToGlobal(QPoint(300, 300)));
    QApplication::sendEvent(page, &event);
    ASSERT_TRUE(entries.contains(QString::fromUtf8(kWhereUsedEntry)));
    EXPECT_FALSE(enabled);

    // Class 0 is a real class, so −1 means "not found". Each class overwrites the variable of its
    // kind until both are set: with 0 and 1 used and 2 unused, the loop ends with used = 1 and
    // unused = 2.
    int unused = -1, used = -1;
    for (int c = 0; c < 244 && (unused < 0 || used < 0); ++c) {
        (usages(Referent::Class, c).empty() ? unused : used) = c;
    }
    ASSERT_GE(unused, 0);
    ASSERT_GE(used, 0);
    // Unlike items, classes are listed from 0, so the number is the row.
    page->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(unused);
    chooseWhereUsed(page);
    CWhereUsed* shown = window->classPage()->whereUsed()->window();
    ASSERT_NE(shown, nullptr);
    // Without users the window still opens, with no rows.
    EXPECT_EQ(shown->table()->topLevelItemCount(), 0);
    page->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(used);
    chooseWhereUsed(page);
    // The pointer from the first query is used again: the second query must refill that same
    // window.
    EXPECT_EQ(shown->table()->topLevelItemCount(),
              static_cast<int>(usages(Referent::Class, used).size()));
    EXPECT_EQ(shown->table()->topLevelItem(0)->text(2), QStringLiteral("职业"));
}
