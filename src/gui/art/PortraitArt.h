#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <string>

class QPainter;

namespace orvane::gui::art {

inline constexpr int kPortraits = 687;  // portrait numbers 0–686
inline constexpr int kPortraitCell = 75;
inline constexpr int kThumbnailCell = 30;
inline constexpr int kSheetColumns = 16;
inline constexpr int kThumbnailsPerPage = 256;
inline constexpr QSize kPortraitSheetSize{1200, 3225};
inline constexpr QSize kThumbnailSheetSize{480, 1440};

// The picker's and the unit pages' art: the embedded sheets, or the user's own.
struct Sheets {
    QImage portraits;   // 16 × 43 cells of 75 × 75
    QImage thumbnails;  // three pages of 16 × 16 cells of 30 × 30, one above the other
    QImage arrowUp;     // 12 frames of 30 × 60: 0–9 animate, 10 and 11 are blank
    QImage arrowDown;
    QImage pages;  // the digits 0, 1, 2 in frames of 30 × 60
    QImage bar;    // 30 × 360
};

// The art in use (the embedded art until loadArt runs), decoded at the first call.
const Sheets& sheets();
// The same without the embedded portrait sheet put together whole (portraits is then null):
// what the picker draws from, its preview drawn by drawPortrait.
const Sheets& pickerSheets();

// Takes the portrait and thumbnail sheets from `programDir`/art (portraits.png or .bmp,
// thumbnails.png or .bmp) where a file of exactly the sheet's size is there, else the embedded
// ones. Returns one message for every file that was passed over, naming it, its size and the
// size expected.
QStringList loadArt(const std::string& programDir);

// Where portrait `number` lies on the portrait sheet (an empty cell beyond 686; nothing beyond
// the sheet).
QRect portraitCell(int number);
// Draws portrait `number` unscaled with its top-left corner at `at`: the unit pages' portrait
// boxes and the picker's preview.
void drawPortrait(QPainter& painter, QPoint at, int number);

}  // namespace orvane::gui::art
