/*
 * Puts known bytes into a test image, works the class page as a user would, and compares both the
 * boxes and the bytes in the file afterwards. The usual path is to put a record, pick its row so
 * that the page loads it, change some boxes, confirm, and read the record back. The record has to
 * be in place before the pick, because that is when the page reads it. Messages and yes/no answers
 * pass through the scripted object, so a test sets the answers beforehand and reads the messages
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/image/ImageSize.h"
#include "core/journal/Undo.h"
#include "gui/class/Class.h"
#include "support/PageFixture.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::classid;
namespace table = orvane::core::classtable;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Position of a class's record, counted from class 0: index 2 lies two strides after kOffset. The
// index is widened before the multiplication, so the whole sum is done in 64 bits.
constexpr std::uint64_t recordAt(int index, std::uint64_t base = 0) {
    return base + table::kOffset + static_cast<std::uint64_t>(index) * table::kStride;
}

// A record with every field set to something recognisable.
Bytes sampleRecord() {
    Bytes r(table::kStride, 0);
    // Fields are packed without regard to byte borders. The low five bits hold the strength, 0x4A
    // & 0x1F = 10, and the three bits above already belong to the next field.
    r[0] = 0x4A;  // 筋力 10, 俊敏 bits start
    r[1] = 0x0A;
    r[2] = 0x85;  // 魔力 5, 生命 low bits
    // The high half of this byte is the movement mode, 0x12 >> 4 = 1, and the low half belongs to
    // the hit points, so a write to either must keep the other.
    r[3] = 0x12;  // 生命 high bits; movement mode 1 (骑马)
    r[4] = 0x21;  // 经验 33, riding flag clear
    r[5] = 0xA5;  // untouched
    // The type sits above bit 0: 0x0B >> 1 = 5. Bit 0 is set here so that a test can see it
    // cleared on confirm.
    r[6] = 0x0B;  // movement type 5 (步兵), bit 0 set (written as 0)
    r[7] = 0x5A;  // untouched
    // Weapon type t is bit 4 + t of the word that starts at byte 8. Type 1 is bit 5, the 0x20
    // here, beside the movement of 6 in the low half. Type 8 is bit 12, which is 0x10 in the next
    // byte.
    r[8] = 0x26;  // 移动 6, 剑 (type 1)
    r[9] = 0x10;  // 弓 (type 8)
    r[10] = 0x00;
    r[11] = 0x77;                     // untouched; word 8 bits 20–23 = 7 (kept)
    r[10] |= 0xA0;                    // word 8 bits 20–23 = 0xA (kept)
    r[15] = 0xC0;                     // hidden skill bits 30 and 31
    // The skill bits start at byte 12, so bit 5 of byte 23 is (23 - 12) * 8 + 5 = 93.
    r[23] = 0xE0;                     // skill 90 (bit 93) and hidden bits 94, 95
    r[24] = 1, r[25] = 2, r[26] = 3;  // untouched
    r[27] = 0x0C;                     // kept bits 0–3, no shields
    r[28] = 0x7F;                     // kept bits 0–6 of word 28
    r[31] = 0x80;                     // kept bit 31 of word 28
    r[35] = 0xC0;                     // kept bits 30–31 of word 32
    r[39] = 0xC0;                     // kept bits 30–31 of word 36
    r[40] = 0x99;                     // untouched
    // Neighbouring bytes differ, 0xF9 at 41 and 0xFA at 42, so a copy that is shifted or cut short
    // does not compare equal. The sum stays within a byte, at most 0xFF.
    for (std::size_t i = 41; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(0xF0 + i % 16);
    return r;
}

struct ClassPage : PageFixture<CClass> {
    // Chooses a class through the list and makes sure the combo box followed. The ASSERT returns
    // from pick only, so the calling test goes on after a failure.
    void pick(int index) {
        pickRow(kClassList, index);
        ASSERT_EQ(page->curSel(kClassCombo), index);
    }
    // Reads from the image file, not from the page, so it shows what was really written.
    Bytes record(int index, std::size_t n = table::kStride) const {
        return image.get(recordAt(index), n);
    }
};

}  // namespace

TEST_F(ClassPage, StartsWithTheListAndNothingLoaded) {
    auto* list = page->controlAs<QListWidget>(kClassList);
    ASSERT_EQ(list->count(), 244);
    EXPECT_EQ(list->item(243)->text(), QString::fromUtf8("宫廷司祭"));
    EXPECT_FALSE(page->control(kConfirm)->isVisible());
    EXPECT_FALSE(page->control(kRestore)->isVisible());
    EXPECT_TRUE(page->control(kRestoreAll)->isVisible());
    for (int id : {kClassCombo, kPositionBox, kIndexBox, kExperience, kExperienceLabel}) {
        EXPECT_FALSE(page->control(id)->isVisible()) << id;
    }
    // The top two bits of each of the three 32-bit skill words have boxes that stay hidden. That
    // leaves 3 * 30 = 90 skills, which is why the last one is bit 93 and not 89.
    for (int bit : {30, 31, 62, 63, 94, 95}) {
        EXPECT_FALSE(page->control(orvane::core::SkillFlags::checkBoxOfBit(bit))->isVisible())
            << bit;
    }
    EXPECT_EQ(page->text(1041), QString::fromUtf8("シャトウ"));
    // The weapon permission boxes, captioned by type.
    EXPECT_EQ(page->text(1117), QString::fromUtf8("短剑"));
    // Box ids follow the weapon types from 1117 on: 1123 is type 6, and 1132 is type 15, the last
    // of the sixteen.
    EXPECT_EQ(page->text(1123), QString::fromUtf8("射击机"));
    EXPECT_EQ(page->text(1132), QString::fromUtf8("暗"));
    EXPECT_EQ(page->text(kSmallShield), QString::fromUtf8("S盾"));
    QStringList labels;
    // These labels are looked for by their text among all labels of the page, so the ranges
    // printed in the captions are checked as well.
    for (const QLabel* label : page->findChildren<QLabel*>()) labels << label->text();
    for (const char* text :
         {"生命[0,50]", "守备[0,60]", "移动[0,15]", "经验[0,99]", "移动方式", "属性"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // Before the first load every number box shows 0.
    for (int id :
         {kHitPoints, kStrength, kDefence, kAgility, kMagic, kMovement, kProficiencies[0]}) {
        EXPECT_EQ(page->text(id), QStringLiteral("0")) << id;
    }
    EXPECT_TRUE(scripted.messages.isEmpty());
}

TEST_F(ClassPage, NumberBoxesTakeDigitsOnly) {
    image.put(recordAt(2), sampleRecord());
    pick(2);
    // The six stat boxes refuse letters and signs as they are typed; the proficiencies take
    // anything and leave it to the check on confirm.
    for (int id : {kHitPoints, kStrength, kDefence, kAgility, kMagic, kMovement}) {
        // Refused characters drop out one by one and the digits around them stay, so "1a-2b"
        // leaves 12 and not an empty box.
        type(id, QStringLiteral("1a-2b"));
        EXPECT_EQ(page->text(id), QStringLiteral("12")) << id;
    }
    type(kProficiencies[0], QStringLiteral("x"));
    EXPECT_EQ(page->text(kProficiencies[0]), QStringLiteral("x"));
}

TEST_F(ClassPage, StoredExperienceOutOfRangeIsWrittenBackAsRead) {
    // 经验 is hidden: the user cannot mend it, so it is neither checked nor changed.
    Bytes r = sampleRecord();
    // 120 is above the upper limit of 99 but still fits in the seven bits below the riding flag.
    r[4] = 120;    // experience 120, riding flag clear
    // 0x12 & 0x0F clears the mode to 0. With mode 1 the confirm would set bit 7, and the byte
    // would come back as 248 instead of 120.
    r[3] &= 0x0F;  // walking: the riding flag stays clear
    image.put(recordAt(5), r);
    pick(5);
    // Another field is changed so that the test can tell a real write of the record from a confirm
    // that did nothing.
    type(kStrength, QStringLiteral("11"));
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty())
        << scripted.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(record(5)[4], 120);
    EXPECT_EQ(orvane::core::classfield::kStrength.read(record(5)), 11);
}

TEST_F(ClassPage, LoadShowsTheRecord) {
    image.put(recordAt(7), sampleRecord());
    pick(7);
    EXPECT_TRUE(page->control(kConfirm)->isVisible());
    EXPECT_EQ(page->text(kStrength), QStringLiteral("10"));
    EXPECT_EQ(page->text(kStrengthCap), QStringLiteral("25"));
    // The hit points span two bytes, so the expected number comes from the field's own reader and
    // not from a literal.
    EXPECT_EQ(page->text(kHitPoints),
              QString::number(orvane::core::classfield::kHitPoints.read(sampleRecord())));
    EXPECT_TRUE(page->isChecked(kRide));
    EXPECT_FALSE(page->isChecked(kWalk));
    EXPECT_EQ(page->text(kExperience), QStringLiteral("33"));
    EXPECT_EQ(page->curSel(kMoveType), 5);
    EXPECT_EQ(page->text(kMovement), QStringLiteral("6"));
    EXPECT_TRUE(page->isChecked(1118));  // 剑
    EXPECT_TRUE(page->isChecked(kBow));
    EXPECT_FALSE(page->isChecked(kBracelet));  // a bow class never shows the bracelet
    EXPECT_TRUE(page->isChecked(1114));        // 峰打 (skill 90)
    // The box is ticked although it is never visible; the page can carry the hidden bit through a
    // confirm this way.
    EXPECT_TRUE(page->isChecked(1051));        // hidden bit 30
    // The position is shown in hexadecimal without a prefix.
    EXPECT_EQ(page->text(kPositionBox), QString::number(recordAt(7), 16));
    // The index shown counts from 1, so row 7 reads 8.
    EXPECT_EQ(page->text(kIndexBox), QStringLiteral("8"));
}

TEST_F(ClassPage, ConfirmWithoutChangesKeepsEveryBitButThoseWrittenByRule) {
    const Bytes original = sampleRecord();
    image.put(recordAt(3), original);
    pick(3);
    click(kConfirm);
    // Only two bytes may differ after an untouched load and confirm: byte 4 goes from 0x21 to 0xA1
    // and byte 6 from 0x0B to 0x0A. Comparing the whole record also covers the hidden skill bits
    // and the filler bytes.
    Bytes expected = original;
    expected[4] |= 0x80;  // 骑马 ticked: riding flag set
    expected[6] &= 0xFE;  // bit 0 of byte 6 written as 0
    EXPECT_EQ(record(3), expected);
    EXPECT_TRUE(scripted.messages.isEmpty());
}

TEST_F(ClassPage, MovementModeFollowsTheRadioButtons) {
    image.put(recordAt(1), sampleRecord());
    pick(1);
    click(kFly);
    EXPECT_FALSE(page->isChecked(kRide));
    click(kConfirm);
    EXPECT_EQ(record(1)[3] >> 4, 2);
    // The riding flag follows the mode: it is set for mode 1 and cleared for flying.
    EXPECT_EQ(record(1)[4] & 0x80, 0);
    click(kRide);
    EXPECT_FALSE(page->isChecked(kFly));
    click(kConfirm);
    EXPECT_EQ(record(1)[3] >> 4, 1);
    // The experience of 33 shares this byte with the flag and has to survive both writes, which
    // gives 0xA1.
    EXPECT_EQ(record(1)[4], 0x80 | 33);
}

TEST_F(ClassPage, UnknownModeShowsNoButtonAndKeepsItsBits) {
    Bytes r = sampleRecord();
    // Mode 5 has no radio button. With none ticked, confirm has to keep the stored mode and the
    // riding flag beside the experience.
    r[3] = 0x5F;  // mode 5, 生命 high bits set
    r[4] = 0x80 | 12;
    // 0x40 >> 1 = 32. Bit 0 is already clear, so the byte can be expected back unchanged.
    r[6] = 0x40;  // movement type 32: no entry in the list
    image.put(recordAt(0), r);
    image.put(recordAt(2), sampleRecord());
    pick(2);  // a class with a mode first: its button must not stay ticked
    pick(0);
    EXPECT_FALSE(page->isChecked(kWalk) || page->isChecked(kRide) || page->isChecked(kFly));
    EXPECT_EQ(page->curSel(kMoveType), -1);
    // The hit points share byte 3 with the mode, so this edit shows that writing one leaves the
    // other at 5.
    type(kHitPoints, QStringLiteral("3"));
    click(kConfirm);
    const Bytes after = record(0);
    EXPECT_EQ(after[3] >> 4, 5);
    EXPECT_EQ(orvane::core::classfield::kHitPoints.read(std::span(after.data(), 41)), 3);
    EXPECT_EQ(after[4], 0x80 | 12);
    EXPECT_EQ(after[6], 0x40);
}

TEST_F(ClassPage, BraceletRuleAndEquipmentInterlocks) {
    Bytes r = sampleRecord();
    // The bracelet is not stored. On load it is ticked when the class has no bow, no crossbow and
    // no shield, and these two lines set up that case.
    r[9] = 0;      // no bow, no crossbow
    r[27] = 0x0C;  // no shields
    image.put(recordAt(4), r);
    pick(4);
    EXPECT_TRUE(page->isChecked(kBracelet));
    click(kBracelet);  // unticking it stores nothing
    click(kConfirm);
    // Going to another class and back makes the page load record 4 afresh, and the rule ticks the
    // box again.
    pick(3);
    pick(4);
    EXPECT_TRUE(page->isChecked(kBracelet));

    // Each click below clears what cannot be held with it: a shield removes the bracelet, a bow
    // removes the shield, a shield removes the bow, and the bracelet removes them all. The order
    // matters, as each step starts from the boxes the last one left.
    click(kSmallShield);
    EXPECT_FALSE(page->isChecked(kBracelet));
    click(kBow);
    EXPECT_FALSE(page->isChecked(kSmallShield));
    click(kMediumShield);
    EXPECT_FALSE(page->isChecked(kBow));
    click(kBracelet);
    for (int id : {kBow, kCrossbow, kSmallShield, kMediumShield, kLargeShield})
        EXPECT_FALSE(page->isChecked(id)) << id;
    click(kConfirm);
    // 0x30 covers the bow and crossbow bits, 0x10 and 0x20.
    EXPECT_EQ(record(4)[9] & 0x30, 0);
    EXPECT_EQ(record(4)[27], 0x0C);
}

TEST_F(ClassPage, ShieldBitSevenLoadsNoShieldAndIsWrittenZero) {
    Bytes r = sampleRecord();
    // Bits 4 to 6 are set as well, yet bit 7 keeps the page from ticking a shield. Confirm then
    // clears the high half and keeps the low one: 0xFC becomes 0x0C.
    r[27] = 0xFC;
    image.put(recordAt(5), r);
    pick(5);
    for (int id : {kSmallShield, kMediumShield, kLargeShield}) EXPECT_FALSE(page->isChecked(id));
    click(kConfirm);
    EXPECT_EQ(record(5)[27], 0x0C);
}

TEST_F(ClassPage, OutOfRangeValueIsRefusedAndTheRecordStaysAsItWas) {
    const Bytes original = sampleRecord();
    image.put(recordAt(6), original);
    pick(6);
    // 31 would still fit in the field's five bits, so only the range check can stop it.
    type(kStrength, QStringLiteral("31"));
    click(kConfirm);
    EXPECT_EQ(scripted.messages, QStringList{QString::fromUtf8("“请填入一个在0和30之间的整数。”")});
    EXPECT_TRUE(page->control(kStrength)->hasFocus());
    // The check comes before the write: one bad box leaves the whole record untouched.
    EXPECT_EQ(record(6), original);
}

TEST_F(ClassPage, EditsLandInTheirBits) {
    image.put(recordAt(9), sampleRecord());
    pick(9);
    type(kStrength, QStringLiteral("30"));
    type(kProficiencies[13], QStringLiteral("60"));
    click(1014);  // 再移动: skill 2, bit 1
    page->setCurSel(kMoveType, 14);
    click(kConfirm);
    const Bytes after = record(9);
    EXPECT_EQ(after[0] & 0x1F, 30);
    // The last proficiency fills the low six bits of byte 39, and the two bits above are kept:
    // 0xC0 | 60 = 0xFC.
    EXPECT_EQ(after[39], 0xC0 | 60);
    EXPECT_EQ(after[12] & 0x02, 0x02);
    // Entry 14 is stored one bit up, 14 << 1 = 28, with bit 0 written as 0.
    EXPECT_EQ(after[6], 28);
    pick(8);
    pick(9);
    EXPECT_EQ(page->text(kStrength), QStringLiteral("30"));
}

TEST_F(ClassPage, RestoreOneCopiesTheWholeBackupRecord) {
    Bytes backup = sampleRecord();
    // Gives a strength of 31, one past the limit for typing: restoring copies bytes without a
    // range check, and the page shows what it finds.
    backup[0] = 0x1F;
    // Byte 99 lies far behind the fields the page edits, so only a copy of the whole record brings
    // it over.
    backup[99] = 0x42;
    image.put(recordAt(10) + table::kBackupDistance, backup);
    image.put(recordAt(10), Bytes(table::kStride, 0x11));
    pick(10);
    click(kRestore);
    EXPECT_EQ(record(10), backup);
    EXPECT_EQ(page->text(kStrength), QString::number(0x1F));
}

TEST_F(ClassPage, RestoreAllAsksFirstThenCopiesTheTableAndShowsClassZero) {
    Bytes backupTable(table::kTableBytes);
    for (std::size_t i = 0; i < backupTable.size(); ++i)
        backupTable[i] = static_cast<std::uint8_t>(i * 7);
    image.put(table::kBackupOffset, backupTable);
    // The first click is answered no and must leave the table at zero; the second is answered yes.
    scripted.yesNoAnswers = {false, true};
    click(kRestoreAll);
    EXPECT_EQ(image.get(table::kOffset, 16), Bytes(16, 0));
    click(kRestoreAll);
    EXPECT_EQ(scripted.messages, (QStringList{QString::fromUtf8(kRestoreAllClassesQuestion),
                                              QString::fromUtf8(kRestoreAllClassesQuestion)}));
    EXPECT_EQ(image.get(table::kOffset, table::kTableBytes), backupTable);
    // The bytes just before and just after the table show that the copy keeps to its bounds.
    EXPECT_EQ(image.get(table::kOffset - 1, 1)[0], 0);
    EXPECT_EQ(image.get(table::kOffset + table::kTableBytes, 1)[0], 0);
    EXPECT_EQ(page->curSel(kClassList), 0);
    EXPECT_EQ(page->curSel(kClassCombo), 0);
    EXPECT_EQ(page->text(kStrength), QString::number(backupTable[0] & 0x1F));
}

TEST_F(ClassPage, LargeImageRecordsLieAboveTheBase) {
    TestImage large(TestImage::kLarge);
    context.setImagePath(large.path());
    // The size has to be checked again after the path changes, as the place of the records depends
    // on it.
    context.checkSize();
    Bytes r = sampleRecord();
    large.put(0xC0000000 + recordAt(2), r);
    pick(2);
    EXPECT_EQ(page->text(kStrength), QStringLiteral("10"));
    type(kStrength, QStringLiteral("11"));
    click(kConfirm);
    EXPECT_EQ(large.get(0xC0000000 + recordAt(2), 1)[0] & 0x1F, 11);
    // The same position without the base stays zero, so the write went to the high one only.
    EXPECT_EQ(large.get(recordAt(2), 1)[0], 0);
}

TEST_F(ClassPage, NoImageShowsTheMessageAndKeepsThePage) {
    context.setImagePath("");
    pick(1);
    EXPECT_EQ(scripted.messages, QStringList{QString::fromUtf8(kImageMissingMessage)});
    // The list and the combo still move to row 1, as pick asserts, but confirm stays hidden
    // because no record was loaded.
    EXPECT_FALSE(page->control(kConfirm)->isVisible());
}

TEST_F(ClassPage, ConfirmAndRestoresAreUndoneToTheByte) {
    Bytes live(table::kTableBytes), reference(table::kTableBytes);
    for (std::size_t i = 0; i < live.size(); ++i) {
        // The factors 5 and 11 make the live table and the backup differ in nearly every byte, so
        // both restores have something to change.
        live[i] = static_cast<std::uint8_t>(i * 5);
        reference[i] = static_cast<std::uint8_t>(i * 11);
    }
    image.put(table::kOffset, live);
    image.put(table::kBackupOffset, reference);
    // Has to come after the whole table is put, which would otherwise overwrite this record.
    image.put(recordAt(20), sampleRecord());  // a record whose every box passes its check
    // One confirm, one single restore and one restore of the table. Each is undone before the next
    // runs, so all three start from the same bytes.
    const std::function<void()> operations[] = {
        [&] {
            pick(20);
            type(kStrength, QStringLiteral("3"));
            click(kConfirm);
        },
        [&] {
            pick(21);
            click(kRestore);
        },
        [&] {
            scripted.yesNoAnswers = {true};
            click(kRestoreAll);
        },
    };
    for (const auto& operation : operations) {
        const Bytes before = image.get(table::kOffset, table::kTableBytes);
        operation();
        // Without a real change the comparison after the undo would pass even if the undo did
        // nothing.
        ASSERT_NE(image.get(table::kOffset, table::kTableBytes), before);
        const auto undone = orvane::core::journal::undo(image.path(), home.path(), 1);
        ASSERT_TRUE(undone.ok) << undone.error;
        EXPECT_EQ(image.get(table::kOffset, table::kTableBytes), before) << undone.done.front();
    }
}

// The boxes take their ranges from the class's field list, the same the command line checks
// against: one past the end is refused with that range, and nothing is written.
TEST_F(ClassPage, EveryRangedBoxRefusesOnePastItsFieldsRange) {
    namespace defs = orvane::core::classdefs;
    // Pairs each box with the field whose range it must follow. A new ranged box on the page needs
    // an entry here to be covered.
    std::vector<RangedBox> boxes = {
        {kHitPoints, defs::kHitPoints}, {kStrength, defs::kStrength}, {kDefence, defs::kDefence},
        {kAgility, defs::kAgility},     {kMagic, defs::kMagic},       {kMovement, defs::kMovement},
    };  // the experience box is hidden, so neither taken nor checked
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        boxes.push_back({kProficiencies[i], defs::kProficiencies[i]});
    pick(3);
    // Taken after the pick and compared over the whole table, so a write to another class's record
    // would show too.
    const std::string before = readRange(image.path(), table::kOffset, table::kTableBytes);
    expectRangesRefused(kConfirm, boxes);
    EXPECT_EQ(readRange(image.path(), table::kOffset, table::kTableBytes), before);
}

TEST_F(ClassPage, TheMovementTypeBoxHoldsItsFieldsList) {
    expectListsOf({{kMoveType, orvane::core::classdefs::kMoveType}});
}
