#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "core/character/CharacterTable.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/journal/Journal.h"
#include "core/text/Gbk.h"
#include "gui/app/History.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/app/Review.h"
#include "gui/character/Character.h"
#include "gui/character/Face.h"
#include "gui/class/Class.h"
#include "gui/dialog/DialogUnits.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/TabControl.h"
#include "gui/dialog/WindowMessages.h"
#include "gui/enemy/Enemy.h"
#include "gui/item/Item.h"
#include "gui/usage/WhereUsed.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;

namespace {

// Kept as a QString so that it can be compared with the whole recorded message list, which also
// proves that nothing else was said.
const QString kWarning = QString::fromUtf8(kSizeWarning);

// GoogleTest builds a new fixture for each test, so Location.ini, the journal and the recorded
// messages never carry over from one test to the next. The directory is declared first and
// therefore destroyed last, after the context that points into it.
struct MainWindowFixture : testing::Test {
    TempDir home;
    // Answers wait in yesNoAnswers and fileAnswers; texts collect in messages until a test clears
    // them, so a test that checks several steps either clears between them or counts the running
    // total.
    ScriptedUi scripted;
    orvane::core::ImageContext context;

    // The program directory must be set before a window is constructed, since that is where the
    // window looks for Location.ini.
    MainWindowFixture() { context.setProgramDir(home.path()); }
    std::string iniPath() const { return home.file("Location.ini"); }
    QString pathBox(const COrvaneDlg& w) const { return w.text(mainid::kPathEdit); }
};

}  // namespace

// With no Location.ini the path stays empty, and an empty path is no reason for the size warning.
// The first tab is selected and its page shown.
TEST_F(MainWindowFixture, FirstStartWithoutLocationIni) {
    COrvaneDlg window(context);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane Modifiers V2.0"));
    EXPECT_TRUE(pathBox(window).isEmpty());
    EXPECT_TRUE(scripted.messages.isEmpty());
    EXPECT_EQ(context.baseOffset(), 0u);
    EXPECT_TRUE(window.characterPage()->isVisibleTo(&window));
    EXPECT_FALSE(window.classPage()->isVisibleTo(&window));
    EXPECT_EQ(window.curSel(mainid::kTabs), 0);
}

// A 1000-byte image has neither accepted size, so the start warns. The window is still hidden
// afterwards, which shows that the warning came from the constructor and not from showing the
// window.
TEST_F(MainWindowFixture, StartReadsFirstLineChecksSizeAndWarnsBeforeShowing) {
    TestImage odd(1000, "镜像.iso");
    // Location.ini holds code page 936 text, so the UTF-8 path with its Chinese name is converted
    // first. The CR LF and the second line check that the path ends before the line break and that
    // later lines are ignored.
    writeAll(iniPath(), *orvane::core::utf8ToGbk(odd.path() + "\r\nsecond line\r\n"));
    COrvaneDlg window(context);
    EXPECT_EQ(pathBox(window), QString::fromStdString(odd.path()));
    EXPECT_EQ(scripted.messages, QStringList{kWarning});
    EXPECT_FALSE(window.isVisible());
}

// A remembered image that is gone or held by another process still fills the path box, but it
// brings no message and no change of the base offset.
TEST_F(MainWindowFixture, MissingOrLockedRememberedImageIsSilent) {
    writeAll(iniPath(), home.file("gone.iso"));
    {
        COrvaneDlg window(context);
        EXPECT_EQ(pathBox(window), QString::fromStdString(home.file("gone.iso")));
    }
    // The large size matters here: had the check been able to read it, the base offset would have
    // become 0xC0000000, so the 0 expected below proves that the check did not get through.
    TestImage image(TestImage::kLarge);
    // The lock has to be held while the window is constructed, and as a local declared before the
    // window it also outlives it.
    ForeignLock lock(image.path());
    writeAll(iniPath(), image.path());
    COrvaneDlg window(context);
    EXPECT_EQ(pathBox(window), QString::fromStdString(image.path()));
    EXPECT_EQ(context.baseOffset(), 0u);  // the size check could not look: nothing changes
    EXPECT_TRUE(scripted.messages.isEmpty());
}

// Three openings in a row: a large image sets the base to 0xC0000000, a 77-byte one warns and
// leaves that base, and a cancel goes back to the image named in Location.ini, whose small size
// gives base 0 again.
TEST_F(MainWindowFixture, OpenImageSetsBaseAndCancelReturnsToStartupPath) {
    TestImage a, b(TestImage::kLarge), odd(77);
    writeAll(iniPath(), a.path());
    COrvaneDlg window(context);
    window.show();

    // One answer is used up per opening, in this order; std::nullopt plays a cancelled dialog.
    scripted.fileAnswers = {QString::fromStdString(b.path()), QString::fromStdString(odd.path()),
                            std::nullopt};
    QTest::mouseClick(window.controlAs<QPushButton>(mainid::kOpenImage), Qt::LeftButton);
    EXPECT_EQ(scripted.filters, QStringList{QString::fromUtf8("PS2镜像文件 (*.iso)")});
    EXPECT_EQ(pathBox(window), QString::fromStdString(b.path()));
    EXPECT_EQ(context.baseOffset(), 0xC0000000u);

    window.openImage();  // a third size: warned, base kept, path in use
    EXPECT_EQ(scripted.messages, QStringList{kWarning});
    EXPECT_EQ(context.imagePath(), odd.path());
    EXPECT_EQ(context.baseOffset(), 0xC0000000u);

    window.openImage();  // cancelled: back to the image of the start, not to the last choice
    EXPECT_EQ(pathBox(window), QString::fromStdString(a.path()));
    EXPECT_EQ(context.imagePath(), a.path());
    EXPECT_EQ(context.baseOffset(), 0u);
}

