// The layout of the enemy page, in dialog units. Left: the chapter and its enemies. Middle: the
// unit's class, horse, portrait, level, HP and modifiers with the abilities beside them, the
// weapon levels and the skill grid below. Right: the item rows with their behaviour codes, and
// the page's buttons.
#include "gui/dialog/SkillBoxes.h"
#include "gui/enemy/Enemy.h"
#include "gui/unit/UnitCaptions.h"

namespace orvane::gui {

namespace {

using K = ControlKind;
using namespace enemyid;

// In the order the Tab key goes: the chapter and its enemies, the unit's values down the middle
// (weapon levels and skills last), the item rows across, the status and the buttons.
std::vector<ControlSpec> enemyControls() {
    // Shared by the level, experience, HP and item-use boxes; the horse HP, modifier and
    // weapon-level boxes take kCenter alone.
    constexpr std::uint32_t kDigits = kNumber | kCenter;
    // Each entry gives id, kind, text, x, y, width, height and style. A combo box's height counts
    // its dropped list: the chapter's 200 units from y 6 run far over the enemy list that starts
    // at y 22.
    std::vector<ControlSpec> c = {
        {kNoId, K::Static, "章节", 4, 8, 18, 8},
        {kChapter, K::ComboBox, nullptr, 24, 6, 86, 200},
        {kEnemyList, K::ListBox, nullptr, 4, 22, 106, 292},

        {kNoId, K::Static, "职业", 114, 8, 18, 8},
        {kClass, K::ComboBox, nullptr, 134, 6, 110, 200},
        {kNoId, K::Static, core::unitdefs::kPortrait.caption.data(), 114, 40, 34, 8},
        {kChangePortrait, K::PushButton, "更改", 150, 38, 30, 14, kHidden},
        {kNoId, K::Static, core::unitdefs::kHorse.caption.data(), 114, 24, 34, 8},
        {kHorse, K::ComboBox, nullptr, 150, 22, 94, 150},
        {kNoId, K::Static, "马HP[0,1010]", 114, 56, 60, 8},
        {kHorseHp, K::Edit, nullptr, 114, 66, 30, 12, kCenter},
        {kNoId, K::Static, "/", 146, 68, 4, 8},
        {kHorseMaxHp, K::Edit, nullptr, 152, 66, 30, 12, kCenter},
        {kNoId, K::Static, "等级[1,30]", 114, 94, 40, 8},
        {kLevel, K::Edit, nullptr, 156, 92, 22, 12, kDigits},
        {kNoId, K::Static, rangedLabel(core::enemydefs::kExperience), 184, 94, 40, 8},
        {kExperience, K::Edit, nullptr, 226, 92, 22, 12, kDigits},
        {kNoId, K::Static, rangedLabel(core::enemydefs::kMaxHitPoints), 114, 110, 46, 8},
        {kMaxHp, K::Edit, nullptr, 162, 108, 22, 12, kDigits},
        {kNoId, K::Static, rangedLabel(core::enemydefs::kHitPoints), 188, 110, 40, 8},
        {kHp, K::Edit, nullptr, 230, 108, 22, 12, kDigits},
        {kNoId, K::Static, rangedLabel(core::unitdefs::kStrength), 114, 126, 48, 8},
        {kStrength, K::Edit, nullptr, 164, 124, 20, 12, kCenter},
        {kNoId, K::Static, rangedLabel(core::unitdefs::kDefence), 188, 126, 48, 8},
        {kDefence, K::Edit, nullptr, 238, 124, 20, 12, kCenter},
        {kNoId, K::Static, rangedLabel(core::unitdefs::kAgility), 114, 142, 48, 8},
        {kAgility, K::Edit, nullptr, 164, 140, 20, 12, kCenter},
        {kNoId, K::Static, rangedLabel(core::unitdefs::kMagic), 188, 142, 48, 8},
        {kMagic, K::Edit, nullptr, 238, 140, 20, 12, kCenter},
        // Left-aligned over its column, clear of the 道具携带 frame.
        {kNoId, K::Static, "实际能力", 272, 40, 32, 8},
    };
    // Paired by index with kAbilities, so both must keep the same order.
    const char* abilityLabels[5] = {"MHP", "筋力", "守备", "俊敏", "魔力"};
    for (std::size_t r = 0; r < 5; ++r) {
        // The rows run from y 52 to y 100, so the last ends at 108, above the status caption at
        // 114.
        const int y = 52 + 12 * static_cast<int>(r);
        c.push_back({kNoId, K::Static, abilityLabels[r], 272, y, 20, 8});
        // A Static with an id, so the value can be found and replaced but not typed over. It ends
        // at x 305, one unit short of the item frame.
        c.push_back({kAbilities[r], K::Static, "00", 293, y, 12, 8});
    }
    c.push_back({kNoId, K::Static, "登场熟练度", 114, 160, 44, 8});
    c.push_back({kNoId, K::Static, "[0,600]", 114, 170, 30, 8});
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        const int x = 160 + 24 * static_cast<int>(i);
        c.push_back(
            {kNoId, K::Static, kProficiencyCaptions[static_cast<std::size_t>(i)], x, 158, 22, 8});
        // The loop runs over kLevels, so kProficiencyCaptions needs at least as many entries, in
        // the same order.
        c.push_back({kLevels[i], K::Edit, nullptr, x, 168, 22, 12, kCenter});
    }
    c.push_back({kNoId, K::GroupBox, "个人特技", 114, 184, 388, 132});
    // The grid's origin lies 6 units right of and 12 below the frame's corner, which leaves room
    // for the frame's title. The frame ends at x 502 and y 316, clear of the buttons at x 512.
    const auto grid = skillGrid(120, 196);
    c.insert(c.end(), grid.begin(), grid.end());

