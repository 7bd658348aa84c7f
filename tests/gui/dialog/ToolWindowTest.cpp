// Tool windows (the chapter map, the growth chart, where-used, the journal's window) open beside
// the main window where the screen has room, always wholly on the screen, and where the user
// moved them for the rest of the session.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <functional>

#include "gui/app/History.h"
#include "gui/chart/GrowthChart.h"
#include "gui/dialog/ToolWindow.h"
#include "gui/enemy/Map.h"
#include "gui/usage/WhereUsed.h"
#include "support/DemoWindow.h"

using namespace orvane::gui;
using namespace orvane::test;

TEST(ToolWindowPlace, BesideTheOwnerWhereThereIsRoomElseCoveringTheLeastOfIt) {
    const QRect screen(0, 0, 1280, 1000);
    struct Case {
        const char* what;
        QRect owner;
        QSize frame;
        QPoint at;
    };
    const Case cases[] = {
        // Room on the right, on the left, below: there, 8 pixels off the owner.
        {"right", {0, 0, 700, 500}, {500, 300}, {708, 0}},
        {"left", {600, 40, 680, 500}, {500, 300}, {92, 40}},
        // Below at the owner's right edge (the main window at the top left of the screen).
        {"below", {0, 0, 995, 575}, {384, 325}, {611, 583}},
        // Just room below once the gap is given up: moved up onto the screen, off the owner.
        {"below, no gap", {0, 0, 995, 575}, {524, 425}, {471, 575}},
        {"above", {0, 480, 995, 520}, {384, 325}, {611, 147}},
        // No room anywhere off the owner: below it, onto the screen, covering the least of it
        // and none of its top left.
        {"over", {140, 200, 1000, 600}, {524, 425}, {616, 575}},
        // Larger than the screen: its top left on the screen.
        {"too large", {0, 0, 995, 575}, {1400, 1100}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = toolWindowPlace(c.owner, c.frame, screen);
        EXPECT_EQ(at, c.at);
        if (c.frame.width() <= screen.width() && c.frame.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(QRect(at, c.frame)));
        }
    }
    // A screen that does not start at 0, 0 (a second monitor): on it.
    const QRect second(1280, 0, 1024, 768);
    const QPoint at = toolWindowPlace({1300, 100, 995, 575}, {524, 425}, second);
    EXPECT_TRUE(second.contains(QRect(at, QSize(524, 425))));
}

namespace {

// Runs where the test command starts an X server with a window manager: the frames and the
// places are the manager's, as on a desktop.
struct ToolWindowsOnScreen : DemoWindow {
    // Opens one tool window as the user does; returns it.
    QWidget* openTool(int which) {
        switch (which) {
            case 0: {
                showTab(0);
                window->characterPage()
                    ->controlAs<QListWidget>(charid::kAllyList)
                    ->setCurrentRow(3);
                window->characterPage()->showGrowthChart();
                return window->characterPage()->growthChart();
            }
            case 1: {
                showTab(2);
                window->itemPage()->controlAs<QListWidget>(itemid::kItemList)->setCurrentRow(44);
                // As the context menu sets it for the item shown.
                window->itemPage()->whereUsed()->setSubject(orvane::core::tables::Referent::Item,
                                                            45, QStringLiteral("道具 45"));
                window->itemPage()->whereUsed()->lookUp();
                return window->itemPage()->whereUsed()->window();
            }
            case 2: {
                Page* page = showTab(3);
                auto* chapters = page->controlAs<QComboBox>(enemyid::kChapter);
                chapters->setCurrentIndex(2);
                emit chapters->activated(2);
                window->enemyPage()->showMap();
                return window->enemyPage()->mapWindow();
            }
            default:
                window->showHistory();
                return window->historyWindow();
        }
    }
    // Until the manager has framed the window (its frame is known to the program).
    static bool framed(QWidget* w) {
        if (!QTest::qWaitForWindowExposed(w)) return false;
        return QTest::qWaitFor([w] { return w->frameGeometry() != w->geometry(); }, 3000);
    }
};

}  // namespace

TEST_F(ToolWindowsOnScreen, EachOpensBesideTheMainWindowWhollyOnTheScreen) {
    if (qEnvironmentVariableIsEmpty("ORVANE_WINDOW_MANAGER")) GTEST_SKIP() << "no window manager";
    const char* names[] = {"growth-chart", "where-used", "map", "history"};
    const QRect room = window->screen()->availableGeometry();
    for (int placeOfMain = 0; placeOfMain < 2; ++placeOfMain) {
        // The main window at the top left of the screen, then in its middle, where no tool
        // window has room beside it.
        window->hide();
        const QSize mainSize = window->frameGeometry().size();
        window->move(placeOfMain == 0
                         ? room.topLeft()
                         : room.center() - QPoint(mainSize.width() / 2, mainSize.height() / 2));
        window->show();
        ASSERT_TRUE(framed(window.get()));
        QTest::qWait(100);
        const QRect main = window->frameGeometry();
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE(std::string(names[which]) + (placeOfMain ? " (main in the middle)" : ""));
            QWidget* tool = openTool(which);
            ASSERT_NE(tool, nullptr);
            ASSERT_TRUE(framed(tool));
            // Once the manager has framed it and it has settled, the whole frame is on screen.
            EXPECT_TRUE(QTest::qWaitFor([&] { return room.contains(tool->frameGeometry()); }));
            const QRect frame = tool->frameGeometry();
            EXPECT_TRUE(room.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            if (placeOfMain == 0) {
                // Below the main window: the map, where-used and the history clear of it; the
                // chart, taller, over no more than its bottom edge.
                const QRect covered = frame.intersected(main);
                EXPECT_LE(covered.height(), which == 0 ? 40 : 0)
                    << frame.y() << " against the main window's bottom " << main.bottom();
                if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        QString::fromLocal8Bit(dir) + "/tool-window-" + names[which] + ".png");
                }
            } else {
                // Over the main window, never over the page's list at its top left.
                EXPECT_GT(frame.left(), main.left() + main.width() / 4);
            }
            tool->hide();
        }
    }
}

TEST_F(ToolWindowsOnScreen, AMovedWindowOpensWhereItWasLeftForTheSession) {
    if (qEnvironmentVariableIsEmpty("ORVANE_WINDOW_MANAGER")) GTEST_SKIP() << "no window manager";
    window->move(window->screen()->availableGeometry().topLeft());
    ASSERT_TRUE(framed(window.get()));
    QWidget* history = openTool(3);
    ASSERT_TRUE(framed(history));
    const QPoint placed = history->pos();
    const QPoint moved = placed + QPoint(-200, -60);
    history->move(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->pos() == moved; }, 3000));
    history->close();
    // Opened again, and after the main window moved: where the user left it.
    window->move(window->pos() + QPoint(30, 0));
    QTest::qWait(100);
    openTool(3);
    ASSERT_TRUE(framed(history));
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->pos() == moved; }, 3000))
        << history->pos().x() << "," << history->pos().y();
    // A window of another kind is not moved with it.
    QWidget* map = openTool(2);
    ASSERT_TRUE(framed(map));
    EXPECT_NE(map->pos(), moved);
}