// There is no Location.ini, so the path of the start is empty, and a cancel returns to that even
// though an image was chosen in between. No file answer is scripted, which counts as a cancel.
TEST_F(MainWindowFixture, CancelWithoutStartupPathEmptiesThePath) {
    TestImage a;
    COrvaneDlg window(context);
    window.useImage(QString::fromStdString(a.path()));
    window.openImage();
    EXPECT_TRUE(pathBox(window).isEmpty());
}

// The path is written in code page 936, two bytes per Chinese character (镜 becomes BE B5) with the
// ASCII parts unchanged and no line break after it. The image need not exist for its path to be
// remembered.
TEST_F(MainWindowFixture, ExitWritesThePathInCodePage936) {
    COrvaneDlg window(context);
    window.useImage(QString::fromUtf8("/游戏/镜像.iso"));
    window.show();
    QTest::mouseClick(window.controlAs<QPushButton>(mainid::kExit), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readAll(iniPath()), "/\xD3\xCE\xCF\xB7/\xBE\xB5\xCF\xF1.iso");
}

// Exit replaces the whole file: of two remembered lines only the first, the path in use, is left,
// without a line break. With an empty path the file is emptied but not deleted.
TEST_F(MainWindowFixture, ExitWithEmptyPathWritesEmptyFileAndReplacesSeveralLines) {
    writeAll(iniPath(), home.file("a.iso") + "\r\n" + home.file("b.iso"));
    {
        COrvaneDlg window(context);
        window.exitAndRemember();
        EXPECT_EQ(readAll(iniPath()), home.file("a.iso"));
    }
    // The context outlives the first window, so its path is emptied here to keep the second start
    // independent of the first.
    context.setImagePath("");
    writeAll(iniPath(), "");
    COrvaneDlg window(context);
    window.exitAndRemember();
    EXPECT_TRUE(exists(iniPath()));
    EXPECT_EQ(readAll(iniPath()), "");
}

// Escape, the close box and Enter all close the window, but unlike the exit button they leave
// Location.ini alone: it still says old.iso although /new.iso was in use.
TEST_F(MainWindowFixture, EscapeAndCloseKeepTheOldFile) {
    writeAll(iniPath(), "old.iso");
    for (int way = 0; way < 3; ++way) {
        COrvaneDlg window(context);
        window.useImage(QStringLiteral("/new.iso"));
        window.show();
        if (way == 0) QTest::keyClick(&window, Qt::Key_Escape);
        if (way == 1) window.close();
        // The path box is read-only, yet Return in it still reaches the dialog and ends it.
        if (way == 2) QTest::keyClick(window.control(mainid::kPathEdit), Qt::Key_Return);
        EXPECT_FALSE(window.isVisible()) << way;
        EXPECT_EQ(readAll(iniPath()), "old.iso") << way;
    }
}

TEST_F(MainWindowFixture, PatchControlsAreHiddenAndPathBoxReadOnly) {
    COrvaneDlg window(context);
    // A child of a hidden window is never visible, so the window must be shown for the checks
    // below to say anything about the controls themselves.
    window.show();
    for (int id : {mainid::kSave, mainid::kLoad, mainid::kProgress})
        EXPECT_FALSE(window.control(id)->isVisible()) << id;
    EXPECT_EQ(window.controlAs<QProgressBar>(mainid::kProgress)->maximum(), 100);
    EXPECT_TRUE(window.controlAs<QLineEdit>(mainid::kPathEdit)->isReadOnly());
    EXPECT_EQ(window.size(), QSize(dialogUnitsToPixels(662), dialogUnitsToPixels(366)));
}

// Two orders are in play. The tabs run character, class, item, enemy, while the pages count as
// created in the order character, item, class, enemy, so index 1 is the class page as a tab but
// the item page in pages().
TEST_F(MainWindowFixture, TabsAlongTheBottomShowPagesOfOneRectangle) {
    COrvaneDlg window(context);
    window.show();
    TabControl* tabs = window.tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabBar()->tabText(1), QString::fromUtf8("职业能力修改"));
    EXPECT_EQ(tabs->tabBar()->shape(), QTabBar::RoundedSouth);

    const QList<Dialog*> creationOrder = tabs->pages();
    ASSERT_EQ(creationOrder.size(), 4);
    EXPECT_EQ(creationOrder[0], window.characterPage());
    EXPECT_EQ(creationOrder[1], window.itemPage());
    EXPECT_EQ(creationOrder[2], window.classPage());
    EXPECT_EQ(creationOrder[3], window.enemyPage());

    const QRect pageRect(0, 0, dialogUnitsToPixels(640), dialogUnitsToPixels(320));
    // Indexed by tab, not by creation order: entries 1 and 2 are swapped compared with the list
    // above.
    const Dialog* byTab[] = {window.characterPage(), window.classPage(), window.itemPage(),
                             window.enemyPage()};
    for (int tab = 0; tab < 4; ++tab) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tab).center());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(byTab[i]->isVisible(), i == tab) << "tab " << tab << " page " << i;
            // Hidden pages are checked too: each one already has the common rectangle before its
            // tab is chosen.
            EXPECT_EQ(byTab[i]->geometry(), pageRect);
        }
        // the tab buttons stay below the page
        EXPECT_GE(tabs->tabBar()->geometry().top(), pageRect.bottom());
        EXPECT_LE(tabs->tabBar()->geometry().bottom(), tabs->height());
    }
}

