// The find bars over the editor's long lists: opening, narrowing, Enter, Escape, numbers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolTip>

#include "gui/dialog/FindBar.h"
#include "support/DemoWindow.h"

using namespace orvane::gui;
using namespace orvane::test;

namespace {

// Types text one character at a time, as a keyboard with an input method sends it.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct FindInTheEditor : DemoWindow {
    static FindBar* barOver(Page* page, QWidget* target) {
        for (FindBar* bar : page->findChildren<FindBar*>()) {
            if (bar->target() == target) return bar;
        }
        return nullptr;
    }
    static QStringList shownTexts(const QListWidget* list) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->isRowHidden(row)) texts << list->item(row)->text();
        }
        return texts;
    }
};

}  // namespace

TEST_F(FindInTheEditor, TypingIntoTheItemListNarrowsItAndEnterTakesTheFirstRow) {
    Page* page = showTab(2);
    auto* list = page->controlAs<QListWidget>(itemid::kItemList);
    FindBar* bar = barOver(page, list);
    ASSERT_NE(bar, nullptr);
    const QRect listPlace = list->geometry();
    list->setFocus();

    // Typing into the list opens the bar with what was typed; the rows narrow as one types, by
    // substring and across widths and kana, not by prefix.
    typeText(list, QStringLiteral("ｿｰﾄﾞ"));
    ASSERT_TRUE(bar->isOpen());
    EXPECT_EQ(bar->field()->text(), QStringLiteral("ｿｰﾄﾞ"));
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_TRUE(bar->field()->isClearButtonEnabled());  // its × empties the field
    QStringList expected;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().contains(QStringLiteral("ソード")))
            expected << list->item(row)->text();
    }
    ASSERT_GE(expected.size(), 2);
    EXPECT_EQ(shownTexts(list), expected);
    EXPECT_TRUE(bar->summary().startsWith(QStringLiteral("%1 项").arg(expected.size())));
    EXPECT_EQ(list->geometry(), listPlace);  // the bar lies over the list; nothing moves
    EXPECT_EQ(bar->geometry().topLeft(), listPlace.topLeft());
    // No row is hidden under the bar: the rows start below it while it is open.
    EXPECT_GT(list->viewport()->mapTo(page, QPoint(0, 0)).y(), bar->geometry().bottom());

    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        window->grab().save(QString::fromLocal8Bit(dir) +
                            QStringLiteral("/item-page-find-bar.png"));
    }

    // Enter: the first row shown is chosen as a click would, its item loaded, the bar closed.
    const int first = list->row(list->findItems(expected.first(), Qt::MatchExactly).first());
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(list->currentRow(), first);
    EXPECT_EQ(shownTexts(list).size(), list->count());
    EXPECT_EQ(list->viewport()->mapTo(page, QPoint(0, 0)).y(), listPlace.y() + list->frameWidth());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('|').toStdString();
}

TEST_F(FindInTheEditor, EscapeClosesTheBarAndNothingElse) {
    Page* page = showTab(1);
    auto* list = page->controlAs<QListWidget>(classid::kClassList);
    list->setCurrentRow(5);
    FindBar* bar = barOver(page, list);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isOpen());
    typeText(bar->field(), QStringLiteral("ナイト"));
    ASSERT_LT(shownTexts(list).size(), list->count());
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(list->currentRow(), 5);  // nothing chosen
    EXPECT_EQ(shownTexts(list).size(), list->count());
    // Ctrl+F elsewhere on the page opens the page's list's bar too.
    page->controlAs<QLineEdit>(classid::kStrength)->setFocus();
    QTest::keyClick(page->controlAs<QLineEdit>(classid::kStrength), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->isOpen());
}

