// Tool windows (the chapter map, the growth chart, where-used, the journal's window) open beside
// the main window where the screen has room, always wholly on the screen, and where the user
// moved them for the rest of the session.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <functional>
#include <optional>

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
    // Where the X server has the window's frame: its inside as `xwininfo` reads it, grown by the
    // frame the manager says it drew (_NET_FRAME_EXTENTS); nothing until the manager framed it.
    static std::optional<QRect> serverFrame(const QWidget* w) {
        const QString id = QString::number(w->winId());
        QProcess xwininfo, xprop;
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
        if (!xwininfo.waitForFinished(5000) || !xprop.waitForFinished(5000)) return std::nullopt;
        const QString info = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
        const auto number = [&info](const char* label) {
            const auto m =
                QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"))
                    .match(info);
            return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
        };
        const auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y"),
                   width = number("Width"), height = number("Height");
        const auto extents = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                 .match(QString::fromLocal8Bit(xprop.readAllStandardOutput()));
        if (!x || !y || !width || !height || !extents.hasMatch()) return std::nullopt;
        const int left = extents.captured(1).toInt(), right = extents.captured(2).toInt(),
                  top = extents.captured(3).toInt(), bottom = extents.captured(4).toInt();
        return QRect(*x - left, *y - top, *width + left + right, *height + top + bottom);
    }
    // The frame once the manager has framed and placed the window and it has settled: the same
    // in two readings a moment apart.
    static std::optional<QRect> settledFrame(QWidget* w) {
        if (!QTest::qWaitForWindowExposed(w)) return std::nullopt;
        std::optional<QRect> last;
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(50);
            const auto now = serverFrame(w);
            if (now && last && *now == *last) return now;
            last = now;
        }
        return std::nullopt;
    }
    // A new main window, its frame's top left at `at`.
    void showMainAt(QPoint at) {
        window = std::make_unique<COrvaneDlg>(context);
        window->move(at);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
};

}  // namespace

TEST_F(ToolWindowsOnScreen, EachOpensBesideTheMainWindowWhollyOnTheScreen) {
    if (qEnvironmentVariableIsEmpty("ORVANE_WINDOW_MANAGER")) GTEST_SKIP() << "no window manager";
    const char* names[] = {"growth-chart", "where-used", "map", "history"};
    const QRect room = window->screen()->availableGeometry();
    const auto first = settledFrame(window.get());
    ASSERT_TRUE(first);
    for (int placeOfMain = 0; placeOfMain < 2; ++placeOfMain) {
        // The main window at the top left of the screen, then in its middle, where no tool
        // window has room beside it.
        showMainAt(placeOfMain == 0
                       ? room.topLeft()
                       : room.center() - QPoint(first->width() / 2, first->height() / 2));
        const auto main = settledFrame(window.get());
        ASSERT_TRUE(main);
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE(std::string(names[which]) + (placeOfMain ? " (main in the middle)" : ""));
            QWidget* tool = openTool(which);
            ASSERT_NE(tool, nullptr);
            const auto frame = settledFrame(tool);
            ASSERT_TRUE(frame);
            EXPECT_TRUE(room.contains(*frame)) << frame->x() << "," << frame->y() << " "
                                               << frame->width() << "x" << frame->height();
            if (placeOfMain == 0) {
                // Below the main window: the map, where-used and the history clear of it; the
                // chart, taller, over no more than its bottom edge.
                const QRect covered = frame->intersected(*main);
                EXPECT_LE(covered.height(), which == 0 ? 40 : 0)
                    << frame->y() << " against the main window's bottom " << main->bottom();
                if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        QString::fromLocal8Bit(dir) + "/tool-window-" + names[which] + ".png");
                }
            } else {
                // Over the main window, never over the page's list at its top left.
                EXPECT_GT(frame->left(), main->left() + main->width() / 4);
            }
            tool->hide();
        }
    }
}

TEST_F(ToolWindowsOnScreen, AMovedWindowOpensWhereItWasLeftForTheSession) {
    if (qEnvironmentVariableIsEmpty("ORVANE_WINDOW_MANAGER")) GTEST_SKIP() << "no window manager";
    showMainAt(window->screen()->availableGeometry().topLeft());
    ASSERT_TRUE(settledFrame(window.get()));
    QWidget* history = openTool(3);
    const auto placed = settledFrame(history);
    ASSERT_TRUE(placed);
    // The user drags it away (the manager moves the frame).
    const QPoint moved = placed->topLeft() + QPoint(-200, -60);
    history->move(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto now = serverFrame(history);
        return now && now->topLeft() == moved;
    }));
    history->close();
    // Opened again, and after the main window moved: where the user left it.
    window->move(window->pos() + QPoint(30, 0));
    QTest::qWait(100);
    openTool(3);
    const auto again = settledFrame(history);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->topLeft(), moved) << again->x() << "," << again->y();
    // A window of another kind is not moved with it.
    const auto map = settledFrame(openTool(2));
    ASSERT_TRUE(map);
    EXPECT_NE(map->topLeft(), moved);
}