    c.push_back({kNoId, K::GroupBox, "道具携带", 306, 4, 330, 124});
    for (std::size_t k = 0; k < 8; ++k) {
        // Row 7 lands on y 114 and its 12-unit boxes end at 126, inside the frame's bottom edge at
        // 128. A ninth row would not fit.
        const int y = 16 + 14 * static_cast<int>(k);
        c.push_back({kItems[k], K::ComboBox, nullptr, 310, y, 84, 200});
        c.push_back({kUses[k], K::Edit, nullptr, 396, y, 20, 12, kDigits});
        c.push_back({kEquipped[k], K::CheckBox, "装着", 418, y + 1, 30, 10});
        c.push_back({kDrop[k], K::CheckBox, "获得", 450, y + 1, 30, 10});
        c.push_back({kLocked[k], K::CheckBox, "锁定", 482, y + 1, 30, 10});
        c.push_back({kSpecial[k], K::CheckBox, "特殊", 514, y + 1, 30, 10});
        // The behaviour codes share the item rows for layout only: CEnemy::confirm() writes them
        // from a loop of their own, apart from the item slots.
        static const char* const kBehaviourLabels[8] = {"行为1", "行为2", "行为3", "行为4",
                                                        "行为5", "行为6", "行为7", "行为8"};
        c.push_back({kNoId, K::Static, kBehaviourLabels[k], 548, y + 2, 22, 8});
        c.push_back({kBehaviours[k], K::ComboBox, nullptr, 572, y, 60, 200});
    }
    // Appended last to keep these at the end of the Tab order, which goes from 修改确定 to 地图 and then
    // 本章还原, although 本章还原 stands between the two on screen. Controls marked kHidden stay out of
    // sight until code shows them. The name list still matters to CEnemy::confirm(), which reads
    // its selection.
    c.insert(c.end(), {
                          {kNoId, K::Static, "状态", 262, 114, 18, 8},
                          {kLightWound, K::CheckBox, "轻伤", 262, 124, 40, 10},
                          {kUnableToFight, K::CheckBox, "战斗不能", 262, 136, 44, 10},
                          {kUnknownStatus, K::CheckBox, "??", 262, 148, 30, 10},
                          {kConfirm, K::PushButton, "修改确定", 512, 200, 56, 16, kHidden},
                          {kMap, K::PushButton, "地图", 512, 244, 56, 16, kHidden},
                          {kRestoreChapter, K::PushButton, "本章还原", 512, 222, 56, 16, kHidden},
                          {kNameLabel, K::Static, "名前", 512, 270, 20, 8, kHidden},
                          {kNameList, K::ComboBox, nullptr, 534, 268, 90, 200, kHidden},
                      });
    return c;
}

}  // namespace

const DialogTemplate& enemyTemplate() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid and later calls cost nothing. The size of 640 × 320 just holds the item frame, which
    // ends at x 636, and the skill frame, which ends at y 316.
    static const DialogTemplate t{155, nullptr, 640, 320, enemyControls(), true};
    return t;
}

}  // namespace orvane::gui
