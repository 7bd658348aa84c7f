/*
 * Checks that a dialog built from a template places its controls, tells user actions from program
 * changes, and moves values between boxes and variables. The tests share one constant template,
 * but each builds its own dialog from it, so no state passes between them. Handlers are attached
 * by control id and then driven with simulated mouse and key input. The value tests run a
 * DataExchange in one of two directions; when it reads the boxes, the order of its calls decides
 * which bad box is reported.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "gui/dialog/DataExchange.h"
#include "gui/dialog/Dialog.h"
#include "gui/dialog/DialogUnits.h"
#include "support/ScriptedUi.h"

using namespace orvane::gui;
using orvane::test::ScriptedUi;

namespace {

// kGroup starts a radio group that runs up to the next kGroup: 6 and 7 exclude each other, while 8
// stands alone. The four numbers after a caption are x, y, width and height in dialog units.
const DialogTemplate kTestTemplate{
    900,
    "测试",
    200,
    100,
    {
        {1, ControlKind::Edit, nullptr, 10, 10, 40, 12},
        {2, ControlKind::Edit, nullptr, 10, 30, 40, 12},
        {3, ControlKind::Edit, nullptr, 10, 50, 40, 12},
        {4, ControlKind::CheckBox, "骑马", 60, 10, 40, 10},
        {5, ControlKind::ComboBox, nullptr, 60, 30, 60, 100},
        {6, ControlKind::RadioButton, "甲", 130, 10, 30, 10, kGroup},
        {7, ControlKind::RadioButton, "乙", 130, 22, 30, 10},
        {8, ControlKind::RadioButton, "丙", 130, 34, 30, 10, kGroup},
        {9, ControlKind::PushButton, "确定", 130, 60, 50, 14, kHidden},
    }};

}  // namespace

TEST(Dialog, PlacesControlsInDialogUnits) {
    Dialog dialog(kTestTemplate);
    EXPECT_EQ(dialog.size(), QSize(dialogUnitsToPixels(200), dialogUnitsToPixels(100)));
    EXPECT_EQ(dialogUnitsToPixels(2), 3);  // 1.5 px a unit at 96 dpi
    // Control 2 is (10, 30, 40, 12) in the template; times 1.5 that gives (15, 45, 60, 18).
    EXPECT_EQ(dialog.control(2)->geometry(), QRect(15, 45, 60, 18));
    // Asks isHidden, not isVisible: in a dialog that was never shown, no control is visible.
    EXPECT_TRUE(dialog.control(9)->isHidden());
    EXPECT_EQ(dialog.text(4), QString::fromUtf8("骑马"));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("测试"));
}

// The handlers are attached before the setters run, so a setter that let its change through would
// raise the count above 0.
TEST(Dialog, ProgrammaticChangesNeverRunHandlers) {
    Dialog dialog(kTestTemplate);
    dialog.addStrings(5, {QStringLiteral("a"), QStringLiteral("b")});
    int runs = 0;
    dialog.onClicked(4, [&] { ++runs; });
    dialog.onSelChange(5, [&] { ++runs; });
    dialog.onEditChange(1, [&] { ++runs; });
    dialog.setChecked(4, true);
    dialog.setCurSel(5, 1);
    dialog.setText(1, QStringLiteral("12"));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(dialog.isChecked(4));
    EXPECT_EQ(dialog.curSel(5), 1);
    dialog.setCurSel(5, -1);
    EXPECT_EQ(dialog.curSel(5), -1);

    dialog.show();
    // The program ticked this box above, so the user's click unticks it.
    QTest::mouseClick(dialog.controlAs<QCheckBox>(4), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(dialog.isChecked(4));
    // One typed character is one edit change, which takes the count from 1 to 2.
    QTest::keyClicks(dialog.controlAs<QLineEdit>(1), QStringLiteral("3"));
    EXPECT_EQ(runs, 2);
}

TEST(Dialog, RadioButtonsFollowTheTemplateGroups) {
    Dialog dialog(kTestTemplate);
    dialog.show();
    for (int id : {6, 7, 8}) dialog.onClicked(id, [] {});
    // Ticked before the clicks, so that a click in the other group clearing it would show.
    dialog.setChecked(8, true);
    QTest::mouseClick(dialog.controlAs<QRadioButton>(6), Qt::LeftButton);
    QTest::mouseClick(dialog.controlAs<QRadioButton>(7), Qt::LeftButton);
    EXPECT_FALSE(dialog.isChecked(6));  // same group: unticked
    EXPECT_TRUE(dialog.isChecked(7));
    EXPECT_TRUE(dialog.isChecked(8));  // a group of its own: untouched
}

TEST(Dialog, TimersRunTheirHandlerById) {
    struct TimerDialog : Dialog {
        TimerDialog() : Dialog(kTestTemplate) {}
        QList<int> fired;
        void onTimer(int id) override {
            fired << id;
            // Stopped on its first run: the list is compared with exactly one entry, so a second
            // run before the comparison would fail it.
            killTimer(id);
        }
    } dialog;
    dialog.setTimer(7, 5);
    QTRY_COMPARE(dialog.fired, QList<int>{7});
}

struct ValidationCase {
    const char* name;
    const char* first;   // text in box 1 (16-bit signed, 0..30)
    const char* second;  // text in box 2 (8-bit unsigned, 1..99)
    const char* third;   // text in box 3 (32-bit unsigned, no range)
    int failingBox;      // 0 when all pass
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidationCase; without it a failure would print the struct's raw bytes.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class Validation : public testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, StopsAtTheFirstFailingBoxWithItsMessage) {
    const ValidationCase& c = GetParam();
    ScriptedUi scripted;
    Dialog dialog(kTestTemplate);
    dialog.show();
    // A widget has the focus only while its window is the active one, and the failing box is
    // checked for focus below.
    QApplication::setActiveWindow(&dialog);
    dialog.setText(1, QString::fromUtf8(c.first));
    dialog.setText(2, QString::fromUtf8(c.second));
    dialog.setText(3, QString::fromUtf8(c.third));

    // Starting values that no box in the failing cases holds: a variable still at 77 or 4 proves
    // that its box was not taken.
    std::int16_t a = -5;
    std::uint8_t b = 77;
    std::uint32_t d = 4;
    // With true the values go from the boxes into the variables; the calls below must stay in box
    // order for the first failure to be the one reported.
    DataExchange dx(dialog, true);
    dx.int16(1, a, 0, 30);
    dx.uint8(2, b, 1, 99);
    dx.uint32(3, d);

    if (c.failingBox == 0) {
        EXPECT_FALSE(dx.failed());
        EXPECT_TRUE(scripted.messages.isEmpty());
        return;
    }
    EXPECT_TRUE(dx.failed());
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages.front(), QString::fromUtf8(c.message));
    auto* edit = dialog.controlAs<QLineEdit>(c.failingBox);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    if (c.failingBox <= 2) {
        EXPECT_EQ(d, 4u);  // boxes after the failing one are not taken
    }
    if (c.failingBox == 1) {
        EXPECT_EQ(b, 77);
    }
}

// A text that does not fit the variable's type fails before the range is looked at. For the signed
// box, 40000 is above 32767 and gets the "not an integer" message, while 31 gets the one naming 0
// and 30. For the byte box, 256 gets the message naming 0 and 255, while 100 gets the one naming 1
// and 99. 4294967295 is the largest 32-bit value, so one more is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, Validation,
    testing::Values(
        ValidationCase{"AllGood", "30", " 1 ", "4294967295", 0, ""},
        ValidationCase{"ShortNotNumber", "x", "5", "0", 1, "请键入一个整数。"},
        ValidationCase{"ShortEmpty", "", "5", "0", 1, "请键入一个整数。"},
        ValidationCase{"ShortOverflow", "40000", "5", "0", 1, "请键入一个整数。"},
        ValidationCase{"ShortAboveRange", "31", "5", "0", 1, "“请填入一个在0和30之间的整数。”"},
        ValidationCase{"ShortBelowRange", "-1", "5", "0", 1, "“请填入一个在0和30之间的整数。”"},
        ValidationCase{"ByteNotNumber", "3", "a1", "0", 2, "“请填入一个在0和255之间的整数。”"},
        ValidationCase{"ByteAbove255", "3", "256", "0", 2, "“请填入一个在0和255之间的整数。”"},
        ValidationCase{"ByteNegative", "3", "-1", "0", 2, "“请填入一个在0和255之间的整数。”"},
        ValidationCase{"ByteOutOfRange", "3", "100", "0", 2, "“请填入一个在1和99之间的整数。”"},
        ValidationCase{"UnsignedNegative", "3", "5", "-2", 3, "“请填入一个正整数。”"},
        ValidationCase{"UnsignedTooBig", "3", "5", "4294967296", 3, "“请填入一个正整数。”"},
        ValidationCase{"FirstFailureWins", "99", "300", "-1", 1,
                       "“请填入一个在0和30之间的整数。”"}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain TEST can share the suite name, as the parameterized cases run under Messages/Validation.
TEST(Validation, ShowPassWritesMembersIntoBoxes) {
    Dialog dialog(kTestTemplate);
    dialog.addStrings(5, {QStringLiteral("a"), QStringLiteral("b")});
    std::int16_t a = -30;
    std::uint8_t b = 255;
    // Above the signed 32-bit maximum: passed through a signed int it would show as -294967296.
    std::uint32_t d = 4000000000u;
    bool ticked = true;
    int sel = 1;
    DataExchange dx(dialog, false);
    dx.int16(1, a);
    dx.uint8(2, b);
    dx.uint32(3, d);
    dx.check(4, ticked);
    dx.comboIndex(5, sel);
    EXPECT_EQ(dialog.text(1), QStringLiteral("-30"));
    EXPECT_EQ(dialog.text(2), QStringLiteral("255"));
    EXPECT_EQ(dialog.text(3), QStringLiteral("4000000000"));
    EXPECT_TRUE(dialog.isChecked(4));
    EXPECT_EQ(dialog.curSel(5), 1);
}
