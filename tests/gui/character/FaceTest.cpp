// The portrait picker: paging, hit tests in client pixels, the hover animation, what confirm
// writes and whom it tells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/image/ImageContext.h"
#include "gui/art/PortraitArt.h"
#include "gui/character/Face.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/TabControl.h"
#include "gui/dialog/WindowMessages.h"
#include "support/ScriptedUi.h"
#include "support/TestImage.h"

using namespace orvane::gui;
using namespace orvane::test;

namespace {

// Start of the unit's record in the image file. The portrait number sits at offset 4 in it, so a
// pick is read back from kRecord + 4.
constexpr std::uint64_t kRecord = 0x8E6283C;  // ally 0's record in a small image

// A page that records the messages it gets.
class RecordingPage : public Dialog {
public:
    explicit RecordingPage(QWidget* parent)
        : Dialog(DialogTemplate{1, nullptr, 10, 10, {}, true}, parent) {}
    // Keeps messages in order of arrival, so comparing the whole list also catches a message sent
    // twice.
    bool userMessage(int message) override {
        messages.push_back(message);
        return true;
    }
    std::vector<int> messages;
};

// Stands in for the main window: captioned as it is, with its tab control and four pages.
struct FakeMainWindow {
    // Owns the rest: the tab control is its child and the pages are children of the tab control,
    // so the raw pointers below must not be deleted.
    QDialog window;
    TabControl* tabs;
    RecordingPage* pages[4];
    FakeMainWindow() {
        // CFace is handed only the image context, never this window. The caption here and the id
        // property on the tab control are what mark the window as the main one.
        window.setWindowTitle(QString::fromUtf8(kMainWindowCaption));
        tabs = new TabControl(QTabBar::RoundedSouth, &window);
        tabs->setProperty(kTabControlIdProperty, kMainTabControlId);
        for (auto*& p : pages) p = new RecordingPage(tabs);
        window.show();
    }
};

// Drives a shown CFace with synthetic mouse events and reads the results from its boxes, the
// shared pick and the image file. The face is declared last so that it is destroyed before the
// context and the temporary files.
struct Face : testing::Test {
    ScriptedUi scripted;
    TestImage image;
    TempDir home;
    orvane::core::ImageContext context;
    std::unique_ptr<CFace> face;

