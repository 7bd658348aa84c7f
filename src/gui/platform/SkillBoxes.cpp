/*
 * Makes the check box description for one skill. The box number is turned into its skill bit
 * first, and that bit decides between a hidden placeholder and a captioned box.
 */
#include "platform/SkillBoxes.h"

#include "lists/SkillFlags.h"

namespace orvane::gui {

ControlSpec skillBox(int id, int x, int y, int columnWidth) {
    using namespace orvane::core;
    const int bit = SkillFlags::bitOfCheckBox(id);
    if (SkillFlags::isHiddenBit(bit))
        return {id, ControlKind::CheckBox, "??", x, y, 24, 10, kHidden};
    // Two captions are longer than their column.
    const int width = (id == 1041 || id == 1096) ? 44 : columnWidth;
    return {id, ControlKind::CheckBox, SkillFlags::caption(bit).c_str(), x, y, width, 8};
}

}  // namespace orvane::gui
