// What the ally page writes: confirm, the two restores.
#include "core/character/CharacterTable.h"
#include "core/unit/UnitRules.h"
#include "gui/character/Bag.h"
#include "gui/character/Character.h"

namespace orvane::gui {

using namespace charid;
namespace chartable = core::chartable;

namespace {

template <std::size_t N>
std::vector<std::uint8_t> bytesOf(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}
}  // namespace

void CCharacter::confirm() {
    if (m_ally < 0) return;
    // Every box is checked first: on any failure nothing at all is written, the growth record
    // included.
    auto file = beginConfirm();
    if (!file) return;

    core::CharacterValues v = core::decodeCharacter(m_record);
    // Lists without a selection (a stored value no entry stands for) leave the value as read.
    if (const int name = curSel(kNameList); name >= 0) v.nameIndex = name;
    v.level = m_level;
    v.experience = m_experience;
    v.personalHitPoints = m_personalHp;
    takeUnit(v, *file);
    v.skills = listSkills();
    for (std::size_t i = 0; i < m_proficiencies.size(); ++i)
        v.proficiencies[i] = m_proficiencies[i];
    auto record = m_record;
    core::encodeCharacter(v, record);

    auto entries = m_slots;
    for (std::size_t k = 0; k < 8; ++k)
        core::encodeSlot({shownItem(static_cast<int>(k)), m_uses[k], m_locked[k]}, entries[k]);

    core::GrowthValues g = core::decodeGrowth(m_growth);
    for (std::size_t s = 0; s < 5; ++s)
        g.rates[static_cast<std::size_t>(kDataOfPageStat[s])] = m_growthRates[s];
    g.sex = isChecked(kMale) ? 0 : isChecked(kFemale) ? 1 : -1;
    for (std::size_t i = 0; i < m_proficiencyGrowths.size(); ++i)
        g.proficiencies[i] = m_proficiencyGrowths[i];
    for (std::size_t k = 0; k < 6; ++k) {
        g.learnedLevels[k] = m_learnedLevels[k];
        if (const int skill = curSel(kLearnedSkills[k]); skill >= 0) g.learnedSkills[k] = skill;
    }
    auto growth = m_growth;
    core::encodeGrowth(g, growth);

    std::vector<ImageWrite> writes{{recordPosition(), bytesOf(record)}};
    for (std::size_t k = 0; k < 8; ++k) {
        writes.push_back(
            {recordPosition() + core::unitrecord::kSlotsAt + k * core::unitrecord::kSlotStride,
             bytesOf(entries[k])});
    }
    writes.push_back({m_growthPosition, bytesOf(growth)});
    if (!writeImageOrTell(this, m_image, *file, writes,
                          "我军人物修改：人物 " + std::to_string(m_ally)))
        return;
    m_record = record;
    m_slots = entries;
    m_growth = growth;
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
    inventoryRequest() = {recordPosition() + chartable::kInventoryAt,
                          chartable::kRows[static_cast<std::size_t>(m_ally)].inventoryKind};
    CBag bag(m_image, this);
    // The page does not reload afterwards: the inventory has no box on it.
    if (bag.load()) bag.exec();
}

}  // namespace orvane::gui