// Pages are addressed by creation order here, so 1 means the item page, not the second tab. An
// index past the last page gives a null pointer and not a wrapped or clamped page.
TEST_F(MainWindowFixture, PagesAreFoundByCaptionInCreationOrder) {
    COrvaneDlg window(context);
    window.show();
    EXPECT_EQ(findTopLevelWindow(QStringLiteral("Orvane Modifiers V2.0")), &window);
    EXPECT_EQ(mainWindowPage(0), window.characterPage());
    EXPECT_EQ(mainWindowPage(3), window.enemyPage());
    EXPECT_EQ(mainWindowPage(4), nullptr);
    // The result tells whether the page took the message, so a sender can notice that it addressed
    // the wrong page.
    EXPECT_TRUE(sendToMainWindowPage(3, WM_PORTRAIT_ENEMY));
    EXPECT_TRUE(sendToMainWindowPage(0, WM_PORTRAIT_ALLY));
    EXPECT_FALSE(sendToMainWindowPage(1, WM_PORTRAIT_ALLY));  // the item page takes no portrait
    // The numbers themselves are fixed. Windows starts its private message range at 0x400
    // (WM_USER), so these are WM_USER + 11 and WM_USER + 13.
    EXPECT_EQ(WM_PORTRAIT_ALLY, 0x40B);
    EXPECT_EQ(WM_MAP_CHAPTER, 0x40D);
}

// The start builds the page it shows; another is built when its tab is first chosen, in the
// place of the others, and keeps its place in the creation order whenever it was built.
TEST_F(MainWindowFixture, OnlyTheShownPageIsBuiltAtTheStartTheOthersWhenFirstShown) {
    COrvaneDlg window(context);
    window.show();
    TabControl* tabs = window.tabs();
    // Counts the child widgets that exist. Asking the window for a page would disturb the count,
    // because that can build pages, as the jump from 2 to 4 below shows.
    const auto built = [tabs] {
        return tabs->findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    EXPECT_EQ(built(), 1);
    EXPECT_TRUE(window.characterPage()->isVisible());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
    ASSERT_EQ(built(), 2);
    // A new child is appended to its parent's list, so the last one is the page just built. It is
    // fetched this way to compare it later with what the window's own lookups return.
    Dialog* enemy = tabs->findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly).last();
    EXPECT_TRUE(enemy->isVisible());
    EXPECT_FALSE(window.characterPage()->isVisible());
    EXPECT_EQ(enemy->geometry(), window.characterPage()->geometry());
    EXPECT_EQ(mainWindowPage(1), window.itemPage());
    // Looking up the item page has left all four pages built, the class page included, although
    // nobody chose either tab.
    EXPECT_EQ(built(), 4);
    EXPECT_EQ(mainWindowPage(2), window.classPage());
    EXPECT_EQ(mainWindowPage(3), enemy);
    EXPECT_EQ(window.enemyPage(), enemy);
    // Building a page for a lookup must not bring it to the front: the enemy page chosen by the
    // click is still the one shown.
    for (Dialog* page : tabs->pages()) EXPECT_EQ(page->isVisible(), page == enemy);
}

TEST_F(MainWindowFixture, AboutOpensFromF1AndTheContextMenu) {
    COrvaneDlg window(context);
    window.show();
    // The About entry, then undo, redo, the journal's window, the data check and the review
    // window beside it.
    ASSERT_EQ(window.actions().size(), 6);
    // The actions are checked by index because their order is the order of the menu entries.
    EXPECT_EQ(window.actions()[4]->text(), QString::fromUtf8("数据检查…"));
    QAction* about = window.actions().front();
    EXPECT_EQ(about->text(), QString::fromUtf8("关于 Orvane(&A)..."));
    EXPECT_EQ(window.actions()[1]->text(), QString::fromUtf8("撤销上一次修改"));
    EXPECT_EQ(window.actions()[2]->text(), QString::fromUtf8("重做上一次撤销"));
    EXPECT_EQ(window.actions()[2]->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    EXPECT_EQ(window.actions()[3]->text(), QString::fromUtf8("修改记录…"));
    EXPECT_EQ(window.actions()[5]->text(), QString::fromUtf8("打开改动集…"));
    EXPECT_EQ(about->shortcut(), QKeySequence(Qt::Key_F1));
    // Under this policy Qt makes the right-click menu from the window's actions by itself, so
    // adding an action to the window is enough to put it in the menu.
    EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);

    // Proves that the timer's code met the dialog; without this flag the checks inside it could be
    // skipped unnoticed.
    bool shown = false;
    // The About box is modal and keeps trigger() from returning, so the code that closes it must
    // be queued beforehand; it then runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8("关于 Orvane")) {
                shown = true;
                auto* ok = w->findChild<QPushButton*>();
                ASSERT_TRUE(ok);
                EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
                // The click ends the modal loop, which lets trigger() below return.
                ok->click();
            }
        }
    });
    about->trigger();
    EXPECT_TRUE(shown);
}

