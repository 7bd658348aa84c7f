// The review window: a changeset, a patch or a second image shown field by field against the
// image in use, ticked, filtered, sorted and applied as one edit that undo takes back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "core/patch/Patch.h"
#include "core/tables/Table.h"
#include "gui/app/Review.h"
#include "gui/class/Class.h"
#include "support/DemoWindow.h"

using namespace orvane::gui;
using namespace orvane::test;
namespace core = orvane::core;
namespace tables = orvane::core::tables;

namespace {

struct Review : DemoWindow {
    // A field of a record of a table whose records lie back to back, written straight into an
    // image file (as another program made it).
    static void setField(const std::string& image, const tables::Table& table, int index,
                         const char* field, std::int64_t value) {
        const std::uint64_t at = table.offset + static_cast<std::uint64_t>(index * table.stride);
        const std::string bytes = readRange(image, at, static_cast<std::size_t>(table.stride));
        std::vector<std::uint8_t> record(bytes.begin(), bytes.end());
        auto values = table.decode(index, record);
        values[static_cast<std::size_t>(table.fieldIndex(field))] = value;
        table.encode(index, record, values);
        writeRange(image, at, std::string(record.begin(), record.end()));
    }
    static std::int64_t field(const std::string& image, const tables::Table& table, int index,
                              const char* name) {
        const std::uint64_t at = table.offset + static_cast<std::uint64_t>(index * table.stride);
        const std::string bytes = readRange(image, at, static_cast<std::size_t>(table.stride));
        const std::vector<std::uint8_t> record(bytes.begin(), bytes.end());
        return table.decode(index, record)[static_cast<std::size_t>(table.fieldIndex(name))];
    }
    // Every table's live bytes.
    std::string tableBytes() const {
        std::string out;
        for (const tables::Table* t : tables::allTables()) {
            for (const tables::Region& r : t->restoreAll)
                out += readRange(demoPath(), r.offset, r.length);
        }
        return out;
    }
    CReview* open(const std::string& path) {
        scripted.fileAnswers.push_back(QString::fromStdString(path));
        window->showReview();
        return window->reviewWindow();
    }
    // The rows as shown, top to bottom: each column's text, then the tick ("+", "-" or none).
    static QStringList shown(const CReview* review) {
        QStringList out;
        const QTreeWidget* t = review->table();
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = t->topLevelItem(i);
            if (item->isHidden()) continue;
            QStringList cells;
            for (int c = 0; c < kReviewColumns; ++c) cells << item->text(c);
            const QVariant tick = item->data(kReviewTable, Qt::CheckStateRole);
            cells << (!tick.isValid() ? QString() : tick.toInt() == Qt::Checked ? "+" : "-");
            out << cells.join('|');
        }
        return out;
    }
};

// Items 1 and 2 and class 0 of the demo image, and one enemy unit: two new changes to item 1,
// one the image holds already, one whose before value the image does not hold, and two more.
const char* const kChangeset =
    "changeset\ttable\tname\tfield\tbefore\tafter\n"
    "1\titems\t\tbase_attack\t18\t20\n"
    "1\titems\t\tweight\t7\t8\n"
    "2\titems\t\tweight\t9\t6\n"
    "2\titems\t\tbase_attack\t3\t4\n"
    "0\tclasses\t\tstrength\t14\t15\n"
    "C04-B0-U00\tenemies\t\tlevel\t7\t9\n";

}  // namespace

