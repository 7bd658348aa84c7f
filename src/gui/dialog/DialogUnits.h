#pragma once

#include <QFont>

namespace orvane::gui {

// The dialog font: "宋体" 9 pt where installed, else Noto Serif CJK SC, else AR PL UMing; the
// family chosen, empty when none of them is installed.
QFont dialogFont();
QString dialogFontFamily();

// Pixels for `units` dialog units: 1.5 px per unit at 96 dpi, scaled with the screen.
int dialogUnitsToPixels(int units);

}  // namespace orvane::gui
