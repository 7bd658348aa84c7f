// The layout of the class page, in dialog units.
#include "gui/class/Class.h"
#include "gui/dialog/SkillBoxes.h"

namespace orvane::gui {

namespace {

using K = ControlKind;
namespace defs = core::classdefs;

// Lists the controls in the order Dialog creates them. The order carries meaning: each kGroup
// entry starts a new group that runs to the next one. Walk, ride and fly therefore form three
// groups of one, and the label after them opens a fourth, which keeps what follows out of the fly
// button's group.
std::vector<ControlSpec> classControls() {
    using namespace classid;
    // The four numbers are x, y, width and height in dialog units. Entries with kNoId are created
    // but cannot be addressed later, so a control the page reads or changes needs an id. A combo's
    // height includes its drop-down list.
    std::vector<ControlSpec> c = {
        {kClassList, K::ListBox, nullptr, 71, 25, 100, 273},
        {kClassCombo, K::ComboBox, nullptr, 286, 34, 105, 259, kHidden},
        {kConfirm, K::PushButton, "修改确定", 183, 33, 50, 14, kHidden},
        {kRestore, K::PushButton, "还原", 454, 33, 50, 14, kHidden},
        {kRestoreAll, K::PushButton, "全部还原", 509, 33, 50, 14},
        {kPositionBox, K::Edit, nullptr, 397, 34, 33, 12, kHidden},
        {kIndexBox, K::Edit, nullptr, 433, 34, 18, 12, kHidden},

        {kNoId, K::GroupBox, "基本属性", 178, 21, 390, 76},
        {kNoId, K::Static, rangedLabel(defs::kHitPoints), 185, 54, 42, 8},
        {kHitPoints, K::Edit, nullptr, 228, 52, 24, 12, kNumber},
        {kNoId, K::Static, rangedLabel(defs::kStrength), 265, 54, 42, 8},
        {kStrength, K::Edit, nullptr, 308, 52, 24, 12, kNumber},
        {kNoId, K::Static, rangedLabel(defs::kDefence), 343, 54, 42, 8},
        {kDefence, K::Edit, nullptr, 386, 52, 24, 12, kNumber},
        {kNoId, K::Static, rangedLabel(defs::kAgility), 421, 54, 42, 8},
        {kAgility, K::Edit, nullptr, 464, 52, 24, 12, kNumber},
        {kNoId, K::Static, rangedLabel(defs::kMagic), 499, 54, 42, 8},
        {kMagic, K::Edit, nullptr, 542, 52, 24, 12, kNumber},
        {kNoId, K::Static, "生命上限", 195, 68, 36, 8},
        {kHitPointsCap, K::Static, "00", 233, 68, 16, 8},
        {kNoId, K::Static, "筋力上限", 274, 68, 36, 8},
        {kStrengthCap, K::Static, "00", 312, 68, 16, 8},
        {kNoId, K::Static, "守备上限", 353, 68, 36, 8},
        {kDefenceCap, K::Static, "00", 391, 68, 16, 8},
        {kNoId, K::Static, "俊敏上限", 431, 68, 36, 8},
        {kAgilityCap, K::Static, "00", 469, 68, 16, 8},
        {kNoId, K::Static, "魔力上限", 509, 68, 36, 8},
        {kMagicCap, K::Static, "00", 547, 68, 16, 8},
        {kNoId, K::Static, rangedLabel(defs::kMovement), 185, 82, 42, 8},
        {kMovement, K::Edit, nullptr, 228, 80, 24, 12, kNumber},
        {kExperienceLabel, K::Static, rangedLabel(defs::kExperience), 265, 82, 42, 8, kHidden},
        {kExperience, K::Edit, nullptr, 308, 80, 24, 12, kHidden | kNumber},
        {kNoId, K::Static, defs::kMoveMode.caption.data(), 345, 82, 36, 8},
        {kWalk, K::RadioButton, "步行", 384, 82, 34, 10, kGroup},
        {kRide, K::RadioButton, "骑马", 420, 82, 32, 10, kGroup},
        {kFly, K::RadioButton, "飞行", 454, 82, 32, 10, kGroup},
        {kNoId, K::Static, defs::kMoveType.caption.data(), 501, 82, 18, 8, kGroup},
        {kMoveType, K::ComboBox, nullptr, 521, 80, 40, 120},

        {kNoId, K::GroupBox, "装备相关属性", 178, 103, 390, 76},
        {kNoId, K::Static,
         "短剑   剑    枪    斧    弓   石弓   炎    雷    风   神圣  黑暗  Ｓ盾  Ｍ盾  Ｌ盾", 234,
         112, 334, 8},
        {kNoId, K::Static, "最大熟练度", 185, 112, 44, 8},
        {kNoId, K::Static, "[0,60]", 192, 124, 30, 8},
        {kNoId, K::Static, "可使用武器", 185, 141, 44, 8},
        {kNoId, K::Static, "可装备道具", 185, 163, 44, 8},
        {kBracelet, K::CheckBox, "腕轮", 232, 162, 36, 10},
        {kSmallShield, K::CheckBox, defs::kSmallShield.caption.data(), 276, 162, 36, 10},
        {kMediumShield, K::CheckBox, defs::kMediumShield.caption.data(), 319, 162, 36, 10},
        {kLargeShield, K::CheckBox, defs::kLargeShield.caption.data(), 366, 162, 36, 10},

        {kNoId, K::GroupBox, "职业特技", 178, 185, 390, 113},
    };
    // The boxes are 20 wide and 24 apart, so the fourteenth starts at 232 + 24 * 13 = 544 and ends
    // at 564, just inside the frame's right edge at 568.
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        c.push_back(
            {kProficiencies[i], K::Edit, nullptr, 232 + 24 * static_cast<int>(i), 122, 20, 12});
    // Weapon permissions, two rows.
    for (std::size_t i = 0; i < kWeaponBoxOfType.size(); ++i) {
        // Eight types to a row: type 9 falls in row 1, column 1, and so at x = 274, y = 149.
        const int row = static_cast<int>(i / 8), col = static_cast<int>(i % 8);
        // The id and the caption are both picked by item type, so the two tables must keep the
        // same order. Only the caption's pointer is stored, so its text must end in a null and
        // outlive the template.
        c.push_back({kWeaponBoxOfType[i], K::CheckBox,
                     core::classdefs::kWeaponTypes[i].caption.data(), 232 + 42 * col,
                     139 + 10 * row, 40, 10});
    }
    return c;
}

}  // namespace

const DialogTemplate& classTemplate() {
    // Built on the first call and kept until the program ends, so each page made later shares this
    // one object and the returned reference stays valid.
    static const DialogTemplate t = [] {
        DialogTemplate d{129, nullptr, 640, 320, classControls(), true};
        // The skill boxes in their ten-by-ten grid.
        const auto grid = skillGrid(184, 195);
        // Added after the other controls, the skill boxes cannot shift the group numbers of the
        // radio buttons before them.
        d.controls.insert(d.controls.end(), grid.begin(), grid.end());
        return d;
    }();
    return t;
}

}  // namespace orvane::gui
