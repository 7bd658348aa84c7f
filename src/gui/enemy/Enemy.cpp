/*
 * Takes the user from a chapter to one of its enemies and shows that unit's values from the image.
 * Choosing a chapter fills the list from its section; choosing a row turns it into a block and a
 * unit, binds that one block and hands the unit found to readUnit, which fills the members and
 * controls. The list and the unit shown are tracked apart, m_listChapter for the one and
 * m_shownChapter with m_entry for the other, because a new chapter can be listed while the old
 * unit is still loaded. A choice that cannot be loaded ends in revertSelection and leaves the
 * earlier unit in place.
 */
#include "gui/enemy/Enemy.h"

#include <QComboBox>
#include <QListWidget>

#include "core/enemy/ChapterTable.h"
#include "core/enemy/UnitKey.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/unit/GameReads.h"
#include "core/unit/UnitRules.h"
#include "gui/dialog/UiServices.h"
#include "gui/dialog/WindowMessages.h"
#include "gui/enemy/Map.h"

namespace orvane::gui {

using namespace enemyid;

// One value for the whole process, handed out by reference so that chooseChapter can write it.
std::uint8_t& currentChapter() {
    static std::uint8_t chapter = 0;
    return chapter;
}

CEnemy::CEnemy(core::ImageContext& image, QWidget* parent)
    : UnitPage(enemyTemplate(), {kClass, kHorse, kItems, kEquipped, kPortraitBox, false, false},
               image, parent) {
    setChoosers({kChapter, kEnemyList});
    addStrings(kChapter, core::chapterNames());
    addStrings(kClass, core::classNames());
    addStrings(kHorse, core::horseNames());
    for (int id : kItems) addStrings(id, core::itemNamesWithGroupLetters());
    for (int id : kBehaviours) addStrings(id, core::enemyActionNames());
    if (const auto names = core::readCharList(image.programDir(), core::kCharListNames))
        addStrings(kNameList, *names);

    // Chapters numbered from 1, units by their keys, as the command line numbers them.
    addFindBar(kChapter, [](int row) { return QString::number(row + 1); });
    // A row's key is built from the chapter listed and the block and unit that m_section gives for
    // the row; a row it cannot place has an empty key. Keys outside the list go to chooseByKey and
    // describeKey, which can look into other chapters.
    addFindBar(kEnemyList,
               [this](int row) {
                   const auto place = m_section.locate(row);
                   return place ? QString::fromStdString(
                                      core::unitKey({m_listChapter, place->first, place->second}))
                                : QString();
               })
        ->setElsewhere([this](const QString& text) { return chooseByKey(text); },
                       [this](const QString& text) { return describeKey(text); });
    onSelChange(kChapter, [this] { chooseChapter(); });
    onSelChange(kEnemyList, [this] { chooseEnemy(); });
    onSelChange(kClass, [this] { refreshEquipBoxes(); });
    onClicked(kChangePortrait, [this] { changePortrait(); });
    onClicked(kConfirm, [this] { confirm(); });
    onClicked(kRestoreChapter, [this] { restoreChapter(); });
    onClicked(kMap, [this] { showMap(); });
    // k is captured by value, so each handler keeps its own slot number after the loop has ended.
    for (int k = 0; k < 8; ++k) {
        onSelChange(kItems[static_cast<std::size_t>(k)], [this, k] { slotItemChanged(k); });
    }
}

// Pairs the number boxes and flag boxes with members, each number with its own limits. The combo
// boxes and skill boxes take no part: readUnit sets them directly, and boxSkills reads the skill
// boxes back.
void CEnemy::exchange(DataExchange& dx) {
    // The order in which a failing box is found.
    namespace unit = core::unitdefs;
    namespace enemy = core::enemydefs;
    dx.uint8(kExperience, m_experience, enemy::kExperience);
    dx.int16(kHorseHp, m_horseHp, unit::kHorseHitPoints);
    dx.int16(kHorseMaxHp, m_horseMaxHp, unit::kHorseMaxHitPoints);
    dx.uint8(kLevel, m_level, enemy::kLevel);
    for (std::size_t k = 0; k < 8; ++k) dx.uint8(kUses[k], m_uses[k], enemy::kUses);
    // Weapon levels, with small shields before dark.
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 10u, 12u, 13u})
        dx.int16(kLevels[i], m_levels[i], unit::kProficiencies[i]);
    dx.int16(kAgility, m_agility, unit::kAgility);
    dx.int16(kDefence, m_defence, unit::kDefence);
    dx.int16(kMagic, m_magic, unit::kMagic);
    dx.int16(kStrength, m_strength, unit::kStrength);
    dx.uint8(kMaxHp, m_maxHp, enemy::kMaxHitPoints);
    dx.uint8(kHp, m_hp, enemy::kHitPoints);
    for (std::size_t k = 0; k < 8; ++k) {
        dx.check(kEquipped[k], m_equipped[k]);
        dx.check(kDrop[k], m_drop[k]);
        dx.check(kLocked[k], m_locked[k]);
        dx.check(kSpecial[k], m_special[k]);
    }
    dx.check(kLightWound, m_lightWound);
    dx.check(kUnableToFight, m_unableToFight);
    dx.check(kUnknownStatus, m_unknownStatus);
}

