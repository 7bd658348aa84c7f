// The editor's undo and redo: the shortcuts, the entries and the journal's window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "core/class/ClassRecord.h"
#include "gui/app/History.h"
#include "gui/app/Operations.h"
#include "support/DemoWindow.h"

using namespace orvane::gui;
using namespace orvane::test;

namespace {

// Drives the class page in the window and reads results back from the image file itself, so a
// check passes only if the edit, undo or redo reached the disk, whatever the widgets show.
struct UndoRedo : DemoWindow {
    CClass* classes = nullptr;
    // The cast is unchecked, so tab 1 must be the class page. The base is constructed first, which
    // is why showTab can be called here.
    UndoRedo() { classes = static_cast<CClass*>(showTab(1)); }
    // Records lie 100 bytes apart and strength is the low five bits of a record's first byte, so
    // class 7 is read 700 bytes into the table. The mask drops the upper three bits and limits the
    // result to 0 to 31.
    std::uint8_t strengthByte(int cls) {
        return static_cast<std::uint8_t>(readRange(
                   demoPath(),
                   orvane::core::classtable::kOffset + static_cast<std::uint64_t>(cls) * 100,
                   1)[0]) &
               0x1F;
    }
    // Sets class `cls`'s strength on the page and confirms it: one journaled edit.
    void editStrength(int cls, int value) {
        // The row comes first, since it decides which class the strength box and the confirm
        // button act on.
        classes->controlAs<QListWidget>(classid::kClassList)->setCurrentRow(cls);
        auto* strength = classes->controlAs<QLineEdit>(classid::kStrength);
        // With the old number selected, the typed digits replace it; otherwise they would be added
        // to it, 21 typed behind 14 giving 1421.
        strength->selectAll();
        QTest::keyClicks(strength, QString::number(value));
        QTest::mouseClick(classes->controlAs<QPushButton>(classid::kConfirm), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, and the calling test runs on. The value must
        // fit in five bits, or the masked byte could not equal it.
        ASSERT_EQ(strengthByte(cls), value);
    }
    // Focus goes to the class list first, because a QLineEdit holding it would take Ctrl+Z and
    // Ctrl+Y for its own text undo and redo.
    void press(QKeySequence keys) {
        QWidget* at = classes->controlAs<QListWidget>(classid::kClassList);
        at->setFocus();
        QTest::keySequence(at, keys);
    }
};

}  // namespace

// Needs no window or image, as both functions only turn one text into another. Singular and plural
// counts end in the same Chinese words, and a label already in Chinese passes unchanged.
TEST(OperationLabels, TheCommandLinesAndEarlierNamesInChinese) {
    const struct {
        const char* operation;
        const char* label;
    } cases[] = {
        {"职业能力修改：职业 12", "职业能力修改：职业 12"},
        {"职业能力修改: class 12", "职业能力修改：职业 12"},
        {"我军人物还原: ally 3", "我军人物还原：人物 3"},
        {"apply items.tsv: 3 items", "导入表格 items.tsv：3 条武器道具记录"},
        {"apply mod.tsv: 7 records of a changeset", "导入修改集 mod.tsv：7 条记录"},
        {"apply mod.tsv: 1 record of a changeset", "导入修改集 mod.tsv：1 条记录"},
        {"apply items.tsv: 1 item", "导入表格 items.tsv：1 条武器道具记录"},
        {"apply g.tsv: 1 growth record", "导入表格 g.tsv：1 条成长记录"},
        {"apply g.tsv: 4 growth records", "导入表格 g.tsv：4 条成长记录"},
        {"apply g.tsv: 4 growth", "导入表格 g.tsv：4 条成长记录"},
        {"apply p.tsv: 1 personal weapon", "导入表格 p.tsv：1 条个人专用武器记录"},
        {"apply e.tsv: 1 enemy", "导入表格 e.tsv：1 条个体敌人记录"},
        {"apply mod.json: 1 class, 3 items, 2 growth records",
         "导入表格 mod.json：1 条职业记录，3 条武器道具记录，2 条成长记录"},
        {"apply a.tsv, b.tsv: 1 personal weapon, 4 enemies",
         "导入表格 a.tsv, b.tsv：1 条个人专用武器记录，4 条个体敌人记录"},
        {"restore enemies 10", "还原个体敌人：10"},
        {"restore classes --all", "还原职业：全部"},
        {"patch import OrvanePatch.dat", "导入补丁 OrvanePatch.dat"},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the streamed operation names the
    // one that failed.
    for (const auto& c : cases)
        EXPECT_EQ(operationLabel(c.operation), QString::fromUtf8(c.label)) << c.operation;
    // The offset, the length and the quoted label are carried over from the English reason into
    // the Chinese sentence.
    EXPECT_EQ(
        undoFailureLabel("the region at 0x1F2 (4 bytes) of \"职业能力修改：职业 3\" has changed "
                         "since; nothing was changed"),
        QString::fromUtf8(
            "“职业能力修改：职业 3”写入的 0x1F2 处（4 字节）此后又被修改过；没有做任何修改。"));
    // A failed undo or redo says, in Chinese, what it left.
    const struct {
        // The system's own error text in parentheses stays untranslated; only the sentence around
        // it changes, and with it what is said of the image: unchanged, put back, partly changed
        // or wholly written.
        const char* reason;
        const char* shown;
    } failures[] = {
        {"cannot write the journal (Journal: No space left on device); nothing was changed",
         "无法写入撤销记录（Journal: No space left on device），镜像没有修改。"},
        {"writing the image failed (Input/output error); it was put back as it was",
         "写入镜像文件失败（Input/output error），镜像已还原。"},
        {"writing the image failed (Input/output error); the image may be partly changed",
         "写入镜像文件失败（Input/output error），镜像可能只修改了一部分。"},
        {"the journal could not record that the change ended (Journal: Input/output error): the "
         "image holds the whole change, which will be rolled back the next time the image is "
         "opened",
         "无法在撤销记录中记下修改已完成（Journal: Input/output "
         "error）：镜像已完整写入，下次打开镜像时将被还原。"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(undoFailureLabel(f.reason), QString::fromUtf8(f.shown)) << f.reason;
}

TEST_F(UndoRedo, CtrlZThenCtrlYAndCtrlShiftZPutTheBytesBackAndAgain) {
    const std::uint8_t before = strengthByte(7);
    // Picks a value the class does not hold, so the edit really changes the byte: 14 becomes 21,
    // while 21 becomes 22. Both fit in five bits.
    editStrength(7, before == 21 ? 22 : 21);
    const std::uint8_t edited = strengthByte(7);

    // Undo asks before it writes, and this queued yes answers it.
    scripted.yesNoAnswers = {true};
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(strengthByte(7), before);
    EXPECT_EQ(classes->text(classid::kStrength), QString::number(before));  // the page reloaded

    scripted.yesNoAnswers = {true};
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(strengthByte(7), edited);
    EXPECT_EQ(classes->text(classid::kStrength), QString::number(edited));
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8("重做“职业能力修改：职业 7”？"));

    // Nothing left to redo; after another undo, Ctrl+Shift+Z redoes too.
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // No answer is queued for this press: with nothing to redo, the last message is a notice and
    // not the question.
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8(kNothingToRedo));
    // One yes for the undo and one for the redo that follows.
    scripted.yesNoAnswers = {true, true};
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(strengthByte(7), before);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(strengthByte(7), edited);
}

TEST_F(UndoRedo, TheHistoryWindowUndoesAndRedoesToTheChosenEntry) {
    const std::uint8_t a = strengthByte(1), b = strengthByte(2), c = strengthByte(3);
    // Three edits to three different classes, so each one's undo can be told apart by its own
    // byte.
    editStrength(1, a == 11 ? 12 : 11);
    editStrength(2, b == 11 ? 12 : 11);
    editStrength(3, c == 11 ? 12 : 11);
    window->showHistory();
    CHistory* history = window->historyWindow();
    ASSERT_NE(history, nullptr);
    QTreeWidget* table = history->table();
    // Must stop the test on a mismatch, since topLevelItem returns null for a row that is not
    // there and the lines below dereference it.
    ASSERT_EQ(table->topLevelItemCount(), 3);
    // Newest first, in the editor's words, none undone.
    EXPECT_EQ(table->topLevelItem(0)->text(1), QString::fromUtf8("职业能力修改：职业 3"));
    EXPECT_EQ(table->topLevelItem(2)->text(1), QString::fromUtf8("职业能力修改：职业 1"));
    EXPECT_TRUE(table->topLevelItem(0)->text(4).isEmpty());

    // Undo down to the second edit: the second and third are taken back, the first stays.
    table->setCurrentItem(table->topLevelItem(1));
    // The selected edit still stands, so it can be undone but not redone.
    EXPECT_TRUE(history->undoButton()->isEnabled());
    EXPECT_FALSE(history->redoButton()->isEnabled());
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(history->undoButton(), Qt::LeftButton);
    // The count includes the chosen row: row 1 and the newer row 0 make 2.
    EXPECT_EQ(scripted.messages.back(),
              QString::fromUtf8("撤销 2 项修改，直到“职业能力修改：职业 2”（含）？"));
    EXPECT_EQ(strengthByte(2), b);
    EXPECT_EQ(strengthByte(3), c);
    EXPECT_NE(strengthByte(1), a);
    EXPECT_EQ(table->topLevelItem(0)->text(4), QString::fromUtf8("已撤销，可重做"));
    EXPECT_TRUE(table->topLevelItem(2)->text(4).isEmpty());
    // Numbered from the newest edit as orvane-cli history and undo --to number them, the undo
    // (an entry of its own in the journal) counting for nothing.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(table->topLevelItem(row)->text(0), QString::number(row + 1));

    // Redo up to the second: it comes back, the third stays undone.
    table->setCurrentItem(table->topLevelItem(1));
    // The same row now holds an undone edit, which turns the redo button on.
    EXPECT_TRUE(history->redoButton()->isEnabled());
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(history->redoButton(), Qt::LeftButton);
    EXPECT_NE(strengthByte(2), b);
    EXPECT_EQ(strengthByte(3), c);

    // The journal's own check: a region changed since is named and nothing is written.
    writeRange(demoPath(), orvane::core::classtable::kOffset + 2 * 100, std::string(1, '\x1F'));
    // The byte now reads 31 where the edit had left 11 or 12, so what the journal recorded no
    // longer matches the image.
    table->setCurrentItem(table->topLevelItem(1));
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(history->undoButton(), Qt::LeftButton);
    EXPECT_TRUE(scripted.messages.back().startsWith(
        QString::fromUtf8("无法撤销：“职业能力修改：职业 2”写入的")))
        << scripted.messages.back().toStdString();
    // Still 31: the refused undo did not put the old strength over the outside change.
    EXPECT_EQ(strengthByte(2), 0x1F);
}

TEST_F(UndoRedo, TheHistoryWindowShowsFieldsAndSetsAndGoesToCheckpoints) {
    const std::uint8_t a = strengthByte(4), b = strengthByte(5);
    // Each value differs from the one its class holds, so both edits change a byte: a strength of
    // 11 becomes 12, any other becomes 11.
    const int first = a == 11 ? 12 : 11, second = b == 13 ? 14 : 13;
    editStrength(4, first);
    window->showHistory();
    CHistory* history = window->historyWindow();
    ASSERT_NE(history, nullptr);
    QTreeWidget* table = history->table();
    // A checkpoint is set under the name typed; an empty name is asked for.
    EXPECT_FALSE(history->goToCheckpointButton()->isEnabled());
    QTest::mouseClick(history->setCheckpointButton(), Qt::LeftButton);
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8("请先输入检查点的名称。"));
    history->checkpointName()->setText(QString::fromUtf8("第一章前"));
    QTest::mouseClick(history->setCheckpointButton(), Qt::LeftButton);
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(table->topLevelItem(0)->text(1), QString::fromUtf8("检查点：第一章前"));
    // An accepted name is cleared from the box. After the refusal below, the test clears it
    // itself.
    EXPECT_TRUE(history->checkpointName()->text().isEmpty());
    // The same name again is refused with the reason.
    history->checkpointName()->setText(QString::fromUtf8("第一章前"));
    QTest::mouseClick(history->setCheckpointButton(), Qt::LeftButton);
    EXPECT_TRUE(scripted.messages.back().startsWith(QString::fromUtf8("无法设置检查点：")))
        << scripted.messages.back().toStdString();
    EXPECT_EQ(table->topLevelItemCount(), 2);
    history->checkpointName()->clear();

    editStrength(5, second);
    // The edit was made on the class page while this window was already open, so the list is read
    // again before its rows are counted.
    history->reload();
    ASSERT_EQ(table->topLevelItemCount(), 3);
    // The edits numbered from the newest, the checkpoint between them unnumbered.
    EXPECT_EQ(table->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(table->topLevelItem(1)->text(0), QStringLiteral("-"));
    EXPECT_EQ(table->topLevelItem(2)->text(0), QStringLiteral("2"));
    // Under each edit, what it changed, by field, in diff's words; collapsed until opened.
    QTreeWidgetItem* newest = table->topLevelItem(0);
    // One field was edited, hence one child line; the check also guards the child(0) calls below.
    ASSERT_EQ(newest->childCount(), 1);
    EXPECT_TRUE(newest->child(0)->text(0).startsWith(QStringLiteral("classes 5 ")))
        << newest->child(0)->text(0).toStdString();
    // The first arg fills in the old value and the second the new one, so a strength of 10 set to
    // 13 reads "strength 10 → 13".
    EXPECT_TRUE(
        newest->child(0)->text(0).contains(QStringLiteral("strength %1 → %2").arg(b).arg(second)))
        << newest->child(0)->text(0).toStdString();
    EXPECT_FALSE(newest->isExpanded());
    // Ten characters take in the space after the number, so class 40 would not pass for class 4.
    EXPECT_EQ(table->topLevelItem(2)->child(0)->text(0).left(10), QStringLiteral("classes 4 "));
    table->expandAll();
    // The picture is saved only when the variable names a directory; an ordinary run skips this.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        history->show();
        history->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/history-window.png"));
    }

    // Back to the checkpoint: the edit after it is undone, the one before stays.
    table->setCurrentItem(table->topLevelItem(1));
    // A checkpoint marks a place between edits and changes no bytes itself, so it can be gone to
    // but not undone.
    ASSERT_TRUE(history->goToCheckpointButton()->isEnabled());
    EXPECT_FALSE(history->undoButton()->isEnabled());
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(history->goToCheckpointButton(), Qt::LeftButton);
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8("撤销 1 项修改，回到检查点“第一章前”？"));
    EXPECT_EQ(strengthByte(5), b);
    EXPECT_EQ(strengthByte(4), first);
    // There already; and forth again after an undo past it.
    table->setCurrentItem(table->topLevelItem(1));
    // No yes is queued here, as there is nothing to confirm when the image is already at the
    // checkpoint.
    QTest::mouseClick(history->goToCheckpointButton(), Qt::LeftButton);
    EXPECT_EQ(scripted.messages.back(), QString::fromUtf8("镜像已处于检查点“第一章前”的状态。"));
    // Row 2 is the edit older than the checkpoint. The newer one is already undone, so this takes
    // back class 4 alone and leaves the image before the checkpoint.
    table->setCurrentItem(table->topLevelItem(2));
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(history->undoButton(), Qt::LeftButton);
    EXPECT_EQ(strengthByte(4), a);
    // The checkpoint now lies ahead, so the same button redoes instead of undoing.
    table->setCurrentItem(table->topLevelItem(1));
    scripted.yesNoAnswers = {true};
    QTest::mouseClick(history->goToCheckpointButton(), Qt::LeftButton);
    EXPECT_EQ(scripted.messages.back(),
              QString::fromUtf8("重做 1 项修改，前进到检查点“第一章前”？"));
    EXPECT_EQ(strengthByte(4), first);
    // The redo stops at the checkpoint: the class 5 edit made after it stays undone.
    EXPECT_EQ(strengthByte(5), b);
}
