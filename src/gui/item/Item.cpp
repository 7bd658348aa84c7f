/*
 * Runs the item page: a list choice sets m_index, load() reads that record and spreads it over the
 * controls, and confirm() gathers them back and writes the record. Numeric boxes go through
 * m_slots, which exchange() ties to the boxes by the order of kItemBindings, while lists and check
 * boxes are read directly. m_record keeps the bytes last read or written and is the base of each
 * edit, so it must change only after a successful read or write. Both restores end by loading
 * again, so that the page shows what the image now holds.
 */
#include "gui/item/Item.h"

#include <QAction>
#include <QContextMenuEvent>

#include "core/image/ImageSize.h"
#include "core/lists/NameLists.h"
#include "gui/item/ItemFlags.h"
#include "gui/item/ItemUser.h"

namespace orvane::gui {

using namespace itemid;
namespace table = core::itemtable;
namespace effect = core::itemeffect;

CItem::CItem(core::ImageContext& image, QWidget* parent) : Page(itemTemplate(), image, parent) {
    setChoosers({kItemList});
    addStrings(kItemList, core::itemNamesWithoutEmpty());
    addStrings(kType, core::weaponTypeNames());
    addStrings(kRank, core::weaponRankNames());
    addStrings(kWeaponEffect, core::weaponEffectNames());
    addStrings(kAccessoryEffect, core::accessoryEffectNames());

    // Rows count from 0 and item numbers from 1, so row 0 is found as item 1.
    addFindBar(kItemList, [](int row) { return QString::number(row + 1); });
    onSelChange(kItemList, [this] { selectItem(); });
    onClicked(kConfirm, [this] { confirm(); });
    onClicked(kRestore, [this] { restoreOne(); });
    onClicked(kRestoreAll, [this] { restoreAll(); });
    // A type picked by the user resets the effect list that no longer applies; load() passes false
    // because it selects both effects itself.
    onSelChange(kType, [this] { showEffectCombos(curSel(kType), true); });
    onClicked(kUnlimitedRange, [this] { unlimitedRangeClicked(); });
    onClicked(kRankFree, [this] { rankFreeClicked(); });

    m_personalWeapons = new QAction(QString::fromUtf8(kPersonalWeaponsEntry), this);
    connect(m_personalWeapons, &QAction::triggered, this, [this] {
        CItemUser dialog(m_image, this);
        dialog.exec();
    });
    m_whereUsed = new WhereUsedEntry(this, image);
}

void CItem::contextMenuEvent(QContextMenuEvent* event) {
    // Without a record the entry gets no subject, and the name list is not indexed with an m_index
    // of −1.
    const bool shown = hasRecord() && m_index >= 0;
    m_whereUsed->setSubject(
        core::tables::Referent::Item, shown ? std::optional<int>(m_index + 1) : std::nullopt,
        QStringLiteral("道具 %1 %2")
            .arg(m_index + 1)
            .arg(shown ? QString::fromStdString(
                             core::itemNamesWithoutEmpty()[static_cast<std::size_t>(m_index)])
                             .trimmed()
                       : QString()));
    showContextMenu(event->globalPos(), {m_personalWeapons, m_whereUsed->action()});
}

void CItem::selectItem() {
    m_index = curSel(kItemList);
    load();
}

void CItem::exchange(DataExchange& dx) {
    for (std::size_t i = 0; i < kItemBindings.size(); ++i) {
        const ItemBinding& b = kItemBindings[i];
        // A binding with id 0 has no box. confirm() skips it too, so its field keeps the value
        // decoded from the record.
        if (b.id == 0) continue;
        switch (b.kind) {
            case ItemBinding::U8:
                dx.uint8(b.id, m_slots[i].u8, b.min, b.max);
                break;
            case ItemBinding::S16:
                dx.int16(b.id, m_slots[i].s16, b.min, b.max);
                break;
            case ItemBinding::U32:
                // The limits are stored as int, so a U32 binding must not have a negative minimum:
                // the cast would turn it into a huge number.
                dx.uint32(b.id, m_slots[i].u32, static_cast<std::uint32_t>(b.min),
                          static_cast<std::uint32_t>(b.max));
                break;
        }
    }
}

void CItem::showEffectCombos(int type, bool reset) {
    const effect::Combo combo = effect::comboForType(type);
    // The hidden list goes back to "no effect", so that only the shown one holds a code.
    if (reset) {
        if (combo != effect::Combo::Weapon) setCurSel(kWeaponEffect, 0);
        if (combo != effect::Combo::Accessory) setCurSel(kAccessoryEffect, 0);
    }
    showControl(kWeaponEffect, combo == effect::Combo::Weapon);
    showControl(kAccessoryEffect, combo == effect::Combo::Accessory);
    showControl(kPlusAlpha, type == 0);
}

void CItem::load() {
    // With no row selected the controls and the last record stay as they are.
    if (m_index < 0) return;
    if (!loadRecord(table::kOffset, m_index, table::kStride, m_record)) return;
    showControl(kConfirm, true);
    showControl(kRestore, true);

    const core::ItemValues v = core::decodeItem(m_record);
    setCurSel(kType, v.type);  // none for the types 25–31
    showEffectCombos(v.type, false);
    for (std::size_t i = 0; i < kItemBindings.size(); ++i) {
        const ItemBinding& b = kItemBindings[i];
        const int value = b.field.width == 0 ? v.attackCount : v.field(b.field);
        // The value is stored in all three widths, but only the one named by b.kind is used later.
        // A value of −5 gives s16 −5 and u8 251, so reading the wrong member would change the
        // number.
        m_slots[i] = Slot{static_cast<std::uint8_t>(value), static_cast<std::int16_t>(value),
                          static_cast<std::uint32_t>(value)};
    }
    setChecked(kUnlimitedRange, v.unlimitedRange);
    // Only the box is locked here; its stored value stays, unlike after a click on the check box.
    enableControl(kMaxRange, !v.unlimitedRange);
    setCurSel(kRank, v.rank);  // rank 7 has no name: no selection
    setChecked(kWomenOnly, v.womenOnly);
    const effect::Selection s = effect::decode(v.field(core::itemfield::kEffectCode), v.type);
    setCurSel(kWeaponEffect, s.weapon);
    setCurSel(kAccessoryEffect, s.accessory);
    for (std::size_t n = 0; n < kItemFlags.size(); ++n)
        setChecked(kItemFlags[n].id, (v.flags[n / 8] >> (n % 8)) & 1);
    // kRankFree is itself one of the flags (id 1222, flag 11), so this test must follow the loop
    // that sets the check boxes. When it is set, it also clears the rank selected above.
    if (isChecked(kRankFree)) {
        enableControl(kRank, false);
        setCurSel(kRank, -1);
    } else {
        enableControl(kRank, true);
    }
    showValues();
}

void CItem::confirm() {
    auto file = beginConfirm();
    if (!file) return;

    // Decoding the stored record first means that whatever the page has no control for starts from
    // its present value.
    core::ItemValues v = core::decodeItem(m_record);
    // No type chosen (one without an entry) leaves the type as read, which the item's edit keeps.
    if (const int type = curSel(kType); type >= 0) v.type = type;
    for (std::size_t i = 0; i < kItemBindings.size(); ++i) {
        const ItemBinding& b = kItemBindings[i];
        if (b.id == 0) continue;
        const int value = b.kind == ItemBinding::U8    ? m_slots[i].u8
                          : b.kind == ItemBinding::S16 ? m_slots[i].s16
                                                       : static_cast<int>(m_slots[i].u32);
        if (b.field.width == 0)
            v.attackCount = value;
        else
            v.field(b.field) = value;
    }
    v.unlimitedRange = isChecked(kUnlimitedRange);
    v.rank = curSel(kRank);  // none chosen: no rank
    v.womenOnly = isChecked(kWomenOnly);
    // All the bits are rebuilt from the check boxes, including those whose place is Hidden. Flag
    // 11 goes to flags[1], bit 3.
    v.flags.fill(0);
    for (std::size_t n = 0; n < kItemFlags.size(); ++n) {
        if (isChecked(kItemFlags[n].id))
            v.flags[n / 8] = static_cast<std::uint8_t>(v.flags[n / 8] | 1u << (n % 8));
    }
    // The edit is made on a copy: if the write fails, m_record still matches what was last read or
    // written.
    core::ItemBytes record = m_record;
    core::encodeItemEdit(v, {curSel(kWeaponEffect), curSel(kAccessoryEffect)}, record);
    if (writeImage(*file, recordPosition(), record,
                   "武器道具修改：道具 " + std::to_string(m_index + 1))) {
        m_record = record;
        markWritten();
    }
}

// Restores the loaded item alone, and reloads the page only when the restore succeeded.
void CItem::restoreOne() {
    if (!hasRecord() || !recordStillCurrent()) return;
    if (restoreFromReference(core::tables::itemsTable().regions(m_index),
                             "武器道具还原：道具 " + std::to_string(m_index + 1)))
        load();
}

void CItem::restoreAll() {
    if (!ask(kRestoreAllItemsQuestion)) return;
    if (!restoreFromReference(core::tables::itemsTable().restoreAll, "武器道具全部还原")) return;
    // After a full restore the page returns to item 1, whatever was selected before.
    setCurSel(kItemList, 0);
    selectItem();
}

void CItem::unlimitedRangeClicked() {
    const bool unlimited = isChecked(kUnlimitedRange);
    enableControl(kMaxRange, !unlimited);
    // A click replaces the box's text both ways: 30 when the range becomes unlimited, 0 when it is
    // limited again. The earlier maximum is not brought back.
    setText(kMaxRange, unlimited ? QStringLiteral("30") : QStringLiteral("0"));
}

void CItem::rankFreeClicked() {
    const bool free = isChecked(kRankFree);
    enableControl(kRank, !free);
    // Turning the flag off selects the first rank, not the one the item had before.
    setCurSel(kRank, free ? -1 : 0);
}

}  // namespace orvane::gui
