#pragma once

#include <QFont>

namespace orvane::gui {

// The dialog font: "宋体" 9 pt where installed, else an installed Song/Ming CJK font.
QFont dialogFont();

// Pixels for `units` dialog units: 1.5 px per unit at 96 dpi, scaled with the screen.
int dialogUnitsToPixels(int units);

}  // namespace orvane::gui