    Face() {
        context.setImagePath(image.path());
        context.setProgramDir(home.path());
        context.checkSize();
        // The pick and the request live outside the dialog and outlast it, so both are reset here
        // or one test's values would leak into the next.
        chosenPortrait() = 0;
        portraitRequest() = {kRecord, true, false};
        open();
    }
    // Replaces the dialog with a fresh one on page 0. The new one is built before the old one is
    // destroyed, so two exist for a moment.
    void open() {
        face = std::make_unique<CFace>(context);
        face->show();
    }
    void move(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, face->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(face.get(), &e);
    }
    // Moves first, as a real mouse would, so the hover state agrees with the place clicked.
    void clickAt(QPoint at) {
        move(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, face->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(face.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, face->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(face.get(), &release);
    }
    // Gives the first or the last pixel of a cell, to catch hit tests that are off by one at
    // either edge. With `last` set, column 1 yields left + 2 * kThumbnailCell - 1, one pixel short
    // of column 2.
    static QPoint cellCorner(int column, int row, bool last) {
        const int d = last ? art::kThumbnailCell - 1 : 0;
        return {CFace::kGrid.left() + column * art::kThumbnailCell + d,
                CFace::kGrid.top() + row * art::kThumbnailCell + d};
    }
    void down() { clickAt(CFace::kDownArrow.center()); }
    void up() { clickAt(CFace::kUpArrow.center()); }
    void button(int id) { QTest::mouseClick(face->controlAs<QPushButton>(id), Qt::LeftButton); }
    // The stored portrait number, two bytes with the low one first: 686 is 0x2AE and reads back as
    // AE 02.
    std::string portraitBytes() const { return readRange(image.path(), kRecord + 4, 2); }
};

}  // namespace

TEST_F(Face, GridCellsPickTheirPortraitOnEveryPage) {
    // A page holds 16 by 16 cells, so the number is downs * 256 + row * 16 + column: one page
    // down, column 3, row 2 is 256 + 32 + 3 = 291. The last portrait is 686 (512 + 160 + 14), and
    // the cells after it on the third page pick 0.
    const struct {
        int downs, column, row;
        bool lastPixel;
        int expected;
    } cases[] = {
        {0, 0, 0, false, 0},     {0, 1, 0, true, 1},    {0, 15, 15, true, 255},
        {1, 0, 0, false, 256},   {1, 3, 2, true, 291},  {2, 14, 10, true, 686},
        {2, 14, 10, false, 686}, {2, 15, 10, false, 0}, {2, 0, 11, false, 0},
        {2, 15, 15, true, 0},
    };
    for (const auto& c : cases) {
        open();
        for (int i = 0; i < c.downs; ++i) down();
        // A value no case expects, set after paging, so that an expected 0 proves the click wrote
        // it and did not merely leave the old pick.
        chosenPortrait() = 7;
        clickAt(cellCorner(c.column, c.row, c.lastPixel));
        EXPECT_EQ(chosenPortrait(), c.expected) << c.downs << " " << c.column << "," << c.row;
        // The box shows lower-case hex without padding, so 686 appears as "2ae".
        EXPECT_EQ(face->text(faceid::kChosenBox), QString::number(c.expected, 16));
    }
    // Just outside the grid picks nothing.
    chosenPortrait() = 7;
    // right() is the last column inside a QRect, so right() + 1 and left() - 1 are the nearest
    // pixels outside.
    clickAt({CFace::kGrid.right() + 1, CFace::kGrid.top() + 5});
    clickAt({CFace::kGrid.left() - 1, CFace::kGrid.top() + 5});
    EXPECT_EQ(chosenPortrait(), 7);
}

TEST_F(Face, ArrowsPageAndDisableAtTheEnds) {
    EXPECT_EQ(face->page(), 0);
    EXPECT_EQ(face->upFrame(), CFace::kBlankFrame);
    EXPECT_EQ(face->downFrame(), 0);
    down();
    EXPECT_EQ(face->page(), 1);
    EXPECT_EQ(face->upFrame(), 0);
    down();
    EXPECT_EQ(face->page(), 2);
    EXPECT_EQ(face->downFrame(), CFace::kBlankFrame);
    down();  // disabled: stays on the last page
    EXPECT_EQ(face->page(), 2);
    up();
    EXPECT_EQ(face->page(), 1);
    EXPECT_EQ(face->downFrame(), 0);
    up();
    EXPECT_EQ(face->page(), 0);
    EXPECT_EQ(face->upFrame(), CFace::kBlankFrame);
    // The mouse is still on the up arrow, which the last click disabled by reaching page 0, so a
    // disabled arrow must drop the hover too.
    EXPECT_FALSE(face->hovering());
    // The mouse position is kept in client pixels.
    move({123, 45});
    EXPECT_EQ(face->text(faceid::kMouseX), "123");
    EXPECT_EQ(face->text(faceid::kMouseY), "45");
}

TEST_F(Face, HoveringAnimatesAnEnabledArrowOnly) {
    move(CFace::kUpArrow.center());  // disabled on page 0
    // That nothing moves cannot be polled for, so this is a fixed wait; the running animation
    // below is polled instead.
    QTest::qWait(160);
    EXPECT_EQ(face->upFrame(), CFace::kBlankFrame);
    move(CFace::kGrid.center());
    move(CFace::kDownArrow.center());
    EXPECT_TRUE(face->hovering());
    ASSERT_TRUE(QTest::qWaitFor([&] { return face->downFrame() > 0; }));
    const int frame = face->downFrame();
    EXPECT_GT(frame, 0);
    EXPECT_LT(frame, 10);
    move(CFace::kGrid.center());  // off the arrow: the frame stays where it stopped
    EXPECT_FALSE(face->hovering());
    const int stopped = face->downFrame();
    QTest::qWait(160);
    EXPECT_EQ(face->downFrame(), stopped);
}

TEST_F(Face, ConfirmWritesTwoBytesAndTellsTheOpeningPage) {
    for (const bool ally : {true, false}) {
        SCOPED_TRACE(ally ? "ally" : "enemy");
        FakeMainWindow main;
        portraitRequest() = {kRecord, ally, !ally};
        // Snapshot of the record taken before the confirm, to show later that only the portrait
        // bytes changed.
        const std::string before = readRange(image.path(), kRecord, 66);
        open();
        down();
        down();
        clickAt(cellCorner(14, 10, true));  // 686 = 0x2AE
        button(faceid::kConfirm);
        EXPECT_EQ(portraitBytes(), std::string("\xAE\x02", 2));
        std::string after = readRange(image.path(), kRecord, 66);
        // Puts the old portrait bytes back into the copy, so the comparison covers the other 64
        // bytes.
        after.replace(4, 2, before.substr(4, 2));
        EXPECT_EQ(after, before);  // nothing else in the record
        EXPECT_FALSE(face->isVisible());
        // Confirm also closes with Rejected, so the result code cannot tell a caller whether a
        // portrait was written.
        EXPECT_EQ(face->result(), QDialog::Rejected);
        // An ally request reaches page 0 only and an enemy request page 3 only, with exactly one
        // message each.
        EXPECT_EQ(main.pages[0]->messages,
                  ally ? std::vector<int>{WM_PORTRAIT_ALLY} : std::vector<int>{});
        EXPECT_EQ(main.pages[3]->messages,
                  ally ? std::vector<int>{} : std::vector<int>{WM_PORTRAIT_ENEMY});
        EXPECT_TRUE(main.pages[1]->messages.empty());
        // Clears the portrait again, otherwise the enemy pass could succeed on the bytes the ally
        // pass left.
        writeRange(image.path(), kRecord + 4, std::string(2, '\0'));
    }
    EXPECT_TRUE(scripted.messages.isEmpty());
}

TEST_F(Face, CancelWritesNothingButTheNextOpeningKeepsThePick) {
    clickAt(cellCorner(5, 0, false));
    button(faceid::kCancel);
    EXPECT_FALSE(face->isVisible());
    EXPECT_EQ(portraitBytes(), std::string(2, '\0'));
    open();  // for any unit: the pick of the last opening is the chosen portrait
    EXPECT_EQ(face->page(), 0);
    EXPECT_EQ(face->text(faceid::kChosenBox), "5");
    // Changed while the picker is already open: the confirm below must use the request as it
    // stands at that moment. The portrait lands at 0x200 + 4.
    portraitRequest() = {kRecord + 0x200, false, false};  // no page to tell: written all the same
    button(faceid::kConfirm);
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(readRange(image.path(), kRecord + 0x204, 2), std::string("\x05\x00", 2));
}

TEST_F(Face, AHeldImageIsReportedAndThePickerStaysOpen) {
    ForeignLock lock(image.path());
    clickAt(cellCorner(2, 0, false));
    button(faceid::kConfirm);
    // ASSERT, so that the test stops here and does not index an empty list on the next line.
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kImageMissingMessage));
    EXPECT_TRUE(face->isVisible());
    EXPECT_EQ(portraitBytes(), std::string(2, '\0'));
}

