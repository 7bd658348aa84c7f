/*
 * Carries the behaviour the ally and enemy pages share: portrait, class, abilities, eight item
 * rows with their equip ticks, and the horse. showUnit spreads a unit's values over members and
 * combos, and takeUnit collects them again. In between, the handlers for items, ticks and horse
 * keep these in step, looking up item types and quantities in the image. Handlers that change
 * members first exchange the boxes into them and then call showValues.
 */
#include "gui/unit/UnitPage.h"

#include <QPainter>

#include "core/unit/GameReads.h"
#include "gui/art/PortraitArt.h"
#include "gui/character/Face.h"
#include "gui/dialog/WindowMessages.h"

namespace orvane::gui {

UnitPage::UnitPage(const DialogTemplate& tmpl, const UnitControls& controls,
                   core::ImageContext& image, QWidget* parent)
    : Page(tmpl, image, parent), m_controls(controls) {
    onSelChange(controls.horseCombo, [this] { horseChanged(); });
    // k is captured by value, so the handler still knows its row after the loop has ended.
    for (int k = 0; k < 8; ++k)
        onClicked(controls.equipped[static_cast<std::size_t>(k)], [this, k] { equipClicked(k); });
}

// The request must be filled in before the dialog is created and run. The choice does not come
// back from exec but through userMessage.
void UnitPage::changePortrait() {
    portraitRequest() = {recordPosition(), m_controls.ally, !m_controls.ally};
    CFace face(m_image, this);
    face.exec();
}

// Accepts only the message of its own side and returns false for others. The new portrait goes
// into m_record in memory, and the box is repainted.
bool UnitPage::userMessage(int message) {
    if (message != (m_controls.ally ? WM_PORTRAIT_ALLY : WM_PORTRAIT_ENEMY)) return false;
    core::unitfield::kPortrait.write(m_record, chosenPortrait());
    update(m_controls.portraitBox);
    return true;
}

void UnitPage::paintEvent(QPaintEvent* event) {
    Page::paintEvent(event);
    QPainter p(this);
    // Before the first load the box is an empty frame.
    if (hasRecord())
        art::drawPortrait(p, m_controls.portraitBox.topLeft(),
                          static_cast<int>(core::unitfield::kPortrait.read(m_record)));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(m_controls.portraitBox.adjusted(-1, -1, 0, 0));
}

int UnitPage::storedItem(int row) const {
    return static_cast<int>(core::slotfield::kItem.read(m_slots[static_cast<std::size_t>(row)]));
}

// A stored number the combo cannot show leaves it without a selection. Falling back to the stored
// item keeps such a number from being taken for an empty row.
int UnitPage::shownItem(int row) const {
    const int entry = curSel(m_controls.items[static_cast<std::size_t>(row)]);
    return entry >= 0 ? entry : storedItem(row);
}

std::optional<int> UnitPage::itemType(core::ImageFile& file, int item) const {
    return core::readItemType(file, m_image.baseOffset(), item);
}

int UnitPage::itemQuantity(core::ImageFile& file, int item) const {
    return core::readItemQuantity(file, m_image.baseOffset(), item);
}

std::vector<std::uint8_t> UnitPage::classRecord(core::ImageFile& file, int classIndex) const {
    return core::readClassRecord(file, m_image.baseOffset(), classIndex);
}

void UnitPage::showUnit(const core::UnitValues& v) {
    // Cleared with each unit shown, so that takeUnit leaves the horse item alone until the user
    // picks one.
    m_horseChosen = false;
    setCurSel(m_controls.classCombo, v.classIndex);  // none for class byte 0 or above 244
    m_strength = static_cast<std::int16_t>(v.strength);
    m_defence = static_cast<std::int16_t>(v.defence);
    m_agility = static_cast<std::int16_t>(v.agility);
    m_magic = static_cast<std::int16_t>(v.magic);
    // Each nibble that names a row ticks it; several may name the same row.
    m_equipped.fill(false);
    // Slots count from 1: a weapon slot of 3 ticks row index 2. A value of 0 or above 8 ticks
    // nothing.
    for (int slot :
         {v.equipped.shield, v.equipped.weapon, v.equipped.arrow, v.equipped.accessory}) {
        if (slot >= 1 && slot <= 8) m_equipped[static_cast<std::size_t>(slot - 1)] = true;
    }
    m_horseHp = static_cast<std::int16_t>(v.horseHitPoints);
    m_horseMaxHp = static_cast<std::int16_t>(v.horseMaxHitPoints);
    setCurSel(m_controls.horseCombo, core::horseEntryOf(v.horseItem));
}

// Numbers and ticks are read from the members, not from the boxes, so the boxes must have been
// exchanged before. A class combo without a selection leaves the class as it was.
void UnitPage::takeUnit(core::UnitValues& v, core::ImageFile& file) const {
    if (const int cls = curSel(m_controls.classCombo); cls >= 0) v.classIndex = cls;
    v.strength = m_strength;
    v.defence = m_defence;
    v.agility = m_agility;
    v.magic = m_magic;
    std::array<core::SlotState, 8> states{};
    for (std::size_t k = 0; k < 8; ++k) {
        const int item = shownItem(static_cast<int>(k));
        // Item 0 is an empty row and gets no type. The four equipped slots are then worked out
        // anew from ticks and types together.
        states[k] = {m_equipped[k], item != 0 ? itemType(file, item) : std::nullopt};
    }
    v.equipped = core::equippedSlots(states);
    v.horseHitPoints = m_horseHp;
    v.horseMaxHitPoints = m_horseMaxHp;
    // Without this test a stored horse item that has no combo entry could be replaced although
    // nobody touched the combo.
    if (m_horseChosen && curSel(m_controls.horseCombo) >= 0)
        v.horseItem = core::horseItemOf(curSel(m_controls.horseCombo));
}

std::array<std::optional<int>, 8> UnitPage::slotTypes(core::ImageFile& file) const {
    std::array<std::optional<int>, 8> types;
    for (int k = 0; k < 8; ++k) {
        if (const int item = shownItem(k); item != 0)
            types[static_cast<std::size_t>(k)] = itemType(file, item);
    }
    return types;
}

// Expects the types from slotTypes, in row order. The skills come from m_record here, whereas
// slotItemChanged uses those shown on the page.
void UnitPage::refreshEquipBoxes(std::span<const std::optional<int>, 8> types,
                                 std::span<const std::uint8_t> classRecord) {
    const core::EquippableSet set =
        core::equippableSet(classRecord, core::grantSkillsOf(core::decodeUnit(m_record).skills));
    for (std::size_t k = 0; k < 8; ++k) {
        const int id = m_controls.equipped[k];
        const int entry = curSel(m_controls.items[k]);
        const bool unlisted = entry < 0 || !types[k];
        // An empty row just loses its box from view. A row with an unknown item does so only on a
        // page that asks for it; otherwise it falls through and is unticked as not equippable.
        if (entry == 0 || (unlisted && m_controls.unlistedItemKeepsTick)) {
            showControl(id, false);  // the tick stays
            continue;
        }
        // The range is tested before the type is used as an index into the set.
        const bool equippable = !unlisted && *types[k] >= 0 && *types[k] < core::kEquippableTypes &&
                                set[static_cast<std::size_t>(*types[k])];
        if (!equippable) untickEquipped(static_cast<int>(k));
        showControl(id, equippable);
    }
}

// If the image cannot be opened, the row ends up unticked, its box hidden and its uses 0.
void UnitPage::slotItemChanged(int row) {
    const auto k = static_cast<std::size_t>(row);
    const int item = curSel(m_controls.items[k]);
    bool equippable = false;
    int uses = 0;
    if (auto file = openImage(core::OpenMode::Read)) {
        const std::vector<std::uint8_t> cls = classRecord(*file, curSel(m_controls.classCombo));
        const int type = item > 0 ? itemType(*file, item).value_or(-1) : -1;
        uses = item > 0 ? itemQuantity(*file, item) : 0;
        file->close();
        // Takes over what has been typed in the other boxes, before showValues fills them from the
        // members again.
        DataExchange dx(*this, true);
        exchange(dx);
        // The skills the page shows count when every box could be taken, else the class's alone.
        const core::EquippableSet set =
            core::equippableSet(cls, dx.failed() ? core::GrantSkills{} : shownGrants());
        equippable =
            type >= 0 && type < core::kEquippableTypes && set[static_cast<std::size_t>(type)];
    }
    if (!equippable) untickEquipped(row);
    showControl(m_controls.equipped[k], equippable);
    // An equippable item keeps the tick the row had. Tick and uses are set after the exchange, so
    // that it cannot replace them.
    m_equipped[k] = isChecked(m_controls.equipped[k]);
    m_uses[k] = static_cast<std::uint8_t>(uses);
    showValues();
}

void UnitPage::untickEquipped(int row) {
    const auto k = static_cast<std::size_t>(row);
    setChecked(m_controls.equipped[k], false);
    m_equipped[k] = false;
}

void UnitPage::equipClicked(int row) {
    if (!isChecked(m_controls.equipped[static_cast<std::size_t>(row)]))
        return;  // unticking does nothing more
    auto file = openImage(core::OpenMode::Read);
    if (!file) return;
    // Built from the boxes as they stand, the clicked one included, because m_equipped may still
    // hold the state before the click. It is not updated here.
    std::array<core::SlotState, 8> states{};
    for (std::size_t k = 0; k < 8; ++k) {
        const int entry = curSel(m_controls.items[k]);
        states[k] = {isChecked(m_controls.equipped[k]),
                     entry > 0 ? itemType(*file, entry) : std::nullopt};
    }
    file->close();
    // Needs the types of all rows to find those that clash with the clicked one. The ticks it
    // leaves in states go back to the boxes.
    core::untickSameCategory(states, static_cast<std::size_t>(row));
    for (std::size_t k = 0; k < 8; ++k) setChecked(m_controls.equipped[k], states[k].ticked);
}

void UnitPage::horseChanged() {
    // Set even when the exchange below fails, so the chosen horse is still stored by takeUnit.
    m_horseChosen = true;
    DataExchange dx(*this, true);
    exchange(dx);
    if (!dx.failed()) {
        const int entry = curSel(m_controls.horseCombo);
        int hp = 0;
        if (entry > 0) {
            if (auto file = openImage(core::OpenMode::Read))
                hp = 10 * itemQuantity(*file, core::horseItemOf(entry));
        }
        // A new horse starts at full strength: a quantity of 5 gives 50 for both current and
        // maximum points. Entry 0, or an image that cannot be opened, gives 0.
        m_horseHp = m_horseMaxHp = static_cast<std::int16_t>(hp);
    }
    showValues();  // also when a box could not be taken
}

}  // namespace orvane::gui