TEST_F(Review, AChangesetsRowsTicksFilterSortApplyAndUndo) {
    const std::string mod = home.file("mod.tsv");
    writeAll(mod, kChangeset);
    const std::string before = tableBytes();
    CReview* review = open(mod);
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->isVisible());
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
    const QStringList all{
        "items|1 ダガー|base_attack|18|18|20|新改动|+",
        "items|1 ダガー|weight|7|7|8|新改动|+",
        "items|2 ポイズンダガー|weight|5|9|6|冲突|-",
        "items|2 ポイズンダガー|base_attack|4|3|4|已相同|",
        "classes|0 ロード|strength|14|14|15|新改动|+",
    };
    QStringList rows = shown(review);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.mid(0, 5), all);
    EXPECT_TRUE(rows[5].startsWith("enemies|C04-B0-U00 ")) << rows[5].toStdString();
    EXPECT_TRUE(rows[5].endsWith("|level|7|7|9|新改动|+")) << rows[5].toStdString();
    EXPECT_NE(review->heading()->text().indexOf(QStringLiteral("新改动 4，已相同 1，冲突 1")), -1)
        << review->heading()->text().toStdString();

    // Filtered as the find bar filters: half-width katakana find the full-width names.
    review->filter()->setText(QStringLiteral("ﾀﾞｶﾞｰ"));
    EXPECT_EQ(shown(review), all.mid(0, 4));
    review->filter()->setText(QStringLiteral("冲突"));
    EXPECT_EQ(shown(review), all.mid(2, 1));
    review->filter()->clear();
    // Sorted by a column.
    review->table()->sortByColumn(kReviewField, Qt::AscendingOrder);
    EXPECT_TRUE(shown(review).first().contains("|base_attack|"));

    // Tick the conflict (take the mod's value), untick item 1's weight: applied as one edit,
    // which the class on its page shows at once.
    for (int i = 0; i < review->table()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = review->table()->topLevelItem(i);
        if (item->text(kReviewState) == QStringLiteral("冲突"))
            item->setCheckState(kReviewTable, Qt::Checked);
        if (item->text(kReviewRecord).startsWith("1 ") && item->text(kReviewField) == "weight")
            item->setCheckState(kReviewTable, Qt::Unchecked);
    }
    auto* classes = showTab(1);
    classes->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(0);
    EXPECT_EQ(classes->controlAs<QLineEdit>(classid::kStrength)->text(), "14");
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    EXPECT_EQ(classes->controlAs<QLineEdit>(classid::kStrength)->text(), "15");
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
    const tables::Table& items = tables::itemsTable();
    EXPECT_EQ(field(demoPath(), items, 0, "base_attack"), 20);
    EXPECT_EQ(field(demoPath(), items, 0, "weight"), 7);
    EXPECT_EQ(field(demoPath(), items, 1, "weight"), 6);
    EXPECT_EQ(field(demoPath(), items, 1, "base_attack"), 4);
    EXPECT_EQ(field(demoPath(), tables::classesTable(), 0, "strength"), 15);
    // Shown again: what was taken is so now; item 1's weight is still to take.
    int already = 0;
    for (const auto& r : review->rows()) already += r.state == tables::ReviewState::Already;
    EXPECT_EQ(already, 5);

    // One edit: one undo takes all of it back.
    scripted.yesNoAnswers.push_back(true);
    window->undoLast();
    EXPECT_TRUE(tableBytes() == before);
    EXPECT_EQ(scripted.messages.size(), 1) << scripted.messages.join('\n').toStdString();
    EXPECT_TRUE(scripted.messages[0].contains("mod.tsv")) << scripted.messages[0].toStdString();

    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        review->reload();
        review->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/review-window.png"));
    }

    // A double-click shows the record on its page.
    review->reload();
    for (const char* table : {"items", "enemies"}) {
        for (int i = 0; i < review->table()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = review->table()->topLevelItem(i);
            if (item->text(kReviewTable) == table &&
                item->text(kReviewRecord).startsWith("2 ") == (std::string(table) == "items"))
                emit review->table()->itemDoubleClicked(item, kReviewRecord);
        }
        if (std::string(table) == "items") {
            EXPECT_TRUE(window->itemPage()->isVisible());
            EXPECT_EQ(window->itemPage()->controlAs<QListWidget>(itemid::kItemList)->currentRow(),
                      1);
        } else {
            EXPECT_TRUE(window->enemyPage()->isVisible());
            EXPECT_GE(window->enemyPage()->shownEntry(), 0);
        }
    }
}

// Changed under the window: a field that no longer holds what was shown is not written, nor is
// anything else; files that are no mod are refused and show nothing.
TEST_F(Review, NothingIsWrittenWhereTheImageChangedOrTheFileIsNoMod) {
    const std::string mod = home.file("mod.tsv");
    writeAll(mod, kChangeset);
    CReview* review = open(mod);
    ASSERT_TRUE(review);
    setField(demoPath(), tables::itemsTable(), 0, "weight", 3);
    const std::string changed = tableBytes();
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kReviewChangedMessage).arg("items 1 weight"));
    EXPECT_TRUE(tableBytes() == changed);
    scripted.messages.clear();

    const std::string dump = home.file("items.tsv"), bad = home.file("bad.tsv"),
                      junk = home.file("junk.dat");
    writeAll(dump, "items\tweight\n1\t3\n");
    writeAll(bad, "changeset\ttable\tfield\tbefore\tafter\n1\titems\tweigth\t7\t8\n");
    writeAll(junk, std::string(300, '\x07'));
    const struct {
        std::string path;
        QString message;
    } cases[] = {
        {dump, "items.tsv 无法读取：这是表格 items 的导出，不是改动集"},
        {bad, "bad.tsv 不能使用，没有写入任何内容：\nline 2, field: \"weigth\": a field of items"},
        {junk, "junk.dat 无法读取："},
        {demoPath(), "demo.iso 就是正在修改的镜像。"},
    };
    for (const auto& c : cases) {
        open(c.path);
        ASSERT_EQ(scripted.messages.size(), 1) << c.path;
        EXPECT_TRUE(scripted.messages[0].startsWith(c.message))
            << scripted.messages[0].toStdString();
        scripted.messages.clear();
    }
    EXPECT_TRUE(tableBytes() == changed);
}

