// What the ally page writes: confirm, the two restores.
#include "core/character/AllyEdit.h"
#include "core/character/CharacterTable.h"
#include "core/unit/UnitRules.h"
#include "gui/character/Bag.h"
#include "gui/character/Character.h"

namespace orvane::gui {

using namespace charid;
namespace chartable = core::chartable;

void CCharacter::confirm() {
    if (m_ally < 0) return;
    // Every box is checked first: on any failure nothing at all is written, the growth record
    // included.
    auto file = beginConfirm();
    if (!file) return;

    // The record with the portrait the picker may have put into it, the slots and the growth
    // record as loaded; the inventory is the bag's.
    core::AllyBytes asRead;
    asRead.record = m_record;
    asRead.itemSlots = m_slots;
    asRead.growth = m_growth;
    core::AllyValues a = core::decodeAlly(asRead);
    core::CharacterValues& v = a.unit;
    // Lists without a selection (a stored value no entry stands for) leave the value as read.
    if (const int name = curSel(kNameList); name >= 0) v.nameIndex = name;
    v.level = m_level;
    v.experience = m_experience;
    v.personalHitPoints = m_personalHp;
    takeUnit(v, *file);
    v.skills = listSkills();
    for (std::size_t i = 0; i < m_proficiencies.size(); ++i)
        v.proficiencies[i] = m_proficiencies[i];
    for (std::size_t k = 0; k < 8; ++k)
        a.itemSlots[k] = {shownItem(static_cast<int>(k)), m_uses[k], m_locked[k]};

    core::GrowthValues& g = a.growth;
    for (std::size_t s = 0; s < 5; ++s)
        g.rates[static_cast<std::size_t>(kDataOfPageStat[s])] = m_growthRates[s];
    g.sex = isChecked(kMale) ? 0 : isChecked(kFemale) ? 1 : -1;
    for (std::size_t i = 0; i < m_proficiencyGrowths.size(); ++i)
        g.proficiencies[i] = m_proficiencyGrowths[i];
    for (std::size_t k = 0; k < 6; ++k) {
        g.learnedLevels[k] = m_learnedLevels[k];
        if (const int skill = curSel(kLearnedSkills[k]); skill >= 0) g.learnedSkills[k] = skill;
    }

    const core::AllyBytes written = core::encodeAlly(a, asRead);
    std::vector<ImageWrite> writes;
    for (core::ImageRun& run : core::allyRuns(m_ally, written))
        writes.push_back({m_image.baseOffset() + run.offset, std::move(run.bytes)});
    if (!writeImageOrTell(this, m_image, *file, writes,
                          "我军人物修改：人物 " + std::to_string(m_ally)))
        return;
    m_record = written.record;
    m_slots = written.itemSlots;
    m_growth = written.growth;
    m_horseChosen = false;
    markWritten();
}

void CCharacter::restoreOne() {
    // The ally the page shows, whatever the list says.
    if (m_ally < 0 || !hasRecord() || !recordStillCurrent()) return;
    // The ally's block and its growth record, as `orvane-cli restore allies` copies them.
    if (!restoreFromReference(core::tables::alliesTable().regions(m_ally),
                              "我军人物还原：人物 " + std::to_string(m_ally)))
        return;
    load(m_ally);
}

void CCharacter::restoreAll() {
    if (!ask(kRestoreAllAlliesQuestion)) return;
    if (!restoreFromReference(core::tables::alliesTable().restoreAll, "我军人物全部还原")) return;
    setCurSel(kAllyList, 0);
    load(0);
}

void CCharacter::openBag() {
    if (m_ally < 0) return;
    inventoryRequest() = {m_image.baseOffset() + core::allyPlaces(m_ally).inventory[0],
                          chartable::kRows[static_cast<std::size_t>(m_ally)].inventoryKind};
    CBag bag(m_image, this);
    // The page does not reload afterwards: the inventory has no box on it.
    if (bag.load()) bag.exec();
}

}  // namespace orvane::gui
