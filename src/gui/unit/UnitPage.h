#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/dialog/Page.h"
#include "core/unit/UnitRecord.h"
#include "core/unit/UnitRules.h"

namespace orvane::gui {

// The boxes the ally and enemy pages share, by id.
struct UnitControls {
    int classCombo;
    int horseCombo;
    std::array<int, 8> items;     // item combos of the eight slots
    std::array<int, 8> equipped;  // their "装着" boxes
    QRect portraitBox;            // in client pixels
    bool ally;                    // whose portrait the picker hands over: an ally's or an enemy's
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
    virtual int storedItem(int row) const = 0;
    // The slot's item: its list's entry, else as read.
    int shownItem(int row) const;

    std::optional<int> itemType(core::ImageFile& file, int item) const;
    int itemQuantity(core::ImageFile& file, int item) const;
    std::vector<std::uint8_t> classRecord(core::ImageFile& file, int classIndex) const;

    // Shared values into the members and the class and horse combos.
    void showUnit(const core::UnitValues& v);
    // The members and combos into `v`: a combo without a selection leaves its field as read, the
    // horse as read unless the user chose one; the equipped slots from the ticked rows' items.
    void takeUnit(core::UnitValues& v, core::ImageFile& file) const;

    // The equip rules take the tick of `row` away: from its box and from the value behind it,
    // so that no later show of the values brings it back into a hidden box to be written.
    void untickEquipped(int row);
    // "装着" ticked: the other rows of the same category are unticked.
    void equipClicked(int row);
    // A horse chosen: its hit points from the horse item's quantity.
    void horseChanged();

    const UnitControls m_controls;
    std::array<std::uint8_t, core::unitrecord::kBytes> m_record{};  // the unit record shown
    bool m_horseChosen = false;  // the user chose a horse since the load
    std::int16_t m_strength = 0, m_defence = 0, m_agility = 0, m_magic = 0;
    std::int16_t m_horseHp = 0, m_horseMaxHp = 0;
    std::array<bool, 8> m_equipped{};
};

}  // namespace orvane::gui