// A patch: its fields against the image's reference copies, so that an edit of the image's own
// that the patch would put back is named and starts unticked; a second image: its own edits.
TEST_F(Review, APatchAndASecondImage) {
    const std::string other = home.file("other.iso");
    ASSERT_TRUE(core::createDemoImage(other, nullptr));
    const tables::Table& items = tables::itemsTable();
    setField(other, items, 0, "base_attack", 25);
    const std::string patch = home.file("other.dat");
    core::patch::PatchOptions options;
    options.patchPath = patch;
    ASSERT_TRUE(core::patch::exportPatch(other, home.path(), options).ok);
    setField(demoPath(), items, 0, "weight", 3);  // the image's own edit

    CReview* review = open(patch);
    ASSERT_TRUE(review);
    EXPECT_EQ(shown(review), (QStringList{"items|1 ダガー|base_attack|18|18|25|新改动|+",
                                          "items|1 ダガー|weight|3|7|7|将覆盖本镜像自己的修改|-"}));
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
    EXPECT_EQ(field(demoPath(), items, 0, "base_attack"), 25);
    EXPECT_EQ(field(demoPath(), items, 0, "weight"), 3);

    setField(other, items, 1, "weight", 1);
    open(other);
    EXPECT_EQ(shown(review), (QStringList{"items|1 ダガー|base_attack|25|18|25|已相同|",
                                          "items|2 ポイズンダガー|weight|5|5|1|新改动|+"}));
}

// Two mods in a load order: a column of each one's value, the later one's taken by default where
// both change a field, the field they disagree on a conflict between them that starts unticked,
// and any pick taken as one edit.
TEST_F(Review, TwoModsInALoadOrder) {
    const std::string a = home.file("a.tsv"), b = home.file("b.tsv");
    writeAll(a,
             "changeset\ttable\tfield\tbefore\tafter\n"
             "1\titems\tbase_attack\t18\t20\n"
             "1\titems\tweight\t7\t8\n"
             "0\tclasses\tstrength\t14\t16\n");
    writeAll(b,
             "changeset\ttable\tfield\tbefore\tafter\n"
             "1\titems\tbase_attack\t18\t25\n"
             "0\tclasses\tstrength\t14\t016\n"  // the same value, written otherwise
             "2\titems\tweight\t5\t4\n");
    CReview* review = open(a);
    ASSERT_TRUE(review);
    ASSERT_TRUE(review->addPath(QString::fromStdString(b)));
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
    QTreeWidget* t = review->table();
    QStringList headers;
    for (int c = 0; c < t->columnCount(); ++c) headers << t->headerItem()->text(c);
    EXPECT_EQ(headers,
              (QStringList{"表", "记录", "字段", "本镜像", "a.tsv", "b.tsv", "状态", "采用"}));
    QStringList rows;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = t->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < 7; ++c) cells << item->text(c);
        cells << (item->checkState(0) == Qt::Checked ? "+" : "-")
              << (review->pickOf(item) ? review->pickOf(item)->currentText() : "?");
        rows << cells.join('|');
    }
    EXPECT_EQ(rows, (QStringList{
                        "items|1 ダガー|base_attack|18|20|25|模组间冲突|-|b.tsv",
                        "items|1 ダガー|weight|7|8||新改动|+|a.tsv",
                        "classes|0 ロード|strength|14|16|016|新改动|+|b.tsv",
                        "items|2 ポイズンダガー|weight|5||4|新改动|+|b.tsv",
                    }));
    EXPECT_NE(review->heading()->text().indexOf(QStringLiteral("a.tsv → b.tsv")), -1);
    EXPECT_NE(review->heading()->text().indexOf(QStringLiteral("模组间冲突 1")), -1);
    // The conflict ticked and settled for the first mod; item 2 kept as the image has it.
    QTreeWidgetItem* conflict = t->topLevelItem(0);
    conflict->setCheckState(0, Qt::Checked);
    review->pickOf(conflict)->setCurrentIndex(review->pickOf(conflict)->findText("a.tsv"));
    review->pickOf(t->topLevelItem(3))->setCurrentIndex(0);
    EXPECT_EQ(review->pickOf(t->topLevelItem(3))->currentText(), QString::fromUtf8(kKeepTarget));
    const std::string before = tableBytes();
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join('\n').toStdString();
    const tables::Table& items = tables::itemsTable();
    EXPECT_EQ(field(demoPath(), items, 0, "base_attack"), 20);
    EXPECT_EQ(field(demoPath(), items, 0, "weight"), 8);
    EXPECT_EQ(field(demoPath(), items, 1, "weight"), 5);
    EXPECT_EQ(field(demoPath(), tables::classesTable(), 0, "strength"), 16);
    scripted.yesNoAnswers.push_back(true);
    window->undoLast();
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_TRUE(scripted.messages[0].contains("a.tsv, b.tsv"))
        << scripted.messages[0].toStdString();
    EXPECT_TRUE(tableBytes() == before);
}
