/*
 * Lets the user leaf through sheets of portrait thumbnails, pick one and write its number into a
 * unit record in the image. Mouse moves start and stop the arrows' animation, and a left release
 * turns the page or picks a portrait; both only change state and mark areas, which paintEvent()
 * then draws from that state. The image is touched in confirm() alone. The opening page has to
 * fill portraitRequest() beforehand, because confirm() takes from it the place to write and the
 * page to notify. The picked number is shared through chosenPortrait() and outlives the window.
 */
#include "gui/character/Face.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <span>

#include "core/unit/UnitRecord.h"
#include "gui/art/PortraitArt.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/WindowMessages.h"

namespace orvane::gui {

namespace {
// Frames lie side by side in one strip, so frame n starts at x = 30 * n; the page indicator uses
// the same width, and page 2 starts at 60.
constexpr int kArrowFrameWidth = 30;
constexpr int kAnimatedFrames = 10;           // frames 0–9; 10 and 11 are blank
constexpr int kAllyPage = 0, kEnemyPage = 3;  // the main window's pages, in creation order

// The edge pixels of a QRect count as inside. The grid covers x from 10 to 489 and the arrows
// begin at 490, so no point falls into both.
bool over(const QRect& area, QPoint at) { return area.contains(at); }
}  // namespace

// One request serves the whole program and keeps its values between openings, so an opener has to
// set the target and both flags, or those of the previous opening still apply.
PortraitRequest& portraitRequest() {
    static PortraitRequest request;
    return request;
}

std::uint16_t& chosenPortrait() {
    static std::uint16_t chosen = 0;
    return chosen;
}

const DialogTemplate& faceTemplate() {
    // The areas of the picker take the left 436 pixels; the preview and the buttons stand to
    // their right.
    static const DialogTemplate t{
        138,
        nullptr,
        436,
        334,
        {
            {kNoId, ControlKind::Static, "当前人物", 365, 18, 67, 10, kHidden},
            {faceid::kCurrentUnit, ControlKind::Static, "----------", 365, 30, 67, 10, kHidden},
            {kNoId, ControlKind::Static, "选定的头像", 365, 92, 67, 10},
            {faceid::kConfirm, ControlKind::PushButton, "确定修改", 365, 190, 67, 16},
            {faceid::kCancel, ControlKind::PushButton, "放弃修改", 365, 212, 67, 16},
            {faceid::kMouseX, ControlKind::Edit, nullptr, 365, 240, 32, 12, kHidden},
            {faceid::kMouseY, ControlKind::Edit, nullptr, 400, 240, 32, 12, kHidden},
            {faceid::kChosenBox, ControlKind::Edit, nullptr, 365, 256, 67, 12, kHidden},
        },
        false,
        true};
    return t;
}

// The image context is kept by reference and must outlive the picker.
CFace::CFace(core::ImageContext& image, QWidget* parent)
    : Dialog(faceTemplate(), parent), m_image(image) {
    // Moves are followed without a button held: the arrows animate under the pointer.
    setMouseTracking(true);
    // Shown in base 16: portrait 26 reads "1a".
    setText(faceid::kChosenBox, QString::number(chosenPortrait(), 16));
    onClicked(faceid::kConfirm, [this] { confirm(); });
    onClicked(faceid::kCancel, [this] { reject(); });
}

void CFace::paintEvent(QPaintEvent* event) {
    Dialog::paintEvent(event);
    const art::Sheets& art = art::pickerSheets();
    QPainter p(this);
    // The pages are stacked in one tall sheet, 480 pixels each, so page 2 is cut out from y = 960.
    p.drawImage(kGrid.topLeft(), art.thumbnails,
                QRect(0, kGrid.height() * m_page, kGrid.width(), kGrid.height()));
    // The bar goes before the page indicator, which lies within it and would otherwise be painted
    // over.
    p.drawImage(kBar.topLeft(), art.bar);
    p.drawImage(kUpArrow.topLeft(), art.arrowUp,
                QRect(kArrowFrameWidth * m_upFrame, 0, kArrowFrameWidth, kUpArrow.height()));
    p.drawImage(kDownArrow.topLeft(), art.arrowDown,
                QRect(kArrowFrameWidth * m_downFrame, 0, kArrowFrameWidth, kDownArrow.height()));
    p.drawImage(kPageIndicator.topLeft(), art.pages,
                QRect(kArrowFrameWidth * m_page, 0, kArrowFrameWidth, kPageIndicator.height()));
    art::drawPortrait(p, kPreview.topLeft(), chosenPortrait());
}

void CFace::mouseMoveEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    Dialog::mouseMoveEvent(event);
}

void CFace::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The release counts where it happens, in the areas' own (client) coordinates.
        m_mouse = event->position().toPoint();
        // released() takes no position but reads m_mouse, which therefore has to be set before it
        // is called.
        showPosition();
        released();
    }
    Dialog::mouseReleaseEvent(event);
}

void CFace::showPosition() {
    setText(faceid::kMouseX, QString::number(m_mouse.x()));
    setText(faceid::kMouseY, QString::number(m_mouse.y()));
}