TEST_F(Face, ThePickerOnItsThreePages) {
    const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR");
    for (int page = 0; page < 3; ++page) {
        // A different cell on each page, all of them real portraits: 33, then 256 + 52 = 308, then
        // 512 + 71 = 583.
        clickAt(cellCorner(page * 3 + 1, page + 2, false));
        QTest::qWait(50);
        const QImage shot = face->grab().toImage();
        // The preview shows the chosen portrait as the sheet has it.
        const QRect cell = art::portraitCell(chosenPortrait());
        // The sheet is converted to the screenshot's pixel format so that the two images can be
        // compared pixel for pixel.
        EXPECT_EQ(shot.copy(QRect(CFace::kPreview.topLeft(), cell.size())),
                  art::sheets().portraits.copy(cell).convertToFormat(shot.format()));
        // Pictures are saved only when the variable names a directory; the preview check above
        // runs either way.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) +
                                  QStringLiteral("/portrait_picker_page%1.png").arg(page)));
        }
        // On the third page this click does nothing, as the arrow is disabled there.
        down();
    }
}

// Enter on a button that has the focus presses that button.
TEST_F(Face, EnterOnTheFocusedButtonPressesIt) {
    clickAt(cellCorner(7, 0, false));
    auto* confirm = face->controlAs<QPushButton>(faceid::kConfirm);
    confirm->setFocus();
    QTest::keyClick(confirm, Qt::Key_Return);
    EXPECT_FALSE(face->isVisible());
    EXPECT_EQ(portraitBytes(), std::string("\x07\x00", 2));
    open();
    auto* cancel = face->controlAs<QPushButton>(faceid::kCancel);
    clickAt(cellCorner(9, 0, false));
    cancel->setFocus();
    // Key_Enter is the keypad's key, Key_Return above the main one; both must press the focused
    // button.
    QTest::keyClick(cancel, Qt::Key_Enter);
    EXPECT_FALSE(face->isVisible());
    // Still 7 although 9 was picked, which shows that Enter pressed Cancel and did not fall
    // through to Confirm.
    EXPECT_EQ(portraitBytes(), std::string("\x07\x00", 2));
}
