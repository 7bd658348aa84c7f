#pragma once

#include <array>
#include <cstdint>

#include "core/item/ItemRecord.h"
#include "gui/dialog/DataExchange.h"
#include "gui/dialog/Page.h"
#include "gui/usage/WhereUsed.h"

class QAction;

namespace orvane::gui {

namespace itemid {
inline constexpr int kItemList = 1365;
inline constexpr int kConfirm = 1021;
inline constexpr int kRestore = 1295;
inline constexpr int kRestoreAll = 1296;
inline constexpr int kPersonal = 1322;  // "个人专用": kept hidden
inline constexpr int kType = 1034;
inline constexpr int kRank = 1033;
inline constexpr int kWeaponEffect = 1214;
inline constexpr int kAccessoryEffect = 1216;
inline constexpr int kPlusAlpha = 1212;  // "+α" beside the base attack, daggers only
inline constexpr int kMaxRange = 1032;
inline constexpr int kUnlimitedRange = 1299;
inline constexpr int kRankFree = 1222;  // flag "实数武器/道具"
inline constexpr int kWomenOnly = 1235;
inline constexpr int kAttackCount = 1043;
inline constexpr int kEffectParameter = 1044;
inline constexpr int kUnprovenLabel = 1300;  // "未证实效果：" beside the hidden flags
}  // namespace itemid

inline const char* const kRestoreAllItemsQuestion = "注意，此操作将使全部道具数据还原！";

// How an edit box of the item page is exchanged: its field, box, number kind and range.
struct ItemBinding {
    enum Kind { U8, S16, U32 };
    core::BitField field;  // width 0 for the attack count, which is no plain field
    int id;
    Kind kind;
    int min, max;
    const char* label;
    int group;  // 0 "基本数值", 1 "能力加成", 2 "特殊效果"
};
// In the order a failing box is found: down the first group, then the second, then the effect.
extern const std::array<ItemBinding, 27> kItemBindings;

const DialogTemplate& itemTemplate();

inline const char* const kPersonalWeaponsEntry = "个人专用…";

// The weapon and item page: pick one of the 642 items, edit its numbers, rank, effect and flags,
// write them back, or restore from the image's backup table.
class CItem : public Page {
    Q_OBJECT
public:
    explicit CItem(core::ImageContext& image, QWidget* parent = nullptr);

    void load();        // the item last selected in the list
    void confirm();     // "修改确定"
    void restoreOne();  // "还原"
    void restoreAll();  // "全部还原"
    // "个人专用…" in the page's context menu: the personal weapon dialog, which the page's own
    // button (kept hidden) never opened.
    QAction* personalWeaponsAction() const { return m_personalWeapons; }
    // "查找引用…" of the context menu: the allies and enemy units that carry the item shown.
    WhereUsedEntry* whereUsed() const { return m_whereUsed; }

protected:
    void reloadRecord() override { load(); }
    void exchange(DataExchange& dx) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Slot {
        std::uint8_t u8 = 0;
        std::int16_t s16 = 0;
        std::uint32_t u32 = 0;
    };

    void selectItem();
    void showEffectCombos(int type, bool reset);
    void unlimitedRangeClicked();
    void rankFreeClicked();

    QAction* m_personalWeapons = nullptr;
    WhereUsedEntry* m_whereUsed = nullptr;
    int m_index = -1;  // list entry of the loaded item: item number − 1
    core::ItemBytes m_record{};
    std::array<Slot, 27> m_slots{};
};

}  // namespace orvane::gui