// The texts are run together because only the set of characters matters. A new caption with
// characters not listed here needs adding to be covered.
TEST(Fonts, EveryMainWindowTextHasGlyphsInTheDialogFont) {
    const QFontMetrics metrics(dialogFont());
    QStringList texts = {
        QString::fromUtf8("我军人物修改职业能力修改武器道具修改个体敌人修改打开镜像退出"),
        QString::fromUtf8(kSizeWarning), QString::fromUtf8("关于 Orvane镜像修改器 版本2.0确定"),
        QString::fromUtf8("没有打开镜像文件，或者其它进程正在使用镜像“请填入一个正整数。”"),
        QString::fromUtf8("ナルコーゼ宫廷司祭【女】↓")};
    for (const QString& text : texts) {
        // UCS-4 gives whole code points, so a character outside the basic plane would be looked up
        // once and not as two surrogate halves.
        for (char32_t c : text.toUcs4()) {
            EXPECT_TRUE(metrics.inFontUcs4(c)) << "no glyph for U+" << std::hex << unsigned(c);
        }
    }
}

// Menus, message boxes, tool tips and the tool windows are in the dialogs' face too.
TEST(Fonts, MenusAndToolWindowsUseTheDialogFont) {
    const QString face = dialogFontFamily();
    ASSERT_FALSE(face.isEmpty());
    QMenu menu;
    QMessageBox box;
    CWhereUsed whereUsed(nullptr, {});
    QTreeWidget tree;
    // The list type is spelled out because the four pointers have different types and a bare
    // braced list could not deduce a common one. None of the widgets is shown: the face must be
    // there from construction.
    for (const QWidget* w : std::initializer_list<const QWidget*>{&menu, &box, &whereUsed, &tree})
        EXPECT_EQ(w->font().family(), face) << w->metaObject()->className();
    // Asked with a class name, QApplication returns the font registered for that widget class,
    // which covers tool tips and headers without creating any.
    EXPECT_EQ(QApplication::font("QToolTip").family(), face);
    EXPECT_EQ(QApplication::font("QHeaderView").family(), face);
}

// Goes the whole way of an edit: choose the class tab, select a row, type, confirm, then check
// both the page and the image byte.
TEST_F(MainWindowFixture, ClassEditCycleThroughTheMainWindow) {
    TestImage image;
    std::string demoError;
    ASSERT_TRUE(exists(image.path()));
    writeAll(iniPath(), image.path());
    COrvaneDlg window(context);
    window.show();
    QApplication::setActiveWindow(&window);
    TabControl* tabs = window.tabs();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    CClass* page = window.classPage();
    ASSERT_TRUE(page->isVisible());

    auto* list = page->controlAs<QListWidget>(classid::kClassList);
    list->setCurrentRow(12);
    auto* strength = page->controlAs<QLineEdit>(classid::kStrength);
    // Selecting everything first makes the typed digits replace the old value and not extend it.
    strength->selectAll();
    QTest::keyClicks(strength, QStringLiteral("17"));
    QTest::mouseClick(page->controlAs<QPushButton>(classid::kConfirm), Qt::LeftButton);
    // Moving to the next row and back makes the page load row 12 again, so the 17 seen afterwards
    // is the stored value and not text left in the box. Row 13 still showing 0 proves that the
    // edit stayed in its own record.
    list->setCurrentRow(13);
    EXPECT_EQ(page->text(classid::kStrength), QStringLiteral("0"));
    list->setCurrentRow(12);
    EXPECT_EQ(page->text(classid::kStrength), QStringLiteral("17"));
    // Class records are 100 bytes long, so row 12 starts 1200 bytes into the table. Strength is
    // the low five bits of the first byte, hence the mask 0x1F: 17 is 0x11 and fits.
    EXPECT_EQ(image.get(orvane::core::classtable::kOffset + 12 * 100, 1)[0] & 0x1F, 17);
    EXPECT_TRUE(scripted.messages.isEmpty());

    // A picture is saved only when the environment variable names a directory; no check depends on
    // it.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/class-page.png"));
    }
}

