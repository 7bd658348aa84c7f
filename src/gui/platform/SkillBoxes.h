#pragma once

#include "platform/DialogTemplate.h"

namespace orvane::gui {

// The check box of a skill bit at a cell of the skill grid (class and enemy pages): its caption
// from the skill flags, hidden and 24 × 10 for the bits without a skill.
ControlSpec skillBox(int id, int x, int y, int columnWidth);

}  // namespace orvane::gui
