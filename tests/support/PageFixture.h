#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "core/image/ImageContext.h"
#include "core/records/FieldDef.h"
#include "gui/dialog/DataExchange.h"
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

    // An edit box and the field of the record's field list it edits.
    struct RangedBox {
        int id;
        core::FieldDef field;
    };
    // Types one past each end of every box's field range and clicks `confirm`: each time exactly
    // the range message with the field's range. Below the range only where it starts off 0, as
    // "-1" in a byte box meets the byte check first. Each box gets its text back.
    void expectRangesRefused(int confirm, const std::vector<RangedBox>& boxes) {
        for (const RangedBox& b : boxes) {
            const QString kept = page->text(b.id);
            std::vector<int> outside{b.field.last() + 1};
            if (b.field.min != 0) outside.push_back(b.field.min - 1);
            for (int value : outside) {
                scripted.messages.clear();
                type(b.id, QString::number(value));
                click(confirm);
                const QString expected = QString::fromUtf8(gui::ddxmessage::kOutOfRange)
                                             .arg(b.field.min)
                                             .arg(b.field.last());
                ASSERT_EQ(scripted.messages.size(), 1) << b.id << " " << value;
                EXPECT_EQ(scripted.messages[0], expected) << b.id << " " << value;
            }
            type(b.id, kept);
        }
        scripted.messages.clear();
    }
    // A drop-down box and the list field it chooses: one entry for each value of the field, and
    // (unless the page writes them its own way) the list's own texts.
    struct ListBox {
        int id;
        core::FieldDef field;
        bool sameTexts = true;
    };
    void expectListsOf(const std::vector<ListBox>& boxes) {
        for (const ListBox& b : boxes) {
            const auto* combo = page->template controlAs<QComboBox>(b.id);
            ASSERT_TRUE(b.field.list) << b.id;
            const std::vector<std::string>& list = b.field.list();
            ASSERT_EQ(combo->count(), b.field.last() + 1) << b.id;
            ASSERT_EQ(static_cast<std::size_t>(combo->count()), list.size()) << b.id;
            if (!b.sameTexts) continue;
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_EQ(combo->itemText(i).toStdString(), list[static_cast<std::size_t>(i)])
                    << b.id << " " << i;
        }
    }
};

}  // namespace orvane::test