// Edits a level and a portrait together, the portrait through its modal picker. Image, character
// list and Location.ini are all written before the window, because the character page is on the
// first tab and so is built at the start.
TEST_F(MainWindowFixture, AllyEditCycleThroughTheMainWindow) {
    const std::string demo = home.file("demo.iso");
    std::string error;
    ASSERT_TRUE(orvane::core::createDemoImage(demo, &error)) << error;
    ASSERT_TRUE(orvane::core::writeDemoCharList(home.path(), nullptr, &error)) << error;
    writeAll(iniPath(), demo);
    COrvaneDlg window(context);
    window.show();
    QApplication::setActiveWindow(&window);
    CCharacter* page = window.characterPage();
    ASSERT_TRUE(page->isVisible());  // the first tab

    auto* list = page->controlAs<QListWidget>(charid::kAllyList);
    list->setCurrentRow(3);
    auto* level = page->controlAs<QLineEdit>(charid::kLevel);
    level->selectAll();
    QTest::keyClicks(level, QStringLiteral("27"));
    // "更改": the picker is modal; pick portrait 17 and confirm it there.
    QTimer::singleShot(0, [] {
        // Runs inside the picker's event loop, which the click on the change button below starts,
        // so the active modal widget is the picker.
        auto* face = qobject_cast<CFace*>(QApplication::activeModalWidget());
        ASSERT_NE(face, nullptr);
        // 35 pixels from the grid's corner both ways: past one cell of 30 and 5 pixels into the
        // next, so in the second column and second row.
        const QPoint cell(CFace::kGrid.left() + 30 + 5, CFace::kGrid.top() + 30 + 5);  // 17
        // The release alone chooses a portrait; no press is sent. The last button argument is
        // NoButton because after a release no button is held down.
        QMouseEvent release(QEvent::MouseButtonRelease, cell, face->mapToGlobal(cell),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(face, &release);
        // Confirming closes the picker, and only then does the click that opened it return.
        QTest::mouseClick(face->controlAs<QPushButton>(faceid::kConfirm), Qt::LeftButton);
    });
    QTest::mouseClick(page->controlAs<QPushButton>(charid::kChangePortrait), Qt::LeftButton);
    // The picker's confirm hands the choice to the page; this second confirm, on the page, is the
    // step after which the image is expected to hold it.
    QTest::mouseClick(page->controlAs<QPushButton>(charid::kConfirm), Qt::LeftButton);
    list->setCurrentRow(4);
    EXPECT_NE(page->text(charid::kLevel), QStringLiteral("27"));
    list->setCurrentRow(3);
    EXPECT_EQ(page->text(charid::kLevel), QStringLiteral("27"));
    const std::uint64_t record = orvane::core::chartable::kRows[3].recordOffset;
    // Compares bytes 4 to 8 of the record: the portrait 17 as 11 00, low byte first, then two
    // bytes read back from the image itself and so not judged, then the level 27 as 1B. The length
    // 2 is given because the zero byte would otherwise end the string.
    EXPECT_EQ(readRange(demo, record + 4, 5),
              std::string("\x11\x00", 2) + readRange(demo, record + 6, 2) + "\x1B");
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();

    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/ally-page.png"));
    }
}

// Edits an enemy, follows the chapter into the map window and then restores the chapter. Both demo
// lists are written beforehand, next to Location.ini.
TEST_F(MainWindowFixture, EnemyEditCycleThroughTheMainWindow) {
    const std::string demo = home.file("demo.iso");
    ASSERT_TRUE(orvane::core::createDemoImage(demo, nullptr));
    ASSERT_TRUE(orvane::core::writeDemoCharList(home.path(), nullptr, nullptr));
    ASSERT_TRUE(orvane::core::writeDemoEnemyList(home.path(), nullptr, nullptr));
    writeAll(iniPath(), demo);
    COrvaneDlg window(context);
    window.show();
    QApplication::setActiveWindow(&window);
    TabControl* tabs = window.tabs();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
    CEnemy* page = window.enemyPage();
    ASSERT_TRUE(page->isVisible());

    auto* chapters = page->controlAs<QComboBox>(enemyid::kChapter);
    chapters->setCurrentIndex(9);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to make the page react as to a real choice.
    emit chapters->activated(9);
    auto* list = page->controlAs<QListWidget>(enemyid::kEnemyList);
    list->setCurrentRow(2);
    auto* level = page->controlAs<QLineEdit>(enemyid::kLevel);
    level->selectAll();
    QTest::keyClicks(level, QStringLiteral("44"));
    QTest::mouseClick(page->controlAs<QPushButton>(enemyid::kConfirm), Qt::LeftButton);
    list->setCurrentRow(3);
    EXPECT_NE(page->text(enemyid::kLevel), QStringLiteral("44"));
    list->setCurrentRow(2);
    EXPECT_EQ(page->text(enemyid::kLevel), QStringLiteral("44"));
    // The map beside the page, following the chapter.
    QTest::mouseClick(page->controlAs<QPushButton>(enemyid::kMap), Qt::LeftButton);
    ASSERT_NE(page->mapWindow(), nullptr);
    EXPECT_EQ(page->mapWindow()->shownChapter(), 9);
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        page->mapWindow()->move(window.frameGeometry().topRight());
        // Gives the moved map window time to be placed and painted before it is grabbed.
        QTest::qWait(50);
        const QPixmap left = window.grab(), right = page->mapWindow()->grab();
        QPixmap both(left.width() + right.width(), std::max(left.height(), right.height()));
        both.fill(Qt::darkGray);
        QPainter p(&both);
        p.drawPixmap(0, 0, left);
        p.drawPixmap(left.width(), 0, right);
        // The painter must be finished before the pixmap it draws on is saved.
        p.end();
        both.save(QString::fromLocal8Bit(dir) + QStringLiteral("/enemy-page-and-map.png"));
    }
    // The chapter restore takes the edit back and shows the first enemy.
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(page->controlAs<QPushButton>(enemyid::kRestoreChapter), Qt::LeftButton);
    // The restore jumps to the first enemy, so row 2 has to be selected again below before its
    // level can be checked.
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(2);
    EXPECT_NE(page->text(enemyid::kLevel), QStringLiteral("44"));
    EXPECT_EQ(scripted.messages.size(), 1);  // the question alone
}

