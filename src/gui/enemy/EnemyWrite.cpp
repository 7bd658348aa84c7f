// What the user's edits on the enemy page do, the write-back and the chapter restore.
#include <QListWidget>
#include <cstdio>

#include "core/enemy/ChapterTable.h"
#include "core/lists/NameLists.h"
#include "core/unit/UnitRules.h"
#include "gui/dialog/ToolWindow.h"
#include "gui/dialog/UiServices.h"
#include "gui/dialog/WindowMessages.h"
#include "gui/enemy/Enemy.h"
#include "gui/enemy/Map.h"

namespace orvane::gui {

namespace {

// A chapter as everything else numbers it (the keys of the command line, the map files): from
// 1 in the order of the chapter list, then its name.
std::string chapterLabel(int chapter) {
    char number[16];
    std::snprintf(number, sizeof number, "C%02d", chapter + 1);
    return number + (" " + core::chapterNames()[static_cast<std::size_t>(chapter)]);
}

std::string trimmedName(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

using namespace enemyid;

void CEnemy::confirm() {
    if (!hasRecord()) return;
    // Every box is checked first: on any failure nothing is written.
    auto file = beginConfirm();
    if (!file) return;
    // The unit as read, with the page's values laid over it.
    core::tables::EnemyUnitValues unit = core::tables::decodeUnit(m_unit, m_unitBytes);
    core::EnemyValues& v = unit.unit;
    v = core::decodeEnemy(m_record);  // with the portrait chosen
    // A list without a selection (a stored value no entry stands for) leaves the value as read.
    if (const int name = curSel(kNameList); name >= 0) v.nameIndex = name;
    v.level = m_level;
    v.hitPoints = m_hp;
    v.experience = m_experience;
    v.maxHitPoints = m_maxHp;
    takeUnit(v, *file);
    v.unableToFight = m_unableToFight;
    v.lightWound = m_lightWound;
    v.unknownStatus = m_unknownStatus;
    v.skills = boxSkills();  // the six bits without a skill go back through their hidden boxes
    for (std::size_t i = 0; i < m_levels.size(); ++i) v.proficiencies[i] = m_levels[i];
    for (std::size_t k = 0; k < unit.slotEntries.size(); ++k)
        unit.slotEntries[k] = {shownItem(static_cast<int>(k)), m_uses[k], m_drop[k], m_locked[k],
                               m_special[k]};
    for (std::size_t n = 0; n < unit.behaviours.size(); ++n) {
        if (const int code = curSel(kBehaviours[n]); code >= 0) unit.behaviours[n] = code;
    }

    // The same encoder as the command line's apply: the unit's runs with their bytes.
    const std::vector<core::tables::RunWrite> runs =
        core::tables::unitEdit(m_unit, m_unitBytes, unit);
    std::vector<ImageWrite> writes;
    std::vector<std::uint8_t> written;
    for (const core::tables::RunWrite& run : runs) {
        writes.push_back({m_image.baseOffset() + run.region.offset, run.bytes});
        written.insert(written.end(), run.bytes.begin(), run.bytes.end());
    }
    // Named as the page lists the enemy: its chapter, then its entry in the enemy list.
    const std::string operation =
        "个体敌人修改：" + chapterLabel(m_shownChapter) + "　" + trimmedName(m_shownName);
    if (!writeImageOrTell(this, m_image, *file, writes, operation)) return;
    m_unitBytes = std::move(written);
    takeUnitBytes();
    m_horseChosen = false;
    markWritten();
}

void CEnemy::restoreChapter() {
    const int chapter = curSel(kChapter);
    if (chapter < 0) return;
    if (!ask(kRestoreChapterQuestion)) return;
    if (!restoreFromReference(core::tables::chapterBlocks(chapter),
                              "本章还原：" + chapterLabel(chapter)))
        return;
    // The first enemy of the chapter, read afresh; a chapter without a list shows none.
    if (controlAs<QListWidget>(kEnemyList)->count() == 0) {
        unload();
        return;
    }
    setCurSel(kEnemyList, 0);
    chooseEnemy();
}

void CEnemy::showMap() {
    // One map window: made the first time, shown again after it was closed.
    if (!m_map) m_map = new CMap(m_image.programDir(), window());
    showToolWindow(m_map, this);
    sendMessage(m_map, WM_MAP_CHAPTER);
}

}  // namespace orvane::gui
