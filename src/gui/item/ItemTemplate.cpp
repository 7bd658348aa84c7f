// The layout of the weapon and item page, in dialog units.
#include <string>

#include "gui/item/Item.h"
#include "gui/item/ItemFlags.h"

namespace orvane::gui {

namespace f = core::itemfield;
using K = ControlKind;

namespace {
// A box bound to the core's number `n`: field, range and caption come from the core, which the
// command line uses as well.
ItemBinding bind(std::size_t n, int id, ItemBinding::Kind kind, int group) {
    const core::FieldDef& number = core::itemfield::kNumbers[n];
    return {number.bits,
            id,
            kind,
            number.min,
            number.max,
            number.caption.empty() ? nullptr : rangedLabel(number.caption, number.min, number.max),
            group};
}
}  // namespace

const std::array<ItemBinding, 27> kItemBindings = {{
    bind(0, 1025, ItemBinding::U8, 0),
    bind(1, 1026, ItemBinding::U8, 0),
    bind(2, 1027, ItemBinding::U8, 0),
    bind(3, 1028, ItemBinding::U8, 0),
    bind(4, 1029, ItemBinding::U8, 0),
    bind(5, 1030, ItemBinding::U8, 0),
    bind(6, 1036, ItemBinding::U8, 0),
    bind(7, 1031, ItemBinding::U8, 0),
    bind(8, 1032, ItemBinding::U8, 0),
    bind(9, 1042, ItemBinding::U8, 0),
    bind(10, itemid::kAttackCount, ItemBinding::U8, 0),
    bind(11, 1035, ItemBinding::U32, 0),
    bind(12, 1037, ItemBinding::S16, 1),
    bind(13, 1038, ItemBinding::S16, 1),
    bind(14, 1039, ItemBinding::S16, 1),
    bind(15, 1040, ItemBinding::S16, 1),
    bind(16, 1051, ItemBinding::S16, 1),
    bind(17, 1052, ItemBinding::S16, 1),
    bind(18, 1041, ItemBinding::S16, 1),
    bind(19, 1045, ItemBinding::S16, 1),
    bind(20, 1046, ItemBinding::S16, 1),
    bind(21, 1047, ItemBinding::S16, 1),
    bind(22, 1048, ItemBinding::S16, 1),
    bind(23, 1049, ItemBinding::S16, 1),
    bind(24, 1050, ItemBinding::U8, 1),
    bind(25, itemid::kEffectParameter, ItemBinding::U8, 2),
    // The effect code is exchanged through its two combo boxes, not an edit box.
    bind(26, 0, ItemBinding::U8, 2),
}};

namespace {

// About how wide a check box caption is drawn, in pixels at 96 dpi: 12 for a full-width
// character, 7 for a half-width one, and the square with its gap in front.
int captionWidth(const char* utf8) {
    // Starts with 15 for the square and its gap. "HP吸收" gives 15 + 2 × 7 + 2 × 12 = 53.
    int width = 15;
    // Walks bytes, not characters. The bytes must be unsigned, or those from 0x80 up could compare
    // as negative numbers. Continuation bytes, 0x80 to 0xBF, match neither branch and add nothing,
    // so a character counts once.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        if (*p < 0x80)
            width += 7;
        else if (*p >= 0xC0)
            width += 12;  // the lead byte of a character outside ASCII
    }
    return width;
}

// Pixels at 96 dpi, the scale captionWidth works in, so that the two can be compared. The layout
// is thus the same whatever the screen's real resolution.
int dialogUnitsFor(int units) { return units * 3 / 2; }

constexpr int kRow = 14;  // row pitch in the two number groups

const ItemBinding& binding(int id) {
    for (const ItemBinding& b : kItemBindings) {
        if (b.id == id) return b;
    }
    // An unknown id gets the effect code's entry, which has no label, so its row would appear
    // without a caption.
    return kItemBindings.back();
}

// The label sits 2 units lower than the box to line up with the text in it. With x 115 and a label
// width of 66 the box starts at 183, the column the combo boxes of the same group use.
void addEditRow(std::vector<ControlSpec>& c, int id, int x, int y, int labelWidth) {
    c.push_back({kNoId, K::Static, binding(id).label, x, y + 2, labelWidth, 8});
    c.push_back({id, K::Edit, nullptr, x + labelWidth + 2, y, 36, 12});
}

std::vector<ControlSpec> itemControls() {
    using namespace itemid;
    std::vector<ControlSpec> c = {
        {kItemList, K::ListBox, nullptr, 5, 5, 100, 310},
        {kNoId, K::GroupBox, "基本数值", 110, 3, 135, 240},
        {kNoId, K::GroupBox, "能力加成", 250, 3, 120, 240},
        {kNoId, K::GroupBox, "特殊效果", 375, 3, 260, 312},
        {kNoId, K::GroupBox, "专用属性", 110, 246, 260, 46},
        {kConfirm, K::PushButton, "修改确定", 115, 298, 50, 14, kHidden},
        {kRestore, K::PushButton, "还原", 170, 298, 50, 14, kHidden},
        {kRestoreAll, K::PushButton, "全部还原", 225, 298, 50, 14},
    };
    // "基本数值", top to bottom.
    int y = 13;
    c.push_back({kNoId, K::Static, core::itemdefs::kType.caption.data(), 115, y + 2, 66, 8});
    c.push_back({kType, K::ComboBox, nullptr, 183, y, 56, 200});
    y += kRow;
    addEditRow(c, 1025, 115, y, 66);
    c.push_back({kPlusAlpha, K::Static, "+α", 222, y + 2, 14, 8});
    y += kRow;
    addEditRow(c, 1026, 115, y, 66);
    c.push_back({kNoId, K::Static, "Ｈ", 222, y + 2, 10, 8});
    for (int id : {1027, 1028, 1029, 1030, 1036}) addEditRow(c, id, 115, y += kRow, 66);
    c.push_back({kRankFree, K::CheckBox, "实数武器/道具", 115, (y += kRow) + 1, 110, 10});
    c.push_back(
        {kNoId, K::Static, core::itemdefs::kRank.caption.data(), 115, (y += kRow) + 2, 66, 8});
    c.push_back({kRank, K::ComboBox, nullptr, 183, y, 36, 100});
    addEditRow(c, 1031, 115, y += kRow, 66);
    addEditRow(c, 1032, 115, y += kRow, 66);
    c.push_back({kUnlimitedRange, K::CheckBox, core::itemdefs::kUnlimitedRange.caption.data(), 183,
                 (y += kRow) + 1, 56, 10});
    for (int id : {1042, kAttackCount, 1035}) addEditRow(c, id, 115, y += kRow, 66);
    // "能力加成".
    y = 13 - kRow;
    for (int id : {1037, 1038, 1039, 1040, 1051, 1052, 1041, 1045, 1046, 1047, 1048, 1049, 1050}) {
        addEditRow(c, id, 255, y += kRow, 70);
    }
    return c;
}

// The shown flags of "特殊效果" under their row labels, two columns; a long caption takes a
// whole row. Returns the next free row.
int addFlagSection(std::vector<ControlSpec>& c, FlagPlace place, const char* label, int y) {
    // A single cell is kColumn − 2 = 102 units wide, which is 153 pixels at 96 dpi. A caption
    // estimated wider than that gets both columns.
    constexpr int kLeft = 380, kBoxes = 425, kColumn = 104;
    c.push_back({kNoId, K::Static, label, kLeft, y + 1, 44, 8});
    int column = 0;
    for (const ItemFlag& flag : kItemFlags) {
        if (flag.place != place) continue;
        const bool wide = captionWidth(flag.caption) > dialogUnitsFor(kColumn - 2);
        // A wide box needs an empty row, so a half-filled one is closed first. In the weapon
        // section "飞行系攻击可能" stands alone at y 44, and the next caption, 174 pixels wide, goes to y
        // 54.
        if (wide && column == 1) {
            column = 0;
            y += 10;
        }
        c.push_back({flag.id, K::CheckBox, flag.caption, kBoxes + column * kColumn, y,
                     wide ? 2 * kColumn : kColumn - 2, 10});
        if (wide || column == 1) {
            column = 0;
            y += 10;
        } else {
            column = 1;
        }
    }
    // An odd number of narrow boxes leaves the last row half filled. It must be counted before the
    // line is drawn, or the line would cross it.
    if (column == 1) y += 10;
    c.push_back({kNoId, K::EtchedLine, nullptr, kLeft, y + 1, 250, 2});
    return y + 4;
}

}  // namespace