// Saves a patch from one image and loads it into another: the byte 0x1E at 0xD395CC must arrive in
// the target. The patch travels through OrvanePatch.dat in the program directory, so switching the
// image between the two steps does not affect it.
TEST_F(MainWindowFixture, HiddenSaveAndLoadMoveAPatch) {
    TestImage source, target;
    source.put(0xD395CC, {0x1E});
    writeAll(iniPath(), source.path());
    COrvaneDlg window(context);
    // click() works on a hidden button, whereas a simulated mouse click needs it on screen; the
    // window is never shown here.
    window.controlAs<QPushButton>(mainid::kSave)->click();
    EXPECT_TRUE(scripted.messages.isEmpty());
    EXPECT_TRUE(exists(home.file("OrvanePatch.dat")));
    // The bar ends at 99 after a completed save, although its maximum is 100.
    EXPECT_EQ(window.controlAs<QProgressBar>(mainid::kProgress)->value(), 99);
    window.useImage(QString::fromStdString(target.path()));
    window.controlAs<QPushButton>(mainid::kLoad)->click();
    EXPECT_TRUE(scripted.messages.isEmpty());
    EXPECT_EQ(target.get(0xD395CC, 1)[0], 0x1E);

    window.useImage(QString::fromStdString(home.file("missing.iso")));
    window.controlAs<QPushButton>(mainid::kLoad)->click();
    // The list holds this one text, so the save and the first load stayed silent and only the
    // image that cannot be opened is reported.
    EXPECT_EQ(scripted.messages, QStringList{QStringLiteral("Open iso error")});
}

// Strength goes from 5 to 17 in one run and back to 5 through the undo of the next run.
TEST_F(MainWindowFixture, UndoLastEditAfterARestartAsksAndReloadsThePage) {
    TestImage image;
    image.put(orvane::core::classtable::kOffset + 12 * 100, {0x05});
    writeAll(iniPath(), image.path());
    {
        // The edit, in a first run of the editor.
        COrvaneDlg window(context);
        window.show();
        window.tabs()->setCurrentIndex(1);
        CClass* page = window.classPage();
        page->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(12);
        auto* strength = page->controlAs<QLineEdit>(classid::kStrength);
        strength->selectAll();
        QTest::keyClicks(strength, QStringLiteral("17"));
        QTest::mouseClick(page->controlAs<QPushButton>(classid::kConfirm), Qt::LeftButton);
        ASSERT_EQ(image.get(orvane::core::classtable::kOffset + 12 * 100, 1)[0] & 0x1F, 17);
    }
    // A new run: the context menu offers the undo, asks, and the page shows the old value.
    orvane::core::ImageContext fresh;
    // The new context shares nothing with the first run but the files on disk, so the undo offered
    // below must come from what was stored there.
    fresh.setProgramDir(home.path());
    COrvaneDlg window(fresh);
    window.show();
    window.tabs()->setCurrentIndex(1);
    CClass* page = window.classPage();
    // The row is loaded before the undo, so that the 5 seen later shows the page refreshing itself
    // without another selection.
    page->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(12);
    ASSERT_EQ(page->text(classid::kStrength), QStringLiteral("17"));
    QAction* undo = nullptr;
    for (QAction* a : window.actions()) {
        if (a->text() == QString::fromUtf8(kUndoEntry)) undo = a;
    }
    ASSERT_TRUE(undo);
    scripted.yesNoAnswers = {false};  // the user says no first: nothing happens
    undo->trigger();
    EXPECT_EQ(image.get(orvane::core::classtable::kOffset + 12 * 100, 1)[0] & 0x1F, 17);
    scripted.yesNoAnswers = {true};
    undo->trigger();
    // The same question stands twice: once for the refused attempt and once for the accepted one.
    EXPECT_EQ(scripted.messages, (QStringList{QString::fromUtf8("撤销“职业能力修改：职业 12”？"),
                                              QString::fromUtf8("撤销“职业能力修改：职业 12”？")}));
    // Compared without the mask: the undo must bring back the whole byte, not just the five
    // strength bits.
    EXPECT_EQ(image.get(orvane::core::classtable::kOffset + 12 * 100, 1)[0], 0x05);
    EXPECT_EQ(page->text(classid::kStrength), QStringLiteral("5"));
    // The only edit has been undone, so this time the user is told that there is nothing to undo.
    undo->trigger();
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8(kNothingToUndo));
}