// Replaces the list but not the unit shown: m_entry, m_shownChapter and the loaded bytes stay
// until a row is chosen.
void CEnemy::chooseChapter() {
    const int chapter = curSel(kChapter);
    if (chapter < 0) return;
    showControl(kMap, true);
    showControl(kRestoreChapter, true);
    auto* list = controlAs<QListWidget>(kEnemyList);
    {
        // Clearing changes the list's current row; without the blocker that would be signalled
        // while m_section and m_listChapter still describe the old list.
        const QSignalBlocker blocker(list);
        list->clear();
    }
    // Written before the message goes out, since delivery is synchronous and the message carries
    // no chapter.
    currentChapter() = static_cast<std::uint8_t>(chapter);
    // The map window, where there is one, follows the chapter.
    if (m_map) sendMessage(m_map, WM_MAP_CHAPTER);
    m_listChapter = chapter;
    // m_section must change together with m_listChapter, because rows and keys are resolved from
    // the pair. A section that cannot be read becomes an empty one, and so an empty list.
    m_section = core::readEnemySection(m_image.programDir(), text(kChapter).toStdString())
                    .value_or(core::EnemySection{});
    addStrings(kEnemyList, m_section.entries);
}

// Resolves a key without changing the page. The chapter in the address counts from 0 and must be a
// row of the chapter combo. For the chapter already listed m_section is used; for another one its
// section is read into a local copy.
std::optional<CEnemy::KeyEntry> CEnemy::entryOfKey(const QString& key) const {
    const auto address = core::parseUnitKey(key.toStdString());
    const auto* chapters = controlAs<QComboBox>(kChapter);
    if (!address || address->chapter < 0 || address->chapter >= chapters->count())
        return std::nullopt;
    const core::EnemySection section =
        address->chapter == m_listChapter
            ? m_section
            : core::readEnemySection(m_image.programDir(),
                                     chapters->itemText(address->chapter).toStdString())
                  .value_or(core::EnemySection{});
    const auto entry = section.entryAt(address->block, address->unit);
    if (!entry) return std::nullopt;
    return KeyEntry{address->chapter, *entry, section.entries[static_cast<std::size_t>(*entry)]};
}

bool CEnemy::chooseByKey(const QString& key) {
    // A key of no entry changes nothing, not even the chapter shown.
    const auto found = entryOfKey(key);
    if (!found) return false;
    // found->entry is a row of the found chapter's list, so that list has to be in place before
    // the row is selected.
    if (found->chapter != m_listChapter) {
        setCurSel(kChapter, found->chapter);
        chooseChapter();
    }
    controlAs<QListWidget>(kEnemyList)->setCurrentRow(found->entry);  // as a click: it loads
    // True means that the key names an entry; it is also returned when chooseEnemy could not load
    // the unit.
    return true;
}

// Chapter 9, counted from 0, with the key "c10-b1-u00" gives "第10章 C10-B1-U00" and the name. Key
// and name are put in by one arg call, so a percent sign in the name is not taken for a
// placeholder.
QString CEnemy::describeKey(const QString& key) const {
    const auto found = entryOfKey(key);
    if (!found) return {};
    return QStringLiteral("第%1章 %2 %3")
        .arg(found->chapter + 1)
        .arg(key.trimmed().toUpper(), QString::fromStdString(found->name).trimmed());
}

// m_entry is a row of m_shownChapter's list. With row 5 of chapter 2 shown and chapter 3 listed,
// row 5 would be a different unit, so the result is −1.
void CEnemy::revertSelection() {
    // Back on the enemy still shown, where the list shows its chapter; else no selection.
    setCurSel(kEnemyList, m_listChapter == m_shownChapter ? m_entry : -1);
}

// Hides the two buttons that act on a loaded unit. With m_entry at −1, a later revertSelection
// selects no row.
void CEnemy::unload() {
    m_entry = -1;
    m_shownChapter = -1;
    showControl(kConfirm, false);
    showControl(kChangePortrait, false);
    clearLoaded();
    update(kPortraitBox);
}

