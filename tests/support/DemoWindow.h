/*
 * Sets up a complete demo installation in a temporary directory and opens the main window on it.
 * The constructor writes the image, the name lists and Location.ini before it creates the window,
 * which reads them from there. Tests then reach a page through showTab(), which clicks the real
 * tab.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "gui/app/OrvaneDlg.h"
#include "gui/character/Character.h"
#include "gui/class/Class.h"
#include "gui/dialog/TabControl.h"
#include "gui/enemy/Enemy.h"
#include "gui/item/Item.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

namespace orvane::test {

// The editor's window on the demo image with the demo name lists, shown and active.
struct DemoWindow : testing::Test {
    // Members are destroyed in reverse order: the window goes first, while the scripted message
    // boxes and this directory still exist.
    TempDir home;
    ScriptedUi scripted;
    core::ImageContext context;
    std::unique_ptr<gui::COrvaneDlg> window;

    DemoWindow() {
        EXPECT_TRUE(core::createDemoImage(demoPath(), nullptr));
        EXPECT_TRUE(core::writeDemoCharList(home.path(), nullptr, nullptr));
        EXPECT_TRUE(core::writeDemoEnemyList(home.path(), nullptr, nullptr));
        context.setProgramDir(home.path());
        // Tells the window which image to open, so it has to be in place before the window is
        // constructed.
        writeAll(home.file("Location.ini"), demoPath());
        window = std::make_unique<gui::COrvaneDlg>(context);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    std::string demoPath() const { return home.file("demo.iso"); }
    // Clicks tab `tab` (0 allies, 1 classes, 2 items, 3 enemies) and returns its page.
    gui::Page* showTab(int tab) {
        gui::TabControl* tabs = window->tabs();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tab).center());
        // The order must match that of the tabs, as the tab number is used as the index.
        gui::Page* pages[] = {window->characterPage(), window->classPage(), window->itemPage(),
                              window->enemyPage()};
        return pages[tab];
    }
};

}  // namespace orvane::test