// Leaving the editor with values typed on a page and not confirmed asks first, whichever way
// it is left; with nothing pending (nothing loaded, nothing typed, typed back, or confirmed),
// it ends at once.
TEST_F(MainWindowFixture, LeavingWithUnconfirmedEditsAsksFirst) {
    TestImage image;
    writeAll(iniPath(), image.path());
    const QString question = QString::fromUtf8(kQuitWithPendingEditsQuestion);
    // Each way is a function taking the window, because the loop builds a new window for every
    // entry.
    const std::vector<std::pair<const char*, std::function<void(COrvaneDlg&)>>> ways = {
        {"Escape", [](COrvaneDlg& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](COrvaneDlg& w) { w.close(); }},
        {"Enter",
         [](COrvaneDlg& w) { QTest::keyClick(w.control(mainid::kPathEdit), Qt::Key_Return); }},
        {"退出", [](COrvaneDlg& w) { w.controlAs<QPushButton>(mainid::kExit)->click(); }},
        // Enter in a page's own box, a closed drop-down and the list end the editor as well.
        {"Enter in a page's box",
         [](COrvaneDlg& w) {
             QTest::keyClick(w.classPage()->control(classid::kStrength), Qt::Key_Return);
         }},
        {"Enter in a closed drop-down",
         [](COrvaneDlg& w) {
             // Key_Enter is the keypad's key and Key_Return the main one; between them the entries
             // cover both.
             QTest::keyClick(w.classPage()->control(classid::kMoveType), Qt::Key_Enter);
         }},
        {"Enter in the list",
         [](COrvaneDlg& w) {
             QTest::keyClick(w.classPage()->control(classid::kClassList), Qt::Key_Return);
         }},
    };
    // Each way takes a fresh row, 3 to 9 for the seven ways, because the confirm below leaves 17
    // in the row it used and the next way needs one that still loads as 0.
    int row = 3;
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        COrvaneDlg window(context);
        window.show();
        QApplication::setActiveWindow(&window);
        window.tabs()->setCurrentIndex(1);
        CClass* page = window.classPage();
        auto* strength = page->controlAs<QLineEdit>(classid::kStrength);
        // Types through key strokes, as a user would, replacing what the box holds.
        const auto type = [&](const QString& text) {
            strength->selectAll();
            QTest::keyClicks(strength, text);
        };
        type(QStringLiteral("9"));  // nothing loaded: nothing to lose
        page->controlAs<QListWidget>(classid::kClassList)
            ->setCurrentRow(row++);  // the load shows 0 again
        const QString loaded = strength->text();
        type(QStringLiteral("17"));
        scripted.yesNoAnswers = {false};
        // Answered with no, the window must stay open with the typed 17 still in the box, which
        // the next step then types over.
        leave(window);
        EXPECT_EQ(scripted.messages, QStringList{question});
        EXPECT_TRUE(window.isVisible());
        scripted.messages.clear();

        type(loaded);  // typed back as it was loaded: nothing pending
        leave(window);
        EXPECT_TRUE(scripted.messages.isEmpty());
        EXPECT_FALSE(window.isVisible());

        // Closing only hid the window: shown again, it has the same page with the same row loaded,
        // so the steps can go on with it.
        window.show();
        type(QStringLiteral("17"));
        QTest::mouseClick(page->controlAs<QPushButton>(classid::kConfirm), Qt::LeftButton);
        leave(window);  // confirmed: nothing pending
        EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        EXPECT_FALSE(window.isVisible());

        window.show();
        // A value other than 17 is needed: 17 is now the confirmed one, and typing it again would
        // leave nothing pending.
        type(QStringLiteral("5"));
        scripted.yesNoAnswers = {true};
        leave(window);
        EXPECT_EQ(scripted.messages, QStringList{question});
        EXPECT_FALSE(window.isVisible());
        scripted.messages.clear();
    }
}

// Enter that a control takes for itself ends nothing: an open drop-down chooses its row, a
// button that has the focus is pressed.
TEST_F(MainWindowFixture, EnterTakenByAControlEndsNothing) {
    // No Enter here may end the dialog, in contrast to the closed drop-down and the path box,
    // where it does.
    COrvaneDlg window(context);
    window.show();
    QApplication::setActiveWindow(&window);
    window.tabs()->setCurrentIndex(1);
    auto* combo = window.classPage()->controlAs<QComboBox>(classid::kMoveType);
    combo->setFocus();
    combo->showPopup();
    // The popup may open and close with a delay, so the test waits for its view both times and
    // does not check at once.
    ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }));
    // While the popup is open the keys belong to its list view, so they are sent there and not to
    // the combo box.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([combo] { return !combo->view()->isVisible(); }));
    EXPECT_TRUE(window.isVisible());
    auto* open = window.controlAs<QPushButton>(mainid::kOpenImage);
    open->setFocus();
    // Cleared so that the single filter counted below can come only from this key press. No file
    // answer is set, so the dialog ends as cancelled.
    scripted.filters.clear();
    QTest::keyClick(open, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(scripted.filters.size(), 1);  // the file dialog was asked for
}

// The journal says 05 06 becomes 07 08, but the image holds 07 06. The start finds the entry
// without its mark, puts 05 06 back and names the operation in a message.
TEST_F(MainWindowFixture, AnEditLeftHalfDoneIsRolledBackAtTheStartAndSaidOnce) {
    TestImage image;
    image.put(orvane::core::classtable::kOffset, {0x05, 0x06});
    writeAll(iniPath(), image.path());
    {
        // What a kill leaves: the entry journaled, one of its two bytes written, no mark.
        std::string error, notice;
        // The writer lives only in this block, so it is gone before the window opens the same
        // journal.
        auto writer = orvane::core::journal::Writer::open(home.path(), image.path(),
                                                          TestImage::kSmall, error, notice);
        ASSERT_TRUE(writer) << error;
        orvane::core::journal::Entry e;
        e.operation = "职业能力修改: class 0";
        // A region is the offset, the bytes before the edit and the bytes after it; the rollback
        // needs the first set.
        e.regions.push_back({orvane::core::classtable::kOffset, {0x05, 0x06}, {0x07, 0x08}});
        ASSERT_TRUE(writer->append(e, true));
    }
    image.put(orvane::core::classtable::kOffset, {0x07});
    {
        COrvaneDlg window(context);
        ASSERT_EQ(scripted.messages.size(), 1);
        EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kInterruptedRolledBackMessage)
                                            .arg(QString::fromUtf8("职业能力修改: class 0")));
        EXPECT_EQ(image.get(orvane::core::classtable::kOffset, 2),
                  (std::vector<std::uint8_t>{0x05, 0x06}));
    }
    COrvaneDlg again(context);
    // Still one message in total: the first start settled the entry, so the second finds nothing
    // to roll back.
    EXPECT_EQ(scripted.messages.size(), 1);
}

