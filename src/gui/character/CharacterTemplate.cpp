// The layout of the ally page, in dialog units. Left: the ally list, then a column with class,
// horse, portrait, level and experience, the personal stats with their abilities and peaks, the
// proficiencies below and the skills. Right: the three buttons, the item slots, the growth
// groups and the proficiency growths along the bottom.
#include <array>

#include "gui/character/Character.h"
#include "gui/unit/UnitCaptions.h"

namespace orvane::gui {

namespace {

using K = ControlKind;
using namespace charid;

// The proficiency growths: the weapon levels' captions up to dark, then one for all shields.
constexpr std::array<const char*, 12> kGrowthNames = [] {
    // The braces set every entry to null before the loop fills them. The result lines up index by
    // index with kProficiencyGrowths, so entry 0 captions box 1029 and entry 11 box 1177.
    std::array<const char*, 12> names{};
    // The first eleven indices mean the same weapon here as in kProficiencies. From index 11 on
    // they part: the record has separate shield proficiencies at 11 to 13, while a single growth
    // covers them together.
    for (std::size_t i = 0; i < 11; ++i) names[i] = kProficiencyCaptions[i];
    names[11] = "盾";
    return names;
}();

// In the order the Tab key goes: down the left half (list, class and horse, portrait, level,
// personal stats, proficiencies, skills), then the right half (slots, buttons, growth).
std::vector<ControlSpec> characterControls() {
    // Boxes that CCharacter backs with unsigned bytes, such as level, experience and the growth
    // rates, take this style. The proficiencies, held as std::int16_t, are only centred.
    constexpr std::uint32_t kDigits = kNumber | kCenter;
    std::vector<ControlSpec> c = {
        {kNoId, K::GroupBox, "基本属性及携带道具", 4, 4, 372, 310},
        {kAllyList, K::ListBox, nullptr, 10, 16, 70, 292},
        {kNoId, K::Static, "登场职业", 86, 18, 34, 8},
        {kClass, K::ComboBox, nullptr, 122, 16, 84, 200},
        {kNoId, K::Static, core::unitdefs::kHorse.caption.data(), 86, 34, 34, 8},
        {kHorse, K::ComboBox, nullptr, 122, 32, 84, 150},
        {kNoId, K::Static, "马匹生命值[0,1010]", 86, 50, 80, 8},
        {kHorseHp, K::Edit, nullptr, 86, 60, 34, 12, kCenter},
        {kNoId, K::Static, "/", 123, 62, 6, 8},
        {kHorseMaxHp, K::Edit, nullptr, 130, 60, 34, 12, kCenter},
        {kNoId, K::Static, core::unitdefs::kPortrait.caption.data(), 86, 80, 34, 8},
        {kChangePortrait, K::PushButton, "更改", 124, 78, 30, 14, kHidden},
        {kNoId, K::Static, rangedLabel(core::allydefs::kLevel), 86, 128, 40, 8},
        {kLevel, K::Edit, nullptr, 128, 126, 24, 12, kDigits},
        {kNoId, K::Static, rangedLabel(core::allydefs::kExperience), 160, 128, 40, 8},
        {kExperience, K::Edit, nullptr, 202, 126, 24, 12, kDigits},
        {kNoId, K::Static, "个人能力", 250, 16, 40, 8},
        {kNoId, K::Static, "能力", 322, 16, 16, 8},
        {kNoId, K::Static, "峰值能力", 340, 16, 34, 8},
    };
    // The personal stats in the page's order, with their ability and peak boxes.
    const char* statLabels[5] = {
        rangedLabel(core::allydefs::kPersonalHitPoints), rangedLabel(core::unitdefs::kStrength),
        rangedLabel(core::unitdefs::kDefence), rangedLabel(core::unitdefs::kAgility),
        rangedLabel(core::unitdefs::kMagic)};
    // Index r means the same page stat in statLabels, statBoxes, kAbilities and kPeaks, so a
    // change of order has to be made in all four. For r = 2, defence, the boxes are 1003, 1149 and
    // 1154.
    const int statBoxes[5] = {kPersonalHp, kStrength, kDefence, kAgility, kMagic};
    for (int r = 0; r < 5; ++r) {
        // Rows lie 14 units apart, from y = 30 to y = 86. An edit is 12 high and starts 2 above
        // its 8-high label, which centres the two on each other: in row 0 the box spans 28 to 40
        // and the label 30 to 38.
        const int y = 30 + 14 * r;
        c.push_back({kNoId, K::Static, statLabels[r], 250, y, 48, 8});
        c.push_back(
            {statBoxes[r], K::Edit, nullptr, 300, y - 2, 20, 12, r == 0 ? kDigits : kCenter});
        // Ability and peak are static texts, so the user cannot type into them. "00" and "00-00"
        // only hold the place of a number and of a range.
        c.push_back({kAbilities[static_cast<std::size_t>(r)], K::Static, "00", 324, y, 12, 8});
        c.push_back({kPeaks[static_cast<std::size_t>(r)], K::Static, "00-00", 340, y, 30, 8});
    }
    c.push_back({kNoId, K::Static, "登场武器、盾牌熟练度[0,600]", 86, 148, 160, 8});
    for (int i = 0; i < 14; ++i) {
        // Seven boxes to a row: i = 9 gives column 2 of row 1, so x = 146, with the caption at y =
        // 186 and the box at y = 196. The last column ends at 292, just short of the skill list at
        // 300.
        const int x = 86 + 30 * (i % 7), row = i / 7;
        c.push_back({kNoId, K::Static, kProficiencyCaptions[static_cast<std::size_t>(i)], x,
                     160 + 26 * row, 28, 8});
        c.push_back({kProficiencies[static_cast<std::size_t>(i)], K::Edit, nullptr, x,
                     170 + 26 * row, 26, 12, kCenter});
    }
    c.push_back({kNoId, K::Static, "个人特技", 300, 106, 40, 8});
    // Several skills can be selected at once; confirm() stores the whole selection as one set of
    // flags through listSkills().
    c.push_back({kSkillList, K::ListBox, nullptr, 300, 116, 72, 192, kMultiSelect});

    c.push_back({kNoId, K::GroupBox, "道具携带", 428, 4, 208, 136});
    for (int k = 0; k < 8; ++k) {
        // The four id arrays are parallel: entry k of each belongs to slot k, and confirm() puts
        // item, uses and lock back together by that same index.
        const auto at = static_cast<std::size_t>(k);
        const int y = 16 + 15 * k;
        c.push_back({kSlotItems[at], K::ComboBox, nullptr, 434, y, 80, 200});
        c.push_back({kSlotUses[at], K::Edit, nullptr, 516, y, 20, 12, kDigits});
        c.push_back({kEquipped[at], K::CheckBox, "装着", 538, y + 1, 30, 10});
        c.push_back({kLocked[at], K::CheckBox, "锁定", 570, y + 1, 30, 10});
    }
    // The BAG button stands at y = 45 beside the third slot, whose row starts at 16 + 15 * 2 = 46,
    // so moving the rows means moving the button too. Of the three buttons in the middle column,
    // restoring everything is the one shown from the start: confirm() and restoreOne() return at
    // once while no ally is loaded, but restoreAll() needs none.
    c.insert(c.end(), {
                          {kBag, K::PushButton, "BAG", 602, 45, 28, 14, kHidden},
                          {kConfirm, K::PushButton, "修改确定", 380, 8, 44, 14, kHidden},
                          {kRestore, K::PushButton, "还原", 380, 26, 44, 14, kHidden},
                          {kRestoreAll, K::PushButton, "全部还原", 380, 44, 44, 14},
                          {kNoId, K::GroupBox, "能力成长[0,100]", 380, 144, 118, 104},
                      });
    // These follow the page order, not the data's. confirm() stores row r under
    // kDataOfPageStat[r], so reordering the labels without kGrowthRates and that table would save
    // a rate under the wrong stat.
    const char* rateLabels[5] = {"生命", "筋力", "守备", "俊敏", "魔力"};
    for (int r = 0; r < 5; ++r) {
        const int y = 158 + 14 * r;
        c.push_back({kNoId, K::Static, rateLabels[r], 386, y, 18, 8});
        c.push_back({kGrowthRates[static_cast<std::size_t>(r)], K::Edit, nullptr, 406, y - 2, 22,
                     12, kDigits});
    }
    // Neither radio button is checked by the template, and confirm() allows for that: it passes −1
    // as the sex when both are clear.
    c.insert(c.end(), {
                          {kMale, K::RadioButton, "男性", 440, 170, 40, 10, kGroup},
                          {kFemale, K::RadioButton, "女性", 440, 186, 40, 10, kGroup},
                          {kNoId, K::GroupBox, "特技习得", 502, 144, 134, 104, kGroup},
                          {kNoId, K::Static, "等级[0,30]", 508, 156, 40, 8},
                          {kNoId, K::Static, "习得特技", 552, 156, 40, 8},
                      });
    for (int k = 0; k < 6; ++k) {
        const auto at = static_cast<std::size_t>(k);
        // Level k and skill k form one pair. A skill box without a selection keeps the stored
        // skill on confirm, while its level is still taken from the edit.
        const int y = 168 + 13 * k;
        c.push_back({kLearnedLevels[at], K::Edit, nullptr, 508, y, 22, 12, kDigits});
        c.push_back({kLearnedSkills[at], K::ComboBox, nullptr, 534, y, 96, 200});
    }
    c.push_back({kNoId, K::GroupBox, "熟练度成长[0,10]", 380, 252, 256, 60});
    for (int i = 0; i < 12; ++i) {
        // Twelve columns of 20 units, each 18 wide: the last starts at 606 and ends at 624, inside
        // the group's right edge at 636.
        const int x = 386 + 20 * i;
        c.push_back({kNoId, K::Static, kGrowthNames[static_cast<std::size_t>(i)], x, 266, 18, 8});
        c.push_back({kProficiencyGrowths[static_cast<std::size_t>(i)], K::Edit, nullptr, x, 278, 18,
                     12, kDigits});
    }
    // Hidden for good.
    c.insert(c.end(), {
                          {kNamesSource, K::ComboBox, nullptr, 86, 222, 80, 100, kHidden},
                          {kNameLabel, K::Static, "名前", 86, 240, 20, 8, kHidden},
                          {kNameList, K::ComboBox, nullptr, 108, 238, 80, 200, kHidden},
                          {kNameIndex, K::Edit, nullptr, 190, 238, 30, 12, kHidden},
                          {kRecordWord0, K::Edit, nullptr, 224, 238, 30, 12, kHidden},
                          {kPositionLabel, K::Static, "ID", 86, 256, 12, 8, kHidden},
                          {kPositionBox, K::Edit, nullptr, 100, 254, 50, 12, kHidden},
                          {kGrowthLabel, K::Static, "UID", 156, 256, 16, 8, kHidden},
                          {kGrowthBox, K::Edit, nullptr, 174, 254, 50, 12, kHidden},
                      });
    // The hidden controls have to stay in the list even though the user never sees them: confirm()
    // reads the selection of kNameList and stores it as the name index.
    return c;
}

}  // namespace

// The template is built on the first call and shared by all later ones, so the returned reference
// stays valid until the program ends. The outermost groups reach x = 636 and y = 314, which the
// 640 by 320 page just holds.
const DialogTemplate& characterTemplate() {
    static const DialogTemplate t{134, nullptr, 640, 320, characterControls(), true};
    return t;
}

}  // namespace orvane::gui
