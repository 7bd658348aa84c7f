#pragma once

#include <QRect>
#include <cstdint>

#include "core/image/ImageContext.h"
#include "gui/dialog/Dialog.h"

namespace orvane::gui {

namespace faceid {
inline constexpr int kConfirm = 1258;                 // "确定修改"
inline constexpr int kCancel = 2;                     // "放弃修改"
inline constexpr int kMouseX = 1255, kMouseY = 1256;  // hidden: the last mouse position
inline constexpr int kChosenBox = 1141;               // hidden: the chosen portrait, "%x"
inline constexpr int kCurrentUnit = 1259;             // hidden in the template
}  // namespace faceid

// What the opening page hands the picker: where the unit record lies (the portrait number is
// at + 4) and which page opened it, to be told of the change.
struct PortraitRequest {
    std::uint64_t target = 0;
    bool ally = false;
    bool enemy = false;
};
PortraitRequest& portraitRequest();
// The portrait picked last in any opening of the picker (0 before the first pick); the page
// told of a change reads it from here.
std::uint16_t& chosenPortrait();

const DialogTemplate& faceTemplate();

// The portrait picker: three pages of thumbnails, paged with the two arrows, and a preview of
// the chosen portrait. "确定修改" writes the number into the record and tells the page.
class CFace : public Dialog {
    Q_OBJECT
public:
    // Areas of the picker, in client pixels.
    static constexpr QRect kGrid{10, 10, 480, 480};
    static constexpr QRect kUpArrow{490, 10, 30, 60};
    static constexpr QRect kBar{490, 70, 30, 360};
    static constexpr QRect kPageIndicator{490, 220, 30, 60};
    static constexpr QRect kDownArrow{490, 430, 30, 60};
    static constexpr QRect kPreview{548, 160, 100, 100};
    static constexpr int kBlankFrame = 11;  // an arrow showing it is disabled
    static constexpr int kLastPage = 2;
    static constexpr int kUpTimer = 0, kDownTimer = 1, kFrameMilliseconds = 50;

    explicit CFace(core::ImageContext& image, QWidget* parent = nullptr);

    int page() const { return m_page; }
    int upFrame() const { return m_upFrame; }
    int downFrame() const { return m_downFrame; }
    bool hovering() const { return m_hover; }

    void confirm();  // "确定修改"

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void onTimer(int timerId) override;

private:
    void trackMouse(QPoint at);
    void released();
    void showPosition();

    core::ImageContext& m_image;
    int m_page = 0;
    int m_upFrame = kBlankFrame;
    int m_downFrame = 0;
    bool m_hover = false;
    QPoint m_mouse;
};

}  // namespace orvane::gui
