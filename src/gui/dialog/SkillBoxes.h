#pragma once

#include <vector>

#include "gui/dialog/DialogTemplate.h"

namespace orvane::gui {

// The check box of a skill bit at a cell of the skill grid (class and enemy pages): its caption
// from the skill flags, hidden and 24 × 10 for the bits without a skill.
ControlSpec skillBox(int id, int x, int y, int columnWidth);

// The 96 skill boxes in the ten-by-ten grid of the class and enemy pages, its top-left cell at
// (x, y): ten columns 376 units wide, ten rows of 10.
std::vector<ControlSpec> skillGrid(int x, int y);

}  // namespace orvane::gui
