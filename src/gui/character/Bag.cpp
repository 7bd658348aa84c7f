/*
 * Edits the item and uses of up to four inventory entries, at a place in the image that the shared
 * inventoryRequest() names. The caller fills in the request before load(), which reads the entries
 * into m_buffer and the controls; save() merges the controls into a copy of those bytes and writes
 * them back. exchange() carries the uses between controls and m_uses in either direction. The
 * request is read again at saving, so it must not change while the dialog is open.
 */
#include "gui/character/Bag.h"

#include <QKeyEvent>

#include "core/character/CharacterTable.h"
#include "core/image/ImageSize.h"
#include "core/item/ItemRecord.h"
#include "core/lists/NameLists.h"
#include "core/unit/GameReads.h"
#include "gui/dialog/DataExchange.h"
#include "gui/dialog/ImageAccess.h"

namespace orvane::gui {

using namespace bagid;

InventoryRequest& inventoryRequest() {
    static InventoryRequest request;
    return request;
}

const DialogTemplate& bagTemplate() {
    static const DialogTemplate t = [] {
        DialogTemplate d{153, nullptr, 192, 76, {}, false, true};
        for (std::size_t i = 0; i < 4; ++i) {
            // The rows lie 16 units apart, at y = 6, 22, 38 and 54.
            const int y = 6 + 16 * static_cast<int>(i);
            d.controls.push_back({kItems[i], ControlKind::ComboBox, nullptr, 6, y, 112, 200});
            d.controls.push_back(
                {kUses[i], ControlKind::Edit, nullptr, 122, y, 24, 12, kNumber | kCenter});
        }
        d.controls.push_back({kSave, ControlKind::PushButton, "修改", 152, 6, 34, 14});
        d.controls.push_back({kCancel, ControlKind::PushButton, "放弃", 152, 24, 34, 14});
        d.controls.push_back({kTargetBox, ControlKind::Edit, nullptr, 152, 44, 34, 12, kHidden});
        return d;
    }();
    return t;
}

CBag::CBag(core::ImageContext& image, QWidget* parent)
    : Dialog(bagTemplate(), parent), m_image(image) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The position in the list serves as the item number when loading, looking up and saving,
        // so the order of the names matters.
        addStrings(kItems[i], core::itemNames());
        onSelChange(kItems[i], [this, i] { itemChanged(static_cast<int>(i)); });
    }
    onClicked(kSave, [this] { save(); });
    onClicked(kCancel, [this] { reject(); });
}

// The count follows the request's kind at each call; it indexes the four rows, so it must not
// exceed 4.
int CBag::entries() const { return core::chartable::inventoryEntries(inventoryRequest().kind); }

// Covers all four rows, hidden ones included. A DataExchange made with false fills the controls
// from the members, one made with true reads and checks the controls.
void CBag::exchange(DataExchange& dx) {
    for (std::size_t i = 0; i < 4; ++i)
        dx.uint8(kUses[i], m_uses[i], core::allydefs::kInventoryUses);
    dx.text(kTargetBox, m_targetText);
}

bool CBag::load() {
    auto file = openImageOrTell(this, m_image, core::OpenMode::Read);
    if (!file) return false;
    const int n = entries();
    // The first two rows are always shown; with two entries, rows 2 and 3 are hidden.
    for (int i = 2; i < 4; ++i) {
        showControl(kItems[static_cast<std::size_t>(i)], i < n);
        showControl(kUses[static_cast<std::size_t>(i)], i < n);
    }
    file->read(inventoryRequest().target, std::span(m_buffer).first(static_cast<std::size_t>(n) *
                                                                    core::inventory::kEntryBytes));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const core::InventoryEntry e =
            core::decodeInventoryEntry(std::span(m_buffer)
                                           .subspan(i * core::inventory::kEntryBytes)
                                           .first<core::inventory::kEntryBytes>());
        setCurSel(kItems[i], e.item);  // none for a number the list has no entry for
        m_uses[i] = static_cast<std::uint8_t>(e.uses);
    }
    // Hexadecimal without a prefix: a target of 4096 shows as "1000".
    m_targetText = QString::number(static_cast<std::uint32_t>(inventoryRequest().target), 16);
    DataExchange dx(*this, false);
    exchange(dx);
    return true;
}

void CBag::itemChanged(int entry) {
    const auto i = static_cast<std::size_t>(entry);
    const int item = curSel(kItems[i]);
    int uses = 0;
    // Entry 0 and no selection (-1) give 0 uses without opening the image; a failed opening leaves
    // 0 as well.
    if (item > 0) {
        if (auto file = openImageOrTell(this, m_image, core::OpenMode::Read))
            uses = core::readItemQuantity(*file, m_image.baseOffset(), item);
    }
    m_uses[i] = static_cast<std::uint8_t>(uses);
    // The other rows show their values as loaded or last set, not what was typed meanwhile.
    DataExchange dx(*this, false);
    exchange(dx);
}

void CBag::save() {
    auto file = openImageOrTell(this, m_image, core::OpenMode::ReadWrite);
    if (!file) return;  // the dialog stays open
    DataExchange dx(*this, true);
    exchange(dx);
    if (dx.failed()) return;  // the box is focused, the user's entries stay
    const auto n = static_cast<std::size_t>(entries());
    // Changes go into a copy, so m_buffer still holds the bytes as read if the write fails.
    auto bytes = m_buffer;
    for (std::size_t i = 0; i < n; ++i) {
        const auto entry = std::span(bytes)
                               .subspan(i * core::inventory::kEntryBytes)
                               .first<core::inventory::kEntryBytes>();
        core::InventoryEntry e = core::decodeInventoryEntry(entry);
        // A number without a list entry stays as read.
        if (const int item = curSel(kItems[i]); item >= 0) e.item = item;
        e.uses = m_uses[i];
        core::encodeInventoryEntry(e, entry);
    }
    // Just the entries of this kind are written; with two entries, nothing after the second is
    // touched.
    const std::span<const std::uint8_t> written =
        std::span(bytes).first(n * core::inventory::kEntryBytes);
    if (!writeImageOrTell(this, m_image, *file, inventoryRequest().target, written, "携带袋修改"))
        return;
    // Reached only after a successful write; a failed one leaves the dialog open with the user's
    // entries.
    m_buffer = bytes;
    accept();
}

void CBag::keyPressEvent(QKeyEvent* event) {
    // Comes first, so that Enter on a focused button presses it, 修改 included, instead of closing
    // the dialog unsaved.
    if (clickFocusedButton(event)) return;
    // Enter elsewhere is the OK command: the values are checked and the dialog closes, writing
    // nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        DataExchange dx(*this, true);
        exchange(dx);
        if (!dx.failed()) accept();
        return;
    }
    Dialog::keyPressEvent(event);
}

}  // namespace orvane::gui