TEST_F(FindInTheEditor, ANumberFindsTheRecordTheCommandLineNumbersSo) {
    struct Case {
        int tab;
        int listId;
        const char* typed;
        int row;  // the list row (or chapter) chosen
    };
    const Case cases[] = {
        {0, charid::kAllyList, "3", 3},      // allies from 0
        {1, classid::kClassList, "12", 12},  // classes from 0
        {2, itemid::kItemList, "45", 44},    // items from 1
        {2, itemid::kItemList, "４５", 44},  // typed full-width
        {3, enemyid::kChapter, "4", 3},      // chapters from 1
    };
    for (const Case& c : cases) {
        Page* page = showTab(c.tab);
        QWidget* target = page->control(c.listId);
        FindBar* bar = barOver(page, target);
        ASSERT_NE(bar, nullptr) << c.typed;
        bar->open(QString::fromUtf8(c.typed));
        EXPECT_TRUE(bar->summary().contains(QStringLiteral("首项编号 "))) << c.typed;
        QTest::keyClick(bar->field(), Qt::Key_Enter);
        EXPECT_FALSE(bar->isOpen()) << c.typed;
        EXPECT_EQ(page->curSel(c.listId), c.row) << c.typed;
    }
    // The chapter found was loaded: the enemy list shows chapter 4's entries.
    auto* enemies = window->enemyPage()->controlAs<QListWidget>(enemyid::kEnemyList);
    EXPECT_GT(enemies->count(), 0);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('|').toStdString();
}

TEST_F(FindInTheEditor, AUnitKeyFindsItsEnemyInAnyChapter) {
    Page* page = showTab(3);
    auto* chapters = page->controlAs<QComboBox>(enemyid::kChapter);
    chapters->setCurrentIndex(0);
    emit chapters->activated(0);
    auto* list = page->controlAs<QListWidget>(enemyid::kEnemyList);
    FindBar* bar = barOver(page, list);
    // This chapter's rows carry their keys.
    EXPECT_EQ(bar->rowNumber(0).left(7), QStringLiteral("C01-B0-"));
    // A key of chapter 10 from chapter 1: the chapter is shown and the unit chosen.
    bar->open(QStringLiteral("c10-b1-u00"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(chapters->currentIndex(), 9);
    ASSERT_GE(list->currentRow(), 0);
    EXPECT_EQ(bar->rowNumber(list->currentRow()), QStringLiteral("C10-B1-U00"));
    EXPECT_EQ(window->enemyPage()->shownEntry(), list->currentRow());
    // A key of no unit leaves the bar open and chooses nothing.
    bar->open(QStringLiteral("C10-B12-U99"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_TRUE(bar->isOpen());
    EXPECT_EQ(bar->summary(), QStringLiteral("没有找到"));
}

TEST_F(FindInTheEditor, EachRowsTooltipGivesItsNumber) {
    Page* page = showTab(2);
    auto* list = page->controlAs<QListWidget>(itemid::kItemList);
    list->scrollToItem(list->item(44));
    const QPoint at = list->visualItemRect(list->item(44)).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("编号 45"));
}

// The status line says what Enter takes, for every kind of query, and fits its line.
TEST_F(FindInTheEditor, TheStatusLineSaysWhatEnterTakesAndFitsItsLine) {
    Page* enemyPage = showTab(3);
    auto* chapters = enemyPage->controlAs<QComboBox>(enemyid::kChapter);
    chapters->setCurrentIndex(0);
    emit chapters->activated(0);
    auto* enemies = enemyPage->controlAs<QListWidget>(enemyid::kEnemyList);
    // The name chapter 10's unit C10-B1-U00 has in the list.
    FindBar* enemyBar = barOver(enemyPage, enemies);
    enemyBar->open(QStringLiteral("C10-B1-U00"));
    const QString elsewhere = enemyBar->summary();
    QTest::keyClick(enemyBar->field(), Qt::Key_Escape);

    struct Case {
        int tab;
        int listId;
        const char* typed;
        QString summary;  // whole, or its start where it ends with "…"
    };
    const Case cases[] = {
        {2, itemid::kItemList, "", QStringLiteral("输入名称或编号")},
        {2, itemid::kItemList, "zzzz", QStringLiteral("没有找到")},
        {2, itemid::kItemList, "45", QStringLiteral("1 项，首项编号 45")},
        {3, enemyid::kEnemyList, "C10-B12-U99", QStringLiteral("没有找到")},
        {3, enemyid::kEnemyList, "c10-b1-u00", elsewhere},
        {3, enemyid::kChapter, "31", QStringLiteral("1 项，首项编号 31：…")},
    };
    EXPECT_TRUE(elsewhere.startsWith(QStringLiteral("回车转到 第10章 C10-B1-U00 ")))
        << elsewhere.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Page* page = showTab(c.tab);
        FindBar* bar = barOver(page, page->control(c.listId));
        bar->open(QString::fromUtf8(c.typed));
        const QString whole = bar->summary();
        if (c.summary.endsWith(QStringLiteral("…"))) {
            EXPECT_TRUE(whole.startsWith(c.summary.chopped(1))) << whole.toStdString();
            EXPECT_GT(whole.size(), c.summary.size());
        } else {
            EXPECT_EQ(whole, c.summary);
        }
        // The page has room beside each list: the bar widens and the line is whole.
        const QLabel* line = bar->statusLine();
        EXPECT_EQ(line->text(), whole);
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()),
                  line->contentsRect().width() - 2 * line->indent());
        EXPECT_LE(bar->geometry().right(), page->width());
        QTest::keyClick(bar->field(), Qt::Key_Return);
    }
    // A key of no unit changed nothing, not even the chapter; the other chapter's key took the
    // unit the line named.
    EXPECT_EQ(chapters->currentIndex(), 30);  // then chapter 31 was taken
    chapters->setCurrentIndex(0);
    emit chapters->activated(0);
    enemyBar->open(QStringLiteral("C10-B12-U99"));
    QTest::keyClick(enemyBar->field(), Qt::Key_Return);
    EXPECT_EQ(chapters->currentIndex(), 0);
    enemyBar->open(QStringLiteral("C10-B1-U00"));
    QTest::keyClick(enemyBar->field(), Qt::Key_Return);
    EXPECT_EQ(chapters->currentIndex(), 9);
    ASSERT_GE(enemies->currentRow(), 0);
    EXPECT_TRUE(elsewhere.endsWith(enemies->currentItem()->text().trimmed()))
        << enemies->currentItem()->text().toStdString();
}