// Each step that can fail comes before the page changes, so every early return leaves the former
// unit loaded.
void CEnemy::chooseEnemy() {
    const int entry = curSel(kEnemyList);
    if (entry < 0) return;
    auto file = openImage(core::OpenMode::Read);
    if (!file) {
        revertSelection();
        return;
    }
    const auto place = m_section.locate(entry);
    const QString chapterName = text(kChapter);
    if (!place || !core::unitBlockIndex(m_listChapter, place->first)) {
        // No block for the entry's group: no unit can be found, nothing is loaded.
        ui().message(
            this,
            QString::fromUtf8(kNoBlockMessage).arg(chapterName).arg(place ? place->first + 1 : 0));
        revertSelection();  // as a failed load: the enemy shown stays, and the list says so
        return;
    }
    const auto bound = bindBlock(*file, m_listChapter, place->first);
    // The lookup goes by chapter, block and unit number, not by list row, so it fails when the
    // image's block has no such unit.
    const auto index =
        bound ? core::tables::unitsOf(*bound).indexOf({m_listChapter, place->first, place->second})
              : std::nullopt;
    if (!index) {
        // Group and unit count from 0 and are shown from 1: block 1, unit 12 in a block of 12
        // units is reported as group 2 with 12 units, number 13 not found. A block that could not
        // be bound is reported with 0 units.
        ui().message(this, QString::fromUtf8(kTooFewUnitsMessage)
                               .arg(chapterName)
                               .arg(place->first + 1)
                               .arg(bound ? bound->count : 0)
                               .arg(place->second + 1));
        revertSelection();
        return;
    }
    if (!readUnit(*file, *bound, *index)) {
        revertSelection();
        return;
    }
    // Set after the load has succeeded, because revertSelection relies on these to name the unit
    // really shown.
    m_entry = entry;
    m_shownChapter = m_listChapter;
    m_shownName = m_section.entries[static_cast<std::size_t>(entry)];
}

std::optional<core::tables::Table> CEnemy::bindBlock(core::ImageFile& file, int chapter,
                                                     int block) const {
    // The block's index picks the single block to bind. The image's base offset is passed beside
    // the reader, which therefore uses positions as they come; the reader in readUnit adds the
    // base itself.
    const auto index = core::unitBlockIndex(chapter, block);
    if (!index) return std::nullopt;
    const std::size_t only[] = {*index};
    return core::tables::bindEnemies(
        [&file](std::uint64_t at, std::span<std::uint8_t> out) { return file.read(at, out); },
        m_image.baseOffset(), m_image.programDir(), only);
}

// Goes by the chapter and block kept in m_unit, not by the list, which may show another chapter.
// If the image cannot be opened the page stays as it is; a unit no longer found or not readable is
// unloaded.
void CEnemy::reloadRecord() {
    if (!hasRecord()) return;
    auto file = openImage(core::OpenMode::Read);
    if (!file) return;
    // The unit found afresh where the page found it: an edit elsewhere may have moved it, or
    // taken it away (then nothing is shown, and nothing can be written to where it was).
    const auto bound = bindBlock(*file, m_unit.chapter, m_unit.block);
    const auto index =
        bound ? core::tables::unitsOf(*bound).indexOf(m_unit.address()) : std::nullopt;
    if (!index || !readUnit(*file, *bound, *index)) unload();
}

