#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/unit/UnitRecord.h"
#include "core/unit/UnitRules.h"
#include "gui/dialog/Page.h"

namespace orvane::gui {

// The boxes the ally and enemy pages share, by id.
struct UnitControls {
    int classCombo;
    int horseCombo;
    std::array<int, 8> items;     // item combos of the eight slots
    std::array<int, 8> equipped;  // their "装着" boxes
    QRect portraitBox;            // in client pixels
    bool ally;                    // whose portrait the picker hands over: an ally's or an enemy's
    // A row whose item the list has no entry for, or whose item type could not be read, when the
    // "装着" boxes are refreshed: hidden with its tick kept (the ally page, where the item and its
    // equipped nibble stay as read), or unticked (the enemy page).
    bool unlistedItemKeepsTick;
};

// What the ally page and the enemy page have in common: the unit record's shared values and
// their boxes, the equip rules on the slot rows and the horse. Each page adds its own fields.
class UnitPage : public Page {
    Q_OBJECT
public:
    UnitPage(const DialogTemplate& tmpl, const UnitControls& controls, core::ImageContext& image,
             QWidget* parent);

    // A portrait chosen in the picker (told by message) goes into the record shown; false for
    // any other message.
    bool userMessage(int message) override;

protected:
    // The portrait of the record shown, in its framed box.
    void paintEvent(QPaintEvent* event) override;
    // "更改" beside the portrait: the picker, for the record shown.
    void changePortrait();

    // The slot's item as read, for a number its list has no entry for.
    int storedItem(int row) const;
    // The slot's item: its list's entry, else as read.
    int shownItem(int row) const;
    // The unit's grant skills as the page now shows them (the ally's skill list, the enemy's
    // three grant boxes).
    virtual core::GrantSkills shownGrants() const = 0;

    std::optional<int> itemType(core::ImageFile& file, int item) const;
    int itemQuantity(core::ImageFile& file, int item) const;
    std::vector<std::uint8_t> classRecord(core::ImageFile& file, int classIndex) const;

    // Shared values into the members and the class and horse combos.
    void showUnit(const core::UnitValues& v);
    // The members and combos into `v`: a combo without a selection leaves its field as read, the
    // horse as read unless the user chose one; the equipped slots from the ticked rows' items.
    void takeUnit(core::UnitValues& v, core::ImageFile& file) const;

    // Shows each row's "装着" box where the row's item (of type `types[row]`) may be equipped
    // by the class of `classRecord`, with the skills of the record as last read: an empty row
    // hides its box and keeps the tick; an item that may not be equipped unticks and hides it.
    void refreshEquipBoxes(std::span<const std::optional<int>, 8> types,
                           std::span<const std::uint8_t> classRecord);
    // The item types of the rows' items, for refreshEquipBoxes.
    std::array<std::optional<int>, 8> slotTypes(core::ImageFile& file) const;
    // An item chosen in row `row`: its "装着" box offered by the class in the box and the skills
    // the page shows (when every box can be taken), its uses set to the item's maximum.
    void slotItemChanged(int row);

    // The equip rules take the tick of `row` away: from its box and from the value behind it,
    // so that no later show of the values brings it back into a hidden box to be written.
    void untickEquipped(int row);
    // "装着" ticked: the other rows of the same category are unticked.
    void equipClicked(int row);
    // A horse chosen: its hit points from the horse item's quantity.
    void horseChanged();

    const UnitControls m_controls;
    std::array<std::uint8_t, core::unitrecord::kBytes> m_record{};  // the unit record shown
    std::array<std::array<std::uint8_t, core::unitrecord::kSlotBytes>, 8>
        m_slots{};               // its slot entries
    bool m_horseChosen = false;  // the user chose a horse since the load
    std::int16_t m_strength = 0, m_defence = 0, m_agility = 0, m_magic = 0;
    std::int16_t m_horseHp = 0, m_horseMaxHp = 0;
    std::array<bool, 8> m_equipped{};
    std::array<std::uint8_t, 8> m_uses{};
};

}  // namespace orvane::gui