void CFace::trackMouse(QPoint at) {
    m_mouse = at;
    showPosition();
    const bool onUp = over(kUpArrow, at), onDown = over(kDownArrow, at);
    if (onUp || onDown) {
        // Only the move that enters an arrow sets its timer. Setting it again on each move could
        // keep putting off the next frame.
        if (!m_hover) {
            killTimer(kUpTimer);
            killTimer(kDownTimer);
            // A disabled arrow does not animate.
            if ((onUp ? m_upFrame : m_downFrame) == kBlankFrame) return;
            setTimer(onUp ? kUpTimer : kDownTimer, kFrameMilliseconds);
        }
        m_hover = true;
        return;
    }
    if (m_hover) {
        killTimer(kUpTimer);
        killTimer(kDownTimer);
    }
    m_hover = false;
}

void CFace::onTimer(int timerId) {
    int& frame = timerId == kUpTimer ? m_upFrame : m_downFrame;
    // Frames run 0 to 9 and start over. On the blank frame 11 this would give 12 % 10 = 2 and make
    // a disabled arrow look enabled, which is why released() kills the timer before it blanks an
    // arrow.
    frame = (frame + 1) % kAnimatedFrames;
    update(timerId == kUpTimer ? kUpArrow : kDownArrow);
}

void CFace::released() {
    const QPoint at = m_mouse;
    if (over(kUpArrow, at)) {
        // Going up leaves the last page, so a disabled down arrow is enabled again, starting from
        // frame 0.
        if (m_downFrame == kBlankFrame) {
            m_downFrame = 0;
            update(kDownArrow);
        }
        if (m_page > 0) {
            --m_page;
            update(kGrid);
            update(kPageIndicator);
        }
        // Tested after the step, so the click that arrives at page 0 is the one that disables the
        // arrow. Clearing m_hover keeps it in step with the stopped timer.
        if (m_page == 0) {
            killTimer(kUpTimer);
            m_hover = false;
            m_upFrame = kBlankFrame;
            update(kUpArrow);
        }
        return;
    }
    if (over(kDownArrow, at)) {
        if (m_upFrame == kBlankFrame) {
            m_upFrame = 0;
            update(kUpArrow);
        }
        if (m_page < kLastPage) {
            ++m_page;
            update(kGrid);
            update(kPageIndicator);
        }
        if (m_page == kLastPage) {
            killTimer(kDownTimer);
            m_hover = false;
            m_downFrame = kBlankFrame;
            update(kDownArrow);
        } else {
            setTimer(kDownTimer, kFrameMilliseconds);
        }
        return;
    }
    if (over(kGrid, at)) {
        const int column = (at.x() - kGrid.left()) / art::kThumbnailCell;
        const int row = (at.y() - kGrid.top()) / art::kThumbnailCell;
        // Portraits are numbered along the rows and then page by page: the top left cell of page 1
        // is number kThumbnailsPerPage.
        int n = column + art::kSheetColumns * row + art::kThumbnailsPerPage * m_page;
        // Cells beyond the last portrait pick portrait 0, so the stored number is always below
        // kPortraits.
        if (n >= art::kPortraits) n = 0;
        chosenPortrait() = static_cast<std::uint16_t>(n);
        setText(faceid::kChosenBox, QString::number(n, 16));
        update(kPreview);
    }
}

void CFace::confirm() {
    auto file = openImageOrTell(this, m_image, core::OpenMode::ReadWrite);
    if (!file) return;  // the picker stays open
    const std::uint16_t n = chosenPortrait();
    // The portrait field alone, written whole bytes as it lies in the unit record.
    using core::unitfield::kPortrait;
    static_assert(kPortrait.start % 8 == 0 && kPortrait.width % 8 == 0);
    // The leading bytes exist only so that write() finds the field at its usual offset. If the
    // field starts at byte 4 and is 16 bits wide, the buffer has 6 bytes, and just the last two go
    // to target + 4.
    constexpr std::size_t kFirstByte = kPortrait.start / 8;
    std::array<std::uint8_t, kFirstByte + kPortrait.width / 8> record{};
    kPortrait.write(record, n);
    const std::span<const std::uint8_t> bytes = std::span(record).subspan(kFirstByte);
    if (!writeImageOrTell(this, m_image, *file, portraitRequest().target + kFirstByte, bytes,
                          "头像修改：头像 " + std::to_string(n)))
        return;
    // Closed before any page is told, so that a page reading the image in answer does not meet
    // this handle still open.
    file->close();
    // The page that opened the picker shows the new portrait before the picker goes.
    if (portraitRequest().ally) sendToMainWindowPage(kAllyPage, WM_PORTRAIT_ALLY);
    if (portraitRequest().enemy) sendToMainWindowPage(kEnemyPage, WM_PORTRAIT_ENEMY);
    // Success leaves by the same way as cancelling, so the opener learns of a change from the
    // message and not from the dialog's result.
    reject();
}

}  // namespace orvane::gui