// Where even the page is too narrow for the status line, it is cut with "…" and whole in its
// tooltip; the bar never runs past the page.
TEST(FindBarAlone, AStatusLineTooLongForThePageIsElidedWithATooltip) {
    QWidget page;
    page.resize(170, 200);
    auto* list = new QListWidget(&page);
    list->setGeometry(10, 10, 100, 150);
    list->addItems({QStringLiteral("アルファ"), QStringLiteral("ベータ")});
    FindBar bar(list, [](int row) { return QStringLiteral("很长的编号很长的编号%1").arg(row); });
    page.show();
    bar.open(QStringLiteral("ア"));
    const QString whole = bar.summary();
    EXPECT_EQ(whole, QStringLiteral("1 项，首项编号 很长的编号很长的编号0"));
    const QLabel* line = bar.statusLine();
    EXPECT_LE(bar.geometry().right(), page.width());
    EXPECT_GT(bar.width(), list->width());  // it widened as far as the page lets it
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("…"))) << line->text().toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()),
              line->contentsRect().width() - 2 * line->indent());
    EXPECT_EQ(line->toolTip(), whole);
    // A short line again: whole, and no tooltip.
    bar.open(QStringLiteral("zz"));
    EXPECT_EQ(line->text(), QStringLiteral("没有找到"));
    EXPECT_TRUE(line->toolTip().isEmpty());
}
