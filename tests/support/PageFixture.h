#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "core/image/ImageContext.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

namespace orvane::test {

// A page of type P on a fresh small test image, shown and active, with the user's gestures.
template <class P>
struct PageFixture : testing::Test {
    ScriptedUi scripted;
    TestImage image;
    TempDir home;  // the program directory, where the undo journal goes
    core::ImageContext context;
    std::unique_ptr<P> page;

    PageFixture() {
        context.setImagePath(image.path());
        context.setProgramDir(home.path());
        context.checkSize();
        page = std::make_unique<P>(context);
        page->show();
        QApplication::setActiveWindow(page.get());
    }
    // Picks list entry `row`, as a click or an arrow key does.
    void pickRow(int listId, int row) {
        page->template controlAs<QListWidget>(listId)->setCurrentRow(row);
    }
    void click(int id) {
        auto* b = page->template controlAs<QAbstractButton>(id);
        ASSERT_TRUE(b->isVisible()) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    void type(int id, const QString& text) {
        auto* edit = page->template controlAs<QLineEdit>(id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

}  // namespace orvane::test