// Past the check of the records nothing returns false, so a failed read leaves members and
// controls untouched. `index` must be valid in `bound`, as it selects both the unit's description
// and its bytes.
bool CEnemy::readUnit(core::ImageFile& file, const core::tables::Table& bound, int index) {
    const std::uint64_t base = m_image.baseOffset();
    // The block's records as binding read them: nothing is read again.
    const auto records = core::tables::readTableData(
        bound, false, [&file, base](std::uint64_t at, std::span<std::uint8_t> out) {
            return file.read(base + at, out);
        });
    if (!records) return false;
    m_unit = core::tables::unitsOf(bound)[index];
    const auto bytes = records->record(index);
    m_unitBytes.assign(bytes.begin(), bytes.end());
    showControl(kConfirm, true);
    showControl(kChangePortrait, true);
    // Comes before takeUnitBytes, which works out the behaviour positions from recordPosition().
    setLoaded(base + m_unit.position);
    takeUnitBytes();
    for (std::size_t n = 0; n < m_behaviours.size(); ++n) {
        showControl(kBehaviours[n], m_behaviours[n].present);
        setCurSel(kBehaviours[n], m_behaviours[n].code);  // none for a code above 15
    }

    const core::EnemyValues v = core::decodeEnemy(m_record);
    setCurSel(kNameList, v.nameIndex);
    showUnit(v);
    m_level = static_cast<std::uint8_t>(v.level);
    m_hp = static_cast<std::uint8_t>(v.hitPoints);
    m_experience = static_cast<std::uint8_t>(v.experience);
    m_maxHp = static_cast<std::uint8_t>(v.maxHitPoints);
    m_unableToFight = v.unableToFight;
    m_lightWound = v.lightWound;
    m_unknownStatus = v.unknownStatus;
    for (int bit = 0; bit < core::SkillFlags::kBits; ++bit)
        setChecked(core::SkillFlags::checkBoxOfBit(bit), core::SkillFlags::test(v.skills, bit));
    for (std::size_t i = 0; i < m_levels.size(); ++i)
        m_levels[i] = static_cast<std::int16_t>(v.proficiencies[i]);
    for (std::size_t k = 0; k < 8; ++k) {
        const core::EnemySlot s = core::decodeEnemySlot(m_slots[k]);
        setCurSel(kItems[k], s.item);
        m_uses[k] = static_cast<std::uint8_t>(s.uses);
        m_drop[k] = s.drop;
        m_locked[k] = s.locked;
        m_special[k] = s.special;
    }
    update(kPortraitBox);

    // Abilities from the class as read; without a class there are none to show.
    const std::vector<std::uint8_t> cls = classRecord(file, v.classIndex);
    if (cls.empty()) {
        for (int id : kAbilities) setText(id, QStringLiteral("--"));
    } else {
        const core::StatArray stats = core::classStatsOf(cls);
        const core::StatArray a =
            core::abilities(stats, {v.maxHitPoints, v.strength, v.agility, v.defence, v.magic});
        // The labels in kAbilities put defence before agility, while the values passed to
        // abilities put agility first. Picking the results by named index keeps each number under
        // its own label.
        const int shown[5] = {a[core::kHitPointsStat], a[core::kStrengthStat],
                              a[core::kDefenceStat], a[core::kAgilityStat], a[core::kMagicStat]};
        for (std::size_t s = 0; s < 5; ++s)
            setText(kAbilities[s], QString::fromStdString(core::abilityText(shown[s])));
    }
    showValues();
    refreshEquipBoxes(file);  // from the same opening: one per enemy chosen
    // On success the caller's file is closed here, so it must not be used after readUnit returns
    // true.
    file.close();
    return true;
}

// Splits the joined bytes: the record comes first, then the slots at a fixed stride, slot 3
// starting at the record's size plus 3 strides. m_unit and m_unitBytes must belong to the same
// unit, as the behaviours are decoded from both.
void CEnemy::takeUnitBytes() {
    const core::tables::EnemyUnitValues unit = core::tables::decodeUnit(m_unit, m_unitBytes);
    std::copy_n(m_unitBytes.begin(), m_record.size(), m_record.begin());
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
        std::copy_n(m_unitBytes.begin() + static_cast<std::ptrdiff_t>(
                                              m_record.size() + k * core::unitrecord::kSlotStride),
                    m_slots[k].size(), m_slots[k].begin());
    }
    for (std::size_t n = 0; n < m_behaviours.size(); ++n) {
        core::BehaviourSlot& b = m_behaviours[n];
        b.present = unit.present[n];
        // A behaviour's offset is relative to the record, so the record's position is added. An
        // absent behaviour gets position 0 and code 0, and `present` tells it from a real code 0.
        b.position =
            b.present ? recordPosition() + static_cast<std::uint64_t>(m_unit.behaviourAt[n]) : 0;
        b.code = b.present ? unit.behaviours[n] : 0;
    }
}

// The reverse of the loop in readUnit: it starts from an empty field and takes each bit from its
// box, so it reflects the boxes as ticked now, not the record as loaded.
core::SkillFlags::Field CEnemy::boxSkills() const {
    core::SkillFlags::Field skills{};
    for (int bit = 0; bit < core::SkillFlags::kBits; ++bit)
        core::SkillFlags::set(skills, bit, isChecked(core::SkillFlags::checkBoxOfBit(bit)));
    return skills;
}

// When the image cannot be opened the equip boxes keep their former state.
void CEnemy::refreshEquipBoxes() {
    if (auto file = openImage(core::OpenMode::Read)) refreshEquipBoxes(*file);
}

// Uses the class selected in the combo, which may differ from the one loaded. The base method has
// to be named with UnitPage::, since the overloads here hide it.
void CEnemy::refreshEquipBoxes(core::ImageFile& file) {
    UnitPage::refreshEquipBoxes(slotTypes(file), classRecord(file, curSel(kClass)));
}

// Read from the boxes, so a tick not yet written back already counts. The values are matched by
// position: lance, great sword, fork.
core::GrantSkills CEnemy::shownGrants() const {
    return {isChecked(kLanceBox), isChecked(kGreatSwordBox), isChecked(kForkBox)};
}

}  // namespace orvane::gui