const DialogTemplate& itemTemplate() {
    // Built at the first call and kept, so the returned reference stays valid and later calls cost
    // nothing.
    static const DialogTemplate t = [] {
        using namespace itemid;
        DialogTemplate d{132, nullptr, 640, 320, itemControls(), true};
        auto& c = d.controls;
        // y is handed from section to section, so the effect controls below move down by
        // themselves when a flag is added.
        int y = 14;
        y = addFlagSection(c, FlagPlace::Weapon, "武器效果：", y);
        y = addFlagSection(c, FlagPlace::Shield, "盾牌效果：", y);
        y = addFlagSection(c, FlagPlace::Accessory, "饰品效果：", y);
        y = addFlagSection(c, FlagPlace::Common, "共通效果：", y);
        y = addFlagSection(c, FlagPlace::Other, "其它效果：", y);
        c.push_back({kNoId, K::Static, "追加效果", 380, y + 4, 40, 8});
        c.push_back({kWeaponEffect, K::ComboBox, nullptr, 425, y + 2, 150, 200});
        // Lies exactly on the weapon effect combo. It starts hidden because the two must not be
        // shown together.
        c.push_back({kAccessoryEffect, K::ComboBox, nullptr, 425, y + 2, 150, 200, kHidden});
        // The label width of 43 puts the box at 380 + 43 + 2 = 425, under the combos.
        addEditRow(c, kEffectParameter, 380, y + 18, 43);
        c.push_back({kPersonal, K::PushButton, "个人专用", 520, y + 18, 50, 14, kHidden});
        // "专用属性": the eight boxes whose captions end in 专用.
        int slot = 0;
        // Slots fill rows of three: slot 4 is column 1 of row 1, at x 199 and y 267.
        for (const ItemFlag& flag : kItemFlags) {
            if (flag.place != FlagPlace::Exclusive) continue;
            c.push_back({flag.id, K::CheckBox, flag.caption, 115 + 84 * (slot % 3),
                         256 + 11 * (slot / 3), 82, 10});
            // The women-only box has no entry in kItemFlags, so it is slipped in after the fourth
            // flag as slot 4, and the remaining flags continue at slot 5. With fewer than four
            // exclusive flags it would not be created.
            if (++slot == 4) {
                c.push_back({kWomenOnly, K::CheckBox, "女性专用", 115 + 84 * (slot % 3),
                             256 + 11 * (slot / 3), 82, 10});
                ++slot;
            }
        }
        // The flags nobody has explained are carried, never shown.
        c.push_back({kUnprovenLabel, K::Static, "未证实效果：", 380, 300, 50, 8, kHidden});
        // These boxes all lie on one spot, which does not matter while they stay hidden. Showing
        // them would need a layout of their own.
        for (const ItemFlag& flag : kItemFlags) {
            if (flag.place == FlagPlace::Hidden)
                c.push_back({flag.id, K::CheckBox, flag.caption, 430, 300, 24, 10, kHidden});
        }
        return d;
    }();
    return t;
}

}  // namespace orvane::gui