// An interrupted undo or redo goes back to the state before it began, and its message differs from
// that for an interrupted edit. Undo: 07 08 is cut off at 05 08 and returns to 07 08. Redo: 05 06
// is cut off at 07 06 and returns to 05 06.
TEST_F(MainWindowFixture, AnUndoLeftHalfDoneIsRolledBackAndTheEditSaidToStand) {
    namespace journal = orvane::core::journal;
    const std::uint64_t at = orvane::core::classtable::kOffset;
    TestImage image;
    image.put(at, {0x07, 0x08});
    writeAll(iniPath(), image.path());
    // The order counts: the undo round ends with 07 08 in the image, which is the finished edit
    // the redo round starts from. Both rounds write to the same journal.
    for (const journal::Kind kind : {journal::Kind::Undo, journal::Kind::Redo}) {
        SCOPED_TRACE(kind == journal::Kind::Undo ? "undo" : "redo");
        {
            // The edit done (and for a redo, undone), then the undo or redo journaled and cut
            // off by a kill after one of its two bytes.
            std::string error, notice;
            auto writer =
                journal::Writer::open(home.path(), image.path(), TestImage::kSmall, error, notice);
            ASSERT_TRUE(writer) << error;
            journal::Entry edit;
            edit.operation = "职业能力修改: class 0";
            edit.regions.push_back({at, {0x05, 0x06}, {0x07, 0x08}});
            // Appending comes first because it gives the entry the id that the mark and the later
            // target refer to.
            ASSERT_TRUE(writer->append(edit, true));
            // Without this mark the edit itself would count as interrupted, and the start would
            // roll that back as well.
            ASSERT_TRUE(writer->mark(edit.id, journal::Kind::Done, true));
            const bool redoing = kind == journal::Kind::Redo;
            if (redoing) {
                journal::Entry undo;
                undo.kind = journal::Kind::Undo;
                undo.target = edit.id;
                undo.operation = edit.operation;
                // An undo is journaled like an edit with the two byte sets exchanged: before it 07
                // 08, after it 05 06.
                undo.regions.push_back({at, {0x07, 0x08}, {0x05, 0x06}});
                ASSERT_TRUE(writer->append(undo, true));
                ASSERT_TRUE(writer->mark(undo.id, journal::Kind::Done, true));
                image.put(at, {0x05, 0x06});
            }
            journal::Entry e;
            e.kind = kind;
            e.target = edit.id;
            e.operation = edit.operation;
            e.regions.push_back({at,
                                 redoing ? std::vector<std::uint8_t>{0x05, 0x06}
                                         : std::vector<std::uint8_t>{0x07, 0x08},
                                 redoing ? std::vector<std::uint8_t>{0x07, 0x08}
                                         : std::vector<std::uint8_t>{0x05, 0x06}});
            // No mark follows, which is what makes this entry the interrupted one.
            ASSERT_TRUE(writer->append(e, true));
            image.put(at, {redoing ? std::uint8_t{0x07} : std::uint8_t{0x05}});
        }
        COrvaneDlg window(context);
        ASSERT_EQ(scripted.messages.size(), 1);
        EXPECT_EQ(scripted.messages[0],
                  QString::fromUtf8(kind == journal::Kind::Undo ? kInterruptedUndoRolledBackMessage
                                                                : kInterruptedRedoRolledBackMessage)
                      .arg(QString::fromUtf8("职业能力修改: class 0")));
        // Undone, the image holds the edit again; redone, it holds the undo's bytes.
        EXPECT_EQ(image.get(at, 2), kind == journal::Kind::Undo
                                        ? (std::vector<std::uint8_t>{0x07, 0x08})
                                        : (std::vector<std::uint8_t>{0x05, 0x06}));
        // Cleared so that the next round can again expect exactly one message.
        scripted.messages.clear();
    }
}

// Right-clicking anywhere on a page gives the window's entries (About, undo), after the page's
// own where it has some.
TEST_F(MainWindowFixture, EveryPageHasTheWindowsEntriesInItsContextMenu) {
    COrvaneDlg window(context);
    window.show();
    const QString about = QString::fromUtf8(kAboutEntry), undo = QString::fromUtf8(kUndoEntry),
                  redo = QString::fromUtf8(kRedoEntry), history = QString::fromUtf8(kHistoryEntry),
                  check = QString::fromUtf8("数据检查…"), review = QString::fromUtf8(kReviewEntry);
    // An empty string in the expected list stands for a separator. The enemy page has no entries
    // of its own and therefore no separator either.
    const struct {
        QWidget* page;
        QStringList entries;
    } cases[] = {
        {window.characterPage(),
         {QString::fromUtf8("成长预测图…"), QString(), about, undo, redo, history, check, review}},
        {window.itemPage(),
         {QString::fromUtf8("个人专用…"), QString::fromUtf8("查找引用…"), QString(), about, undo,
          redo, history, check, review}},
        {window.classPage(),
         {QString::fromUtf8("查找引用…"), QString(), about, undo, redo, history, check, review}},
        {window.enemyPage(), {about, undo, redo, history, check, review}},
    };
    for (const auto& c : cases) {
        QStringList shown;
        // The menu holds up sendEvent below until it is closed, so its entries are read and it is
        // closed from a timer queued beforehand. If no menu appears, the list stays empty and the
        // comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    shown << (a->isSeparator() ? QString() : a->text());
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 300),
                                c.page->mapToGlobal(QPoint(300, 300)));
        // The event goes straight to the page, so pages whose tabs are not chosen can be asked for
        // their menus too.
        QApplication::sendEvent(c.page, &event);
        EXPECT_EQ(shown, c.entries) << c.page->metaObject()->className();
    }
}
