/*
 * Runs the page for one ally of the image: choosing a row in the ally list reads its data, and the
 * boxes, lists and growth chart then show it. The constructor fills the lists and ties each
 * control to its handler. A load has two halves: load reads everything into a Loaded during one
 * opening of the image, then showLoaded copies it into the page's members and controls. The loaded
 * records stay behind as the base the chart's estimate starts from, with the boxes' current text
 * laid over them. An ally index below 0 means nothing has been loaded yet, and the handlers that
 * need an ally check for it.
 */
#include "gui/character/Character.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QListWidget>

#include "core/character/AllyEdit.h"
#include "core/character/AllyPeak.h"
#include "core/character/CharacterTable.h"
#include "core/lists/CharList.h"
#include "core/lists/NameLists.h"
#include "core/unit/GameReads.h"
#include "core/unit/UnitRules.h"
#include "gui/chart/GrowthChart.h"
#include "gui/dialog/ToolWindow.h"

namespace orvane::gui {

using namespace charid;
namespace chartable = core::chartable;

namespace {
constexpr int kSkills = core::SkillFlags::kSkills;
// The ranges of the boxes: the records' field lists.
namespace unit = core::unitdefs;
namespace ally = core::allydefs;
namespace growth = core::growthdefs;
}  // namespace

// Everything one load reads, in one opening of the image.
struct CCharacter::Loaded {
    int ally = 0;
    // Both have the image's base offset added already, so they can be passed to the file's read as
    // they are.
    std::uint64_t position = 0, growthPosition = 0;
    std::array<std::uint8_t, core::unitrecord::kBytes> record{};
    std::array<std::array<std::uint8_t, core::unitrecord::kSlotBytes>, 8> entries{};
    std::array<std::uint8_t, core::growthfield::kBytes> growth{};
    std::vector<std::uint8_t> currentClass;  // empty when the record names no class
    std::vector<std::uint8_t> peakClass;     // empty when the ally aims at its current class
    // The type of the item in each entry, looked up while the image is still open because
    // showLoaded has no file to ask.
    std::array<std::optional<int>, 8> slotTypes;
};

CCharacter::CCharacter(core::ImageContext& image, QWidget* parent)
    : UnitPage(characterTemplate(),
               {kClass, kHorse, kSlotItems, kEquipped, kPortraitBox, true, true}, image, parent) {
    setChoosers({kAllyList});
    // One rule for the two: the column is of the ally as loaded, the chart of the boxes as typed.
    for (int id : kPeaks) control(id)->setToolTip(QString::fromUtf8(kPeakColumnNote));
    // The name list is optional: when it cannot be read, kNameList gets no rows and the rest of
    // the page is built as usual.
    if (const auto names = core::readCharList(image.programDir(), core::kCharListNames))
        addStrings(kNameList, *names);
    // One list holds the ally names first and the skill names after them, split at kAllies. A row
    // of kAllyList is therefore the ally's index, and row 0 of kSkillList is the entry at kAllies.
    const auto& source = core::allyAndSkillNames();
    addStrings(kNamesSource, source);
    addStrings(kAllyList,
               std::vector<std::string>(source.begin(), source.begin() + chartable::kAllies));
    addStrings(kSkillList,
               std::vector<std::string>(source.begin() + chartable::kAllies, source.end()));
    addStrings(kClass, core::classNames());
    addStrings(kHorse, core::horseNames());
    for (int id : kSlotItems) addStrings(id, core::itemNames());
    for (int id : kLearnedSkills) addStrings(id, core::skillNames());

    addFindBar(kAllyList, [](int row) { return QString::number(row); });
    onSelChange(kAllyList, [this] { load(curSel(kAllyList)); });
    onClicked(kConfirm, [this] { confirm(); });
    onClicked(kRestore, [this] { restoreOne(); });
    onClicked(kRestoreAll, [this] { restoreAll(); });
    onClicked(kChangePortrait, [this] { changePortrait(); });
    onClicked(kBag, [this] { openBag(); });
    // Another class changes the equip boxes and the chart at once. The abilities and peaks are
    // left alone, since they describe the ally as loaded.
    onSelChange(kClass, [this] {
        // The record's skills as last read count here, not the list's.
        auto file = openImage(core::OpenMode::Read);
        if (!file) return;
        const auto types = slotTypes(*file);
        // Replaces the class taken from the ally's record; updateGrowthChart reads this member, so
        // it has to be set before the chart is redrawn.
        m_classRecord = classRecord(*file, curSel(kClass));
        refreshEquipBoxes(types, m_classRecord);
        updateGrowthChart();
    });
    onClicked(kMale, [this] { sexClicked(kMale); });
    onClicked(kFemale, [this] { sexClicked(kFemale); });
    for (int k = 0; k < 8; ++k) {
        onSelChange(kSlotItems[static_cast<std::size_t>(k)], [this, k] {
            slotItemChanged(k);
            // The bag button depends on the item in the third slot (k is 2), so changes in the
            // other slots need no check.
            if (k == 2) updateBagButton();
        });
    }
    // The chart follows every box its estimate reads, as it is typed.
    for (int id : {kLevel, kPersonalHp, kStrength, kDefence, kAgility, kMagic})
        onEditChange(id, [this] { updateGrowthChart(); });
    for (int id : kGrowthRates) onEditChange(id, [this] { updateGrowthChart(); });

    m_growthChartEntry = new QAction(QString::fromUtf8(kGrowthChartEntry), this);
    connect(m_growthChartEntry, &QAction::triggered, this, &CCharacter::showGrowthChart);
}

void CCharacter::contextMenuEvent(QContextMenuEvent* event) {
    m_growthChartEntry->setEnabled(m_ally >= 0);
    showContextMenu(event->globalPos(), {m_growthChartEntry});
}

void CCharacter::showGrowthChart() {
    if (m_ally < 0) return;
    // The chart window is made on first use and kept for later calls. If create gives none, the
    // member stays null and the next call tries again.
    if (!m_chart) {
        m_chart = CGrowthChart::create(this);
        if (!m_chart) return;
    }
    // Needed before showing: updateGrowthChart returns early while there is no chart, so nothing
    // typed before the window existed has reached it.
    updateGrowthChart();
    showToolWindow(m_chart, this);
}

// Draws the estimate for the ally as the page now stands. Does nothing without a chart or a loaded
// ally, so each handler can call it freely.
void CCharacter::updateGrowthChart() {
    if (!m_chart || m_ally < 0) return;
    // A box being typed into that holds no value in its range yet counts as last loaded.
    const auto box = [this](int id, int loaded, const core::FieldDef& def) {
        bool ok = false;
        const int v = text(id).trimmed().toInt(&ok);
        // Both ends of the range count as valid. With 12 loaded, a box that is emptied fails toInt
        // and counts as 12 until a usable number is typed.
        return ok && v >= def.min && v <= def.last() ? v : loaded;
    };
    // Starting from the loaded record gives every value without an override below its loaded
    // value.
    core::CharacterValues v = core::decodeCharacter(m_record);
    v.level = box(kLevel, v.level, ally::kLevel);
    v.personalHitPoints = box(kPersonalHp, v.personalHitPoints, ally::kPersonalHitPoints);
    v.strength = box(kStrength, v.strength, unit::kStrength);
    v.defence = box(kDefence, v.defence, unit::kDefence);
    v.agility = box(kAgility, v.agility, unit::kAgility);
    v.magic = box(kMagic, v.magic, unit::kMagic);
    core::GrowthValues g = core::decodeGrowth(m_growth);
    for (std::size_t s = 0; s < 5; ++s) {
        // The page lists the five stats in another order than the data: s counts the boxes, stat
        // the stored rates and their ranges. Mixing the two would give a rate to the wrong stat.
        const auto stat = static_cast<std::size_t>(kDataOfPageStat[s]);
        g.rates[stat] = box(kGrowthRates[s], g.rates[stat], core::growthdefs::kRates[stat]);
    }
    // The current class follows the class list, while the peak class stays the one read at the
    // last load.
    const core::PeakInputs in =
        core::allyPeakInputs(m_ally, v, g, m_classRecord, m_peakClassRecord);
    const std::string& name = core::allyAndSkillNames()[static_cast<std::size_t>(m_ally)];
    m_chart->showProjection(QString::fromStdString(name), core::projection(in));
}

// Ties each box to its member, with the allowed range where one is given. A new box needs its line
// here and its member filled in showLoaded.
void CCharacter::exchange(DataExchange& dx) {
    // In the order of the page, top to bottom and left to right.
    dx.int16(kHorseHp, m_horseHp, unit::kHorseHitPoints);
    dx.int16(kHorseMaxHp, m_horseMaxHp, unit::kHorseMaxHitPoints);
    dx.uint8(kLevel, m_level, ally::kLevel);
    dx.uint8(kExperience, m_experience, ally::kExperience);
    dx.uint8(kPersonalHp, m_personalHp, ally::kPersonalHitPoints);
    dx.int16(kStrength, m_strength, unit::kStrength);
    dx.int16(kDefence, m_defence, unit::kDefence);
    dx.int16(kAgility, m_agility, unit::kAgility);
    dx.int16(kMagic, m_magic, unit::kMagic);
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        dx.int16(kProficiencies[i], m_proficiencies[i], unit::kProficiencies[i]);
    for (std::size_t k = 0; k < 8; ++k) {
        // The first slot has a range of its own for the uses; the other seven share one.
        dx.uint8(kSlotUses[k], m_uses[k], k == 0 ? ally::kFirstSlotUses : ally::kSlotUses);
        dx.check(kEquipped[k], m_equipped[k]);
        dx.check(kLocked[k], m_locked[k]);
    }
    for (std::size_t r = 0; r < kGrowthRates.size(); ++r)
        dx.uint8(kGrowthRates[r], m_growthRates[r],
                 growth::kRates[static_cast<std::size_t>(kDataOfPageStat[r])]);
    for (std::size_t k = 0; k < kLearnedLevels.size(); ++k)
        dx.uint8(kLearnedLevels[k], m_learnedLevels[k], growth::kLearnedLevel);
    for (std::size_t i = 0; i < kProficiencyGrowths.size(); ++i)
        dx.uint8(kProficiencyGrowths[i], m_proficiencyGrowths[i], growth::kProficiencies[i]);
    dx.int16(kNameIndex, m_nameIndex);
    dx.int16(kRecordWord0, m_word0);
    dx.text(kPositionBox, m_positionText);
    dx.text(kGrowthBox, m_growthText);
}

core::SkillFlags::Field CCharacter::listSkills() const {
    core::SkillFlags::Field skills{};
    const auto* list = controlAs<QListWidget>(kSkillList);
    // Rows count from 0 and skills from 1, so row 0 stands for skill 1. The list must hold at
    // least kSkills rows, because item(e) is null past its end and is used unchecked.
    for (int e = 0; e < kSkills; ++e) {
        if (list->item(e)->isSelected())
            core::SkillFlags::set(skills, core::SkillFlags::bitOfSkill(e + 1), true);
    }
    return skills;
}

void CCharacter::load(int ally) {
    // Also catches the -1 of a list without a selection, before the index reaches the table.
    if (ally < 0 || ally >= chartable::kAllies) return;
    auto file = openImage(core::OpenMode::Read);
    if (!file) {
        // Nothing of the new ally was read: the list goes back to the ally still shown.
        setCurSel(kAllyList, m_ally);
        return;
    }
    const core::AllyRow& row = chartable::kRows[static_cast<std::size_t>(ally)];
    const std::uint64_t base = m_image.baseOffset();
    // The parts the confirm writes back, where the ally's edit places them.
    const core::AllyPlaces places = core::allyPlaces(ally);
    Loaded l;
    l.ally = ally;
    l.position = base + places.record;
    l.growthPosition = base + places.growth;
    file->read(l.position, l.record);
    for (std::size_t k = 0; k < l.entries.size(); ++k)
        file->read(base + places.itemSlots[k], l.entries[k]);
    file->read(l.growthPosition, l.growth);
    l.currentClass = classRecord(*file, core::decodeCharacter(l.record).classIndex);
    // The table stores the peak class plus one, keeping 0 for none: a 5 reads class 4, and a 0
    // leaves peakClass empty.
    if (row.peakClass != 0) l.peakClass = classRecord(*file, row.peakClass - 1);
    for (std::size_t k = 0; k < l.entries.size(); ++k)
        l.slotTypes[k] = itemType(*file, core::decodeSlot(l.entries[k]).item);
    // Everything the page needs is in l by now, so showLoaded works with the image closed.
    file->close();
    showLoaded(l);
}

// Makes the loaded ally the current one. m_ally and the raw records are set first because the
// steps below, such as updateBagButton and the decoding, read them.
void CCharacter::showLoaded(const Loaded& l) {
    m_ally = l.ally;
    setLoaded(l.position);
    m_record = l.record;
    m_slots = l.entries;
    m_growth = l.growth;
    m_growthPosition = l.growthPosition;
    for (int id : {kConfirm, kChangePortrait, kRestore}) showControl(id, true);

    const core::CharacterValues v = core::decodeCharacter(m_record);
    // Lower-case hexadecimal without a prefix, from the low 32 bits of the position: 0x1A2B
    // becomes "1a2b".
    m_positionText = QString::number(static_cast<std::uint32_t>(l.position), 16);
    // Held as a signed 16-bit number, so a stored 0xFFFF becomes -1.
    m_word0 = static_cast<std::int16_t>(core::characterfield::kRecordWord0.read(m_record));
    m_nameIndex = static_cast<std::int16_t>(v.nameIndex);
    setCurSel(kNameList, v.nameIndex);
    showUnit(v);
    m_level = static_cast<std::uint8_t>(v.level);
    m_experience = static_cast<std::uint8_t>(v.experience);
    m_personalHp = static_cast<std::uint8_t>(v.personalHitPoints);
    {
        // The whole selection at once: one change of the list's selection, not one per skill.
        auto* list = controlAs<QListWidget>(kSkillList);
        // With the list and its selection model both silenced, no handler runs halfway through.
        // The view is not told of the change either, which is why the viewport is repainted by
        // hand afterwards.
        const QSignalBlocker blocker(list);
        const QSignalBlocker modelBlocker(list->selectionModel());
        QItemSelection selection;
        for (int e = 0; e < kSkills; ++e) {
            if (!core::SkillFlags::test(v.skills, core::SkillFlags::bitOfSkill(e + 1))) continue;
            const QModelIndex index = list->model()->index(e, 0);
            selection.select(index, index);
        }
        // ClearAndSelect drops the previous ally's skills too; an ally without skills gives an
        // empty selection and leaves no row selected.
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        list->viewport()->update();
    }
    for (std::size_t i = 0; i < m_proficiencies.size(); ++i)
        m_proficiencies[i] = static_cast<std::int16_t>(v.proficiencies[i]);
    for (std::size_t k = 0; k < 8; ++k) {
        const core::SlotEntry s = core::decodeSlot(m_slots[k]);
        setCurSel(kSlotItems[k], s.item);
        m_uses[k] = static_cast<std::uint8_t>(s.uses);
        m_locked[k] = s.locked;
    }
    // Has to follow the loop above, since it reads the third slot's selection from the list.
    updateBagButton();
    update(kPortraitBox);

    // Abilities and peaks, from the class as loaded; they stay as they are until the next load.
    const core::GrowthValues g = core::decodeGrowth(m_growth);
    // Takes the classes from l: m_classRecord and m_peakClassRecord still belong to the ally shown
    // before and are replaced further down.
    const core::PeakInputs in = core::allyPeakInputs(l.ally, v, g, l.currentClass, l.peakClass);
    const core::StatArray& abilities = in.abilities;
    const auto peaks = core::peakRanges(in);
    for (std::size_t s = 0; s < 5; ++s) {
        const auto stat = static_cast<std::size_t>(kDataOfPageStat[s]);
        setText(kAbilities[s], QString::fromStdString(core::abilityText(abilities[stat])));
        setText(kPeaks[s], QString::fromStdString(core::peakText(peaks[stat])));
    }

    m_growthText = QString::number(static_cast<std::uint32_t>(m_growthPosition), 16);
    for (std::size_t s = 0; s < 5; ++s)
        m_growthRates[s] =
            static_cast<std::uint8_t>(g.rates[static_cast<std::size_t>(kDataOfPageStat[s])]);
    // A stored value other than 0 or 1 leaves both boxes unticked.
    setChecked(kMale, g.sex == 0);
    setChecked(kFemale, g.sex == 1);
    for (std::size_t i = 0; i < m_proficiencyGrowths.size(); ++i)
        m_proficiencyGrowths[i] = static_cast<std::uint8_t>(g.proficiencies[i]);
    for (std::size_t k = 0; k < 6; ++k) {
        m_learnedLevels[k] = static_cast<std::uint8_t>(g.learnedLevels[k]);
        setCurSel(kLearnedSkills[k], g.learnedSkills[k]);  // none for a stored byte 90–254
    }
    showValues();
    // The equip boxes and the chart come after these two assignments because they work from the
    // class records; the chart also reads the text of the boxes.
    m_classRecord = l.currentClass;
    m_peakClassRecord = l.peakClass;
    refreshEquipBoxes(l.slotTypes, m_classRecord);
    updateGrowthChart();
}

// Worked out from the skills selected in the list at this moment, so changes not yet written to
// the image count.
core::GrantSkills CCharacter::shownGrants() const { return core::grantSkillsOf(listSkills()); }

// Clears the opposite box, which keeps the two from being ticked together; the clicked box itself
// is not touched.
void CCharacter::sexClicked(int id) { setChecked(id == kMale ? kFemale : kMale, false); }

// Shows the button when the ally's table row names an inventory kind and the third slot holds
// kBagItem. Before any ally is loaded the kind counts as 0, which hides it.
void CCharacter::updateBagButton() {
    const int kind =
        m_ally >= 0 ? chartable::kRows[static_cast<std::size_t>(m_ally)].inventoryKind : 0;
    showControl(kBag, kind != 0 && curSel(kSlotItems[2]) == kBagItem);
}

}  // namespace orvane::gui
