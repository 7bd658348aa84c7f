/*
 * Runs the page that edits one class record at a time. A row picked in the visible list is copied
 * to the hidden combo, whose selection is the class index that loading, confirming and restoring
 * work from. Loading decodes the record's bytes and fills the ticks and captions directly, while
 * the numbers go through byte members that exchange() moves to and from their boxes. Confirming
 * lays the controls over the values last decoded, encodes them onto a copy of the loaded bytes and
 * adopts that copy once it is written. A load must therefore come before a confirm.
 */
#include "gui/class/Class.h"

#include <QContextMenuEvent>

#include "core/image/ImageSize.h"
#include "core/lists/NameLists.h"
#include "core/unit/UnitRules.h"

namespace orvane::gui {

using namespace classid;
namespace table = core::classtable;

CClass::CClass(core::ImageContext& image, QWidget* parent) : Page(classTemplate(), image, parent) {
    setChoosers({kClassList, kClassCombo});
    addStrings(kClassCombo, core::classNames());
    addStrings(kClassList, core::classNames());  // the list mirrors the hidden combo's entries
    addStrings(kMoveType, core::moveTypeNames());

    addFindBar(kClassList, [](int row) { return QString::number(row); });
    onSelChange(kClassList, [this] { selectFromList(); });
    onSelChange(kClassCombo, [this] { load(); });
    onClicked(kConfirm, [this] { confirm(); });
    onClicked(kRestore, [this] { restoreOne(); });
    onClicked(kRestoreAll, [this] { restoreAll(); });
    for (int id : {kBow, kCrossbow, kBracelet, kSmallShield, kMediumShield, kLargeShield}) {
        // The id is captured by value, since one handler serves six boxes and has to know which
        // was clicked.
        onClicked(id, [this, id] { equipmentClicked(id); });
    }
    for (int id : {kWalk, kRide, kFly}) onClicked(id, [this, id] { movementClicked(id); });
    m_whereUsed = new WhereUsedEntry(this, image);
}

void CClass::contextMenuEvent(QContextMenuEvent* event) {
    const int shown = hasRecord() ? curSel(kClassCombo) : -1;
    // Without a loaded record or a selection the subject is empty, so the index -1 is not passed
    // on as a class.
    m_whereUsed->setSubject(
        core::tables::Referent::Class, shown >= 0 ? std::optional<int>(shown) : std::nullopt,
        QStringLiteral("职业 %1 %2").arg(shown).arg(text(kClassCombo).trimmed()));
    showContextMenu(event->globalPos(), {m_whereUsed->action()});
}

void CClass::selectFromList() {
    // setCurSel() blocks the combo's signals, so the combo's own handler does not run and load()
    // has to be called here.
    setCurSel(kClassCombo, curSel(kClassList));
    load();
}

void CClass::exchange(DataExchange& dx) {
    // The order in which a failing box is found.
    namespace defs = core::classdefs;
    // One list of calls serves both directions; each FieldDef supplies the limits checked when the
    // boxes are read back.
    dx.uint8(kAgility, m_agility, defs::kAgility);
    dx.uint8(kDefence, m_defence, defs::kDefence);
    dx.uint8(kHitPoints, m_hitPoints, defs::kHitPoints);
    dx.uint8(kMagic, m_magic, defs::kMagic);
    dx.uint8(kStrength, m_strength, defs::kStrength);
    dx.text(kPositionBox, m_positionText);
    dx.uint8(kMovement, m_movement, defs::kMovement);
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        dx.uint8(kProficiencies[i], m_proficiencies[i], defs::kProficiencies[i]);
    dx.text(kIndexBox, m_indexText);
    // The template creates this box hidden, so the member normally keeps the value load() gave it,
    // and confirm() writes that value back.
    dx.uint8(kExperience, m_experience, defs::kExperience);
}

void CClass::load() {
    const int index = curSel(kClassCombo);
    if (index < 0) return;
    if (!loadRecord(table::kOffset, index, table::kStride, m_record)) return;
    // Both buttons start hidden in the template, so neither can be pressed before a record has
    // been read.
    showControl(kConfirm, true);
    showControl(kRestore, true);

    // The decoded values stay in m_values as the base of the next confirm(), which overwrites only
    // what the page's controls supply.
    const core::ClassValues& v = m_values = core::decodeClass(m_record);
    m_hitPoints = static_cast<std::uint8_t>(v.hitPoints);
    m_strength = static_cast<std::uint8_t>(v.strength);
    m_defence = static_cast<std::uint8_t>(v.defence);
    m_agility = static_cast<std::uint8_t>(v.agility);
    m_magic = static_cast<std::uint8_t>(v.magic);
    // The caps are shown as loaded; editing a value does not move them.
    setText(kHitPointsCap, QString::number(v.hitPoints + core::kHitPointsHeadroom));
    setText(kStrengthCap, QString::number(v.strength + core::kStatHeadroom));
    setText(kDefenceCap, QString::number(v.defence + core::kStatHeadroom));
    setText(kAgilityCap, QString::number(v.agility + core::kStatHeadroom));
    setText(kMagicCap, QString::number(v.magic + core::kStatHeadroom));

    // A mode the game does not define (3–15) shows no button ticked.
    setChecked(kWalk, v.moveMode == 0);
    setChecked(kRide, v.moveMode == 1);
    setChecked(kFly, v.moveMode == 2);
    m_experience = static_cast<std::uint8_t>(v.experience);
    setCurSel(kMoveType, v.moveType);  // none for types without an entry
    m_movement = static_cast<std::uint8_t>(v.movement);
    // Bit t of the mask belongs to box kWeaponBoxOfType[t], not to consecutive ids: 0x0101 has
    // bits 0 and 8 set and ticks boxes 1117 and 1121, the latter being kBow.
    for (std::size_t type = 0; type < kWeaponBoxOfType.size(); ++type)
        setChecked(kWeaponBoxOfType[type], (v.weaponTypes >> type) & 1);
    for (int bit = 0; bit < core::SkillFlags::kBits; ++bit) {
        setChecked(core::SkillFlags::checkBoxOfBit(bit), core::SkillFlags::test(v.skills, bit));
    }
    setChecked(kBracelet, v.bracelet);
    setChecked(kSmallShield, v.smallShield);
    setChecked(kMediumShield, v.mediumShield);
    setChecked(kLargeShield, v.largeShield);
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        m_proficiencies[i] = static_cast<std::uint8_t>(v.proficiencies[i]);
    m_positionText = QString::number(static_cast<std::uint32_t>(recordPosition()), 16);
    // One-based and in hexadecimal: index 15 is shown as "10".
    m_indexText = QString::number(index + 1, 16);

    // Has to come last, as the number and text boxes are filled from the members set above.
    showValues();
}

void CClass::confirm() {
    auto file = beginConfirm();
    if (!file) return;

    // Starting from the decoded values keeps whatever the lines below do not set.
    core::ClassValues v = m_values;
    v.hitPoints = m_hitPoints;
    v.strength = m_strength;
    v.defence = m_defence;
    v.agility = m_agility;
    v.magic = m_magic;
    v.experience = m_experience;
    v.movement = m_movement;
    // No button ticked (a mode the game does not define) and no movement type chosen (one
    // without an entry) leave the values as read, which the class's edit keeps.
    if (isChecked(kWalk) || isChecked(kRide) || isChecked(kFly))
        v.moveMode = isChecked(kWalk) ? 0 : isChecked(kRide) ? 1 : 2;
    if (const int moveType = curSel(kMoveType); moveType >= 0) v.moveType = moveType;
    // The mask is rebuilt from nothing, so a box that was unticked loses its bit. Boxes 1117 and
    // 1121 ticked give 0x0001 | 0x0100 = 0x0101.
    v.weaponTypes = 0;
    for (std::size_t type = 0; type < kWeaponBoxOfType.size(); ++type) {
        if (isChecked(kWeaponBoxOfType[type]))
            v.weaponTypes = static_cast<std::uint16_t>(v.weaponTypes | 1u << type);
    }
    for (int bit = 0; bit < core::SkillFlags::kBits; ++bit) {
        core::SkillFlags::set(v.skills, bit, isChecked(core::SkillFlags::checkBoxOfBit(bit)));
    }
    v.smallShield = isChecked(kSmallShield);
    v.mediumShield = isChecked(kMediumShield);
    v.largeShield = isChecked(kLargeShield);
    for (std::size_t i = 0; i < kProficiencies.size(); ++i) v.proficiencies[i] = m_proficiencies[i];

    // The edit is encoded onto a copy of the loaded bytes. The members change only after a
    // successful write, so a failed one leaves them matching the record as it was read.
    core::ClassBytes record = m_record;
    core::encodeClassEdit(v, record);
    if (writeImage(*file, recordPosition(), record,
                   "职业能力修改：职业 " + std::to_string(curSel(kClassCombo)))) {
        m_record = record;
        m_values = v;
        markWritten();
    }
}

void CClass::restoreOne() {
    // Needs a chosen class and a loaded record that still passes the currency check; otherwise
    // nothing is restored.
    if (curSel(kClassCombo) < 0 || !hasRecord() || !recordStillCurrent()) return;
    const int index = curSel(kClassCombo);
    if (restoreFromReference(core::tables::classesTable().regions(index),
                             "职业能力还原：职业 " + std::to_string(index)))
        load();
}

void CClass::restoreAll() {
    if (!ask(kRestoreAllClassesQuestion)) return;
    if (!restoreFromReference(core::tables::classesTable().restoreAll, "职业能力全部还原")) return;
    // The page goes to the first class. Selecting it by program raises no signal, so the handler
    // is called directly to reload the page.
    setCurSel(kClassList, 0);
    selectFromList();
}

// Ticking an item unticks those that cannot go with it. Bow and crossbow may stand together but
// exclude the bracelet and all shields; the bracelet excludes the other five; a shield excludes
// bow, crossbow and bracelet but leaves the other shield sizes alone. setChecked() raises no
// click, so the handler does not set itself off again.
void CClass::equipmentClicked(int id) {
    if (!isChecked(id)) return;  // unticking changes nothing else
    auto untick = [this](std::initializer_list<int> ids) {
        for (int other : ids) setChecked(other, false);
    };
    if (id == kBow || id == kCrossbow)
        untick({kBracelet, kSmallShield, kMediumShield, kLargeShield});
    else if (id == kBracelet)
        untick({kBow, kCrossbow, kSmallShield, kMediumShield, kLargeShield});
    else
        untick({kBow, kCrossbow, kBracelet});
}

// Dialog's click handler unticks only radio buttons of the same template group, which here holds
// just the clicked one.
void CClass::movementClicked(int id) {
    // Each button is a group of its own, so the page keeps them exclusive.
    for (int other : {kWalk, kRide, kFly}) setChecked(other, other == id);
}

}  // namespace orvane::gui
