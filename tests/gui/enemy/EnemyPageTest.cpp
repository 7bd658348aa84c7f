// The enemy page on the demo data: chapters, enemies, what edits do, what the write-back writes,
// the chapter restore and the map window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <functional>

#include "core/class/ClassRecord.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/EnemyList.h"
#include "core/image/ImageFile.h"
#include "core/item/ItemRecord.h"
#include "core/journal/Journal.h"
#include "core/lists/NameLists.h"
#include "core/text/Gbk.h"
#include "gui/character/Face.h"
#include "gui/dialog/DialogUnits.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/WindowMessages.h"
#include "gui/enemy/Enemy.h"
#include "gui/enemy/EnemyPageFixture.h"
#include "gui/enemy/Map.h"
#include "support/InflatingPng.h"
#include "support/PageFixture.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::enemyid;
namespace core = orvane::core;
using Bytes = std::vector<std::uint8_t>;

TEST_F(EnemyPage, StartsWithChaptersAndNothingChosen) {
    EXPECT_EQ(page->controlAs<QComboBox>(kChapter)->count(), 41);
    EXPECT_EQ(page->curSel(kChapter), -1);
    EXPECT_EQ(page->controlAs<QListWidget>(kEnemyList)->count(), 0);
    for (int id : {kConfirm, kChangePortrait, kMap, kRestoreChapter, kNameList})
        EXPECT_FALSE(shown(id)) << id;
    for (int id : kBehaviours) EXPECT_TRUE(shown(id));
    EXPECT_EQ(page->text(kAbilities[0]), "00");
    EXPECT_FALSE(shown(1051));  // skill bit 30 has no skill: hidden
    // Labels of the boxes: the level's says 30 where the field takes 60, as the game's page did.
    QStringList labels;
    for (const QLabel* label : page->findChildren<QLabel*>()) labels << label->text();
    for (const char* text : {"等级[1,30]", "经验[0,99]", "MHP[0,100]", "HP[0,100]", "守备[-15,15]",
                             "俊敏[-15,15]", "骑乘马匹", "人物头像", "马HP[0,1010]", "职业"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
}

TEST_F(EnemyPage, ChoosingAChapterAndAnEnemyShowsTheUnit) {
    chapter(6);
    EXPECT_EQ(currentChapter(), 6);
    EXPECT_TRUE(shown(kMap));
    EXPECT_TRUE(shown(kRestoreChapter));
    const auto section = core::readEnemySection(home.path(), core::chapterNames()[6]);
    auto* list = page->controlAs<QListWidget>(kEnemyList);
    ASSERT_EQ(list->count(), static_cast<int>(section->entries.size()));
    EXPECT_TRUE(list->item(0)->text().startsWith("1-"));
    const int e = section->groupStarts[2];  // the first unit of block 2
    enemy(e);
    const std::uint64_t r = recordOf(6, e);
    const core::EnemyValues v = values(r);
    EXPECT_EQ(page->curSel(kClass), v.classIndex);
    EXPECT_EQ(page->text(kLevel), QString::number(v.level));
    EXPECT_EQ(page->text(kHp), QString::number(v.hitPoints));
    EXPECT_EQ(page->text(kStrength), QString::number(v.strength));
    EXPECT_EQ(page->isChecked(kUnableToFight), v.unableToFight);
    EXPECT_TRUE(shown(kConfirm));
    EXPECT_TRUE(shown(kChangePortrait));
    // Behaviour combos only for the found whose tags were found.
    auto file = core::ImageFile::open(demo, core::OpenMode::Read);
    const core::ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
        return file->read(at, out);
    };
    const core::BehaviourSlots found = core::findBehaviours(read, r);
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(shown(kBehaviours[n]), found[n].present) << n;
        if (found[n].present) {
            EXPECT_EQ(page->curSel(kBehaviours[n]), found[n].code);
        }
    }
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(page->grab().save(QString::fromLocal8Bit(dir) + "/enemy_page.png"));
    }
}

TEST_F(EnemyPage, AbilitiesFromTheClassAndNoneWithoutOne) {
    chapter(1);
    const std::uint64_t r = recordOf(1, 0);
    // Class strength 3 with a modifier of −5 shows 0; maximum HP 100 with 50 shows 150.
    const core::EnemyValues v = values(r);
    const std::uint64_t cls =
        core::classtable::kOffset + 100u * static_cast<unsigned>(v.classIndex);
    Bytes word = get(cls, 4);
    core::classfield::kStrength.write(word, 3);
    core::classfield::kHitPoints.write(word, 100);
    put(cls, word);
    Bytes rec = get(r, 66);
    core::unitfield::kStrength.write(rec, -5);
    core::enemyfield::kMaxHitPoints.write(rec, 50);
    put(r, rec);
    enemy(0);
    EXPECT_EQ(page->text(kAbilities[0]), "150");
    EXPECT_EQ(page->text(kAbilities[1]), " 0");
    rec[7] = 0;  // no class
    put(r, rec);
    enemy(1);
    enemy(0);
    EXPECT_EQ(page->curSel(kClass), -1);
    for (int id : kAbilities) EXPECT_EQ(page->text(id), "--");
}

TEST_F(EnemyPage, EntriesWithoutAUnitKeepTheEnemyShown) {
    // Chapter 0 has one block; its section here has two groups and more names than units.
    const std::string name = core::chapterNames()[0];
    core::writeGbkText(
        home.file("EnemyList.txt"),
        name + "\r\n////\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n/////\r\nx\r\n////////\r\n");
    chapter(0);
    // Before any enemy is shown, an entry without a unit leaves the page empty.
    enemy(8);  // group 2: chapter 0 has no second block
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_TRUE(scripted.messages[0].contains(QString::fromUtf8("第2组")));
    EXPECT_EQ(page->curSel(kEnemyList), -1);
    EXPECT_FALSE(shown(kConfirm));
    scripted.messages.clear();

    enemy(1);
    ASSERT_TRUE(scripted.messages.isEmpty());
    const std::uint64_t r = recordOf(0, 1);
    const QString level = page->text(kLevel);
    const int cls = page->curSel(kClass);
    const Bytes before = get(r, 256);
    for (int entry : {7, 8}) {  // the eighth unit of block 0 (the demo block holds fewer); group 2
        enemy(entry);
        ASSERT_EQ(scripted.messages.size(), 1);
        const QString message = scripted.messages.takeFirst();
        EXPECT_TRUE(message.contains(QString::fromStdString(name))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(entry == 7 ? "第1组" : "第2组")))
            << message.toStdString();
        // The enemy shown stays shown, and the list's selection goes back to it.
        EXPECT_EQ(page->curSel(kEnemyList), 1);
        EXPECT_EQ(page->shownEntry(), 1);
        EXPECT_EQ(page->text(kLevel), level);
        EXPECT_EQ(page->curSel(kClass), cls);
        EXPECT_TRUE(shown(kConfirm));
    }
    // A confirm writes the enemy shown, and only its edited field.
    type(kLevel, "33");
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    EXPECT_EQ(values(r).level, 33);
    Bytes expected = before;
    core::unitfield::kLevel.write(expected, 33);
    EXPECT_EQ(get(r, 256), expected);
}

TEST_F(EnemyPage, AHeldImageKeepsTheEnemyShown) {
    chapter(3);
    enemy(1);
    const QString level = page->text(kLevel);
    ForeignLock lock(demo);
    enemy(2);
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kImageMissingMessage));
    EXPECT_EQ(page->curSel(kEnemyList), 1);
    EXPECT_EQ(page->shownEntry(), 1);
    EXPECT_EQ(page->text(kLevel), level);
}

// A reload (after an undo, or on another image) finds the unit shown afresh by its chapter, block
// and place in the block, as its key names it; where the block no longer holds it, the page
// shows none, and nothing can be written where it was.
TEST_F(EnemyPage, AReloadFindsTheUnitByItsPlaceOrShowsNone) {
    chapter(0);
    const auto section = core::readEnemySection(home.path(), core::chapterNames()[0]);
    ASSERT_EQ(section->locate(1), (std::pair<int, int>{0, 1}));
    ASSERT_EQ(section->locate(2), (std::pair<int, int>{0, 2}));
    const std::uint64_t first = recordOf(0, 0), third = recordOf(0, 2);
    enemy(1);
    // The block's first unit tag gone: its second unit is the one its third was.
    put(first - 12, {'x', 'x', 'x', 'x'});
    page->refresh();
    EXPECT_EQ(page->text(kLevel), QString::number(values(third).level));
    type(kLevel, "44");
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    EXPECT_EQ(values(third).level, 44);
    // The block ends before its first unit: none is shown, and none written.
    const core::UnitBlock& block = core::kUnitBlocks[0];
    put(block.working, {'t', 'e', 'a', 'm'});
    const Bytes before = get(block.working, block.length);
    page->refresh();
    EXPECT_FALSE(shown(kConfirm));
    EXPECT_EQ(page->shownEntry(), -1);
    EXPECT_EQ(get(block.working, block.length), before);
}

TEST_F(EnemyPage, LevelAboveSixtyIsRefusedAndNothingWritten) {
    chapter(2);
    enemy(0);
    const std::uint64_t r = recordOf(2, 0);
    const Bytes before = get(r, 256);
    type(kLevel, "61");
    click(kConfirm);
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8("“请填入一个在1和60之间的整数。”"));
    EXPECT_EQ(QApplication::focusWidget(), page->control(kLevel));
    EXPECT_EQ(get(r, 256), before);
    type(kLevel, "60");  // above the label's 30: the game takes it
    click(kConfirm);
    EXPECT_EQ(values(r).level, 60);
}

TEST_F(EnemyPage, WrittenValuesReadBackAndOnlyTheirBitsMove) {
    chapter(4);
    enemy(0);
    const std::uint64_t r = recordOf(4, 0);
    const Bytes before = get(r, 66);
    type(kHp, "80");
    type(kExperience, "99");
    type(kStrength, "-2");
    type(kMaxHp, "100");
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    const core::EnemyValues v = values(r);
    EXPECT_EQ(v.hitPoints, 80);
    EXPECT_EQ(v.experience, 99);
    EXPECT_EQ(v.strength, -2);
    EXPECT_EQ(v.maxHitPoints, 100);
    // The demo records were written by the same encoder: only these fields' bytes moved.
    Bytes expected = before;
    core::enemyfield::kHitPoints.write(expected, 80);
    core::enemyfield::kExperience.write(expected, 99);
    core::unitfield::kStrength.write(expected, -2);
    core::enemyfield::kMaxHitPoints.write(expected, 100);
    EXPECT_EQ(get(r, 66), expected);
    enemy(1);
    enemy(0);
    EXPECT_EQ(page->text(kHp), "80");
    EXPECT_EQ(page->text(kExperience), "99");
}

TEST_F(EnemyPage, EquipBoxesFollowTheirRules) {
    chapter(5);
    enemy(0);
    const int sword = itemOfType(1), shield = itemOfType(18), accessory = itemOfType(23);
    choose(kItems[0], sword);
    choose(kItems[1], shield);
    choose(kItems[2], accessory);
    choose(kItems[3], sword);
    // Whatever is shown, ticking follows the categories.
    for (int k : {0, 1, 2, 3}) page->setChecked(kEquipped[static_cast<std::size_t>(k)], false);
    page->setChecked(kEquipped[1], true);
    page->setChecked(kEquipped[0], true);
    page->controlAs<QCheckBox>(kEquipped[2])->click();  // the accessory unticks the shield
    EXPECT_FALSE(page->isChecked(kEquipped[1]));
    EXPECT_TRUE(page->isChecked(kEquipped[0]));
    page->controlAs<QCheckBox>(kEquipped[1])->click();  // and the reverse
    EXPECT_FALSE(page->isChecked(kEquipped[2]));
    // Two ticked weapons: the later row is written, the shield slot stays 0.
    page->setChecked(kEquipped[1], false);
    page->setChecked(kEquipped[3], true);
    click(kConfirm);
    const core::EnemyValues v = values(recordOf(5, 0));
    EXPECT_EQ(v.equipped.weapon, 4);
    EXPECT_EQ(v.equipped.shield, 0);
    // The empty item hides and unticks its box and empties its uses.
    choose(kItems[3], 0);
    EXPECT_FALSE(shown(kEquipped[3]));
    EXPECT_FALSE(page->isChecked(kEquipped[3]));
    EXPECT_EQ(page->text(kUses[3]), "0");
    choose(kItems[3], sword);
    EXPECT_EQ(page->text(kUses[3]), QString::number(quantity(sword)));
}

// An item the class cannot equip is never written as equipped: the refresh unticks its hidden
// box, and a later failing take (a horse HP out of range) must not bring the tick back.
TEST_F(EnemyPage, AnUntickedHiddenBoxStaysUntickedAfterAFailingTake) {
    const std::vector<std::pair<const char*, std::function<void(EnemyPage&)>>> failingTakes = {
        {"another row's item", [](EnemyPage& t) { t.choose(kItems[4], t.itemOfType(23)); }},
        {"a horse", [](EnemyPage& t) { t.choose(kHorse, 2); }},
    };
    chapter(5);
    const std::uint64_t r = recordOf(5, 0);
    for (const auto& [name, failingTake] : failingTakes) {
        SCOPED_TRACE(name);
        // The unit's class equips no weapon; slot 1 holds a sword and the record names it.
        core::EnemyValues v = values(r);
        const std::uint64_t cls =
            core::classtable::kOffset + 100u * static_cast<unsigned>(v.classIndex);
        Bytes classRecord = get(cls, 41);
        core::classfield::kWeaponTypes.write(classRecord, 0);
        put(cls, classRecord);
        Bytes record = get(r, 66);
        v.equipped.weapon = 1;
        core::encodeEnemy(v, std::span<std::uint8_t, 66>(record.data(), 66));
        Bytes slot = get(r + core::unitrecord::kSlotsAt, core::unitrecord::kSlotBytes);
        core::encodeEnemySlot(
            {itemOfType(1), 5, false, false, false},
            std::span<std::uint8_t, core::unitrecord::kSlotBytes>(slot.data(), slot.size()));
        put(r, record);
        put(r + core::unitrecord::kSlotsAt, slot);
        enemy(1);
        enemy(0);
        ASSERT_FALSE(shown(kEquipped[0]));
        ASSERT_FALSE(page->isChecked(kEquipped[0]));

        type(kHorseHp, "2000");
        failingTake(*this);
        ASSERT_EQ(scripted.messages.size(), 1);
        scripted.messages.clear();
        EXPECT_FALSE(page->isChecked(kEquipped[0]));
        type(kHorseHp, "0");
        type(kHorseMaxHp, "0");
        click(kConfirm);
        EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        EXPECT_EQ(values(r).equipped.weapon, 0);
    }
}

TEST_F(EnemyPage, HorseAndQuantityAboveTheRange) {
    chapter(7);
    enemy(0);
    choose(kHorse, 3);
    const int hp = 10 * quantity(519);
    EXPECT_EQ(page->text(kHorseHp), QString::number(hp));
    EXPECT_EQ(page->text(kHorseMaxHp), QString::number(hp));
    // An item of quantity 120 puts 120 into its box, which the write-back refuses.
    Bytes item = get(core::itemtable::kOffset + 56u * 29, 56);
    core::itemfield::kQuantity.write(item, 120);
    put(core::itemtable::kOffset + 56u * 29, item);
    choose(kItems[5], 30);
    EXPECT_EQ(page->text(kUses[5]), "120");
    const std::uint64_t r = recordOf(7, 0);
    const Bytes before = get(r, 256);
    click(kConfirm);
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8("“请填入一个在0和101之间的整数。”"));
    EXPECT_EQ(get(r, 256), before);
}

TEST_F(EnemyPage, BehaviourCodesGoToTheirTags) {
    // Find a unit with a behaviour slot present and one absent.
    for (int c = 0; c < 41; ++c) {
        chapter(c);
        for (int e = 0; e < page->controlAs<QListWidget>(kEnemyList)->count(); ++e) {
            enemy(e);
            int present = -1;
            for (int n = 0; n < 8; ++n) {
                if (shown(kBehaviours[static_cast<std::size_t>(n)])) present = n;
            }
            if (present < 0) continue;
            const std::uint64_t r = recordOf(c, e);
            auto file = core::ImageFile::open(demo, core::OpenMode::Read);
            const core::ReadAt read = [&](std::uint64_t at, std::span<std::uint8_t> out) {
                return file->read(at, out);
            };
            const core::BehaviourSlots found = core::findBehaviours(read, r);
            file.reset();
            const Bytes around = get(r, 1000);
            choose(kBehaviours[static_cast<std::size_t>(present)], 9);
            click(kConfirm);
            EXPECT_EQ(get(found[static_cast<std::size_t>(present)].position, 1), Bytes{9});
            // Nothing else beyond the record and its found changed.
            Bytes after = get(r, 1000);
            after[found[static_cast<std::size_t>(present)].position - r] =
                around[found[static_cast<std::size_t>(present)].position - r];
            EXPECT_TRUE(std::equal(after.begin() + 240, after.end(), around.begin() + 240));
            return;
        }
    }
    FAIL() << "no unit with a behaviour entry";
}

// A behaviour tag inside the record (bytes 20–23) puts its code at record byte 30, among the
// weapon levels: the code is written last, so the byte ends as the code whichever box changed.
TEST_F(EnemyPage, ABehaviourCodeInsideTheRecordEndsAsTheCode) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> edits;
        int combo;  // the entry chosen in the first behaviour combo, or -1 to leave it
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"bow and crossbow edited, combo left", {{1026, "84"}, {1012, "500"}}, -1, 0x09},
        {"one level edited, combo left", {{1023, "7"}}, -1, 0x09},
        {"level and combo edited", {{1026, "84"}}, 4, 0x04},
        {"nothing but the combo", {}, 12, 0x0C},
    };
    chapter(4);
    enemy(0);
    const std::uint64_t r = recordOf(4, 0);
    // A slot the unit has no tag for gets its tag inside the record.
    std::size_t slot = 0;
    while (slot < 8 && shown(kBehaviours[slot])) ++slot;
    ASSERT_LT(slot, 8u);
    const Bytes tag{'C', 'P', '2', static_cast<std::uint8_t>('1' + slot)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(r + 20, tag);
        put(r + 30, {0x09});
        enemy(1);
        enemy(0);
        ASSERT_TRUE(shown(kBehaviours[slot]));
        ASSERT_EQ(page->curSel(kBehaviours[slot]), 9);
        for (const auto& [id, text] : c.edits) type(id, QString::fromUtf8(text));
        if (c.combo >= 0) choose(kBehaviours[slot], c.combo);
        click(kConfirm);
        EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        EXPECT_EQ(get(r + 30, 1), Bytes{c.expected});
    }
}

TEST_F(EnemyPage, PortraitAndWriteBackAfterAnotherChapter) {
    chapter(8);
    enemy(2);
    const std::uint64_t r = recordOf(8, 2);
    chosenPortrait() = 444;
    EXPECT_TRUE(page->userMessage(WM_PORTRAIT_ENEMY));
    chapter(12);  // no enemy chosen there: the write-back writes the enemy read last
    type(kLevel, "33");
    click(kConfirm);
    EXPECT_EQ(values(r).portrait, 444);
    EXPECT_EQ(values(r).level, 33);
    // The journal (and so the undo question) names it as the page lists it, the chapter
    // numbered as the keys of the command line and the map files number it.
    const auto entries = core::journal::readAll(home.path(), demo, false);
    ASSERT_FALSE(entries.empty());
    const auto section = core::readEnemySection(home.path(), core::chapterNames()[8]);
    std::string name = section->entries[2];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_EQ(entries.back().operation,
              "个体敌人修改：C09 " + core::chapterNames()[8] + "　" + name);
}

TEST_F(EnemyPage, ChapterRestoreCopiesEveryBlockOfTheChapter) {
    chapter(9);
    enemy(0);
    std::vector<const core::UnitBlock*> blocks;
    for (const core::UnitBlock& b : core::kUnitBlocks) {
        if (b.chapter == 9) blocks.push_back(&b);
    }
    ASSERT_EQ(blocks.size(), 13u);
    for (const auto* b : blocks) put(b->working + 12 + 8, {0x3F});  // every block's first level
    scripted.yesNoAnswers = {false};
    click(kRestoreChapter);
    EXPECT_EQ(scripted.messages.last(), QString::fromUtf8(kRestoreChapterQuestion));
    EXPECT_EQ(get(blocks[5]->working + 20, 1), Bytes{0x3F});
    scripted.yesNoAnswers = {true};
    click(kRestoreChapter);
    for (const auto* b : blocks)
        EXPECT_EQ(get(b->working, b->length), get(b->reference, b->length)) << b->block;
    EXPECT_EQ(page->curSel(kEnemyList), 0);
    EXPECT_EQ(page->shownEntry(), 0);
    EXPECT_TRUE(shown(kConfirm));

    // A chapter without a list: restored, then nothing is shown.
    core::writeGbkText(home.file("EnemyList.txt"), "nothing\r\n");
    chapter(10);
    scripted.yesNoAnswers = {true};
    click(kRestoreChapter);
    EXPECT_EQ(page->shownEntry(), -1);
    EXPECT_FALSE(shown(kConfirm));
}

TEST_F(EnemyPage, TheMapWindowFollowsTheChapter) {
    chapter(0);
    EXPECT_EQ(page->mapWindow(), nullptr);  // no window: a chapter choice sends nothing
    click(kMap);
    CMap* map = page->mapWindow();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->windowTitle(), "MAP");
    const auto picture = [&] {
        return map->controlAs<QLabel>(mapid::kPicture)->pixmap().toImage();
    };
    EXPECT_EQ(picture(), QPixmap::fromImage(chapterMap(home.path(), 0)).toImage());
    chapter(40);
    EXPECT_EQ(map->shownChapter(), 40);
    EXPECT_EQ(picture(), QPixmap::fromImage(chapterMap(home.path(), 40)).toImage());
    // Never over the chapter combo (the small test screen has no room beside the page).
    QWidget* combo = page->control(kChapter);
    EXPECT_FALSE(
        map->frameGeometry().intersects(QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size())));
    // Closed, then "地图" shows the same window again, still following the chapter; Enter
    // and Escape both close it.
    QTest::keyClick(map, Qt::Key_Return);
    EXPECT_FALSE(map->isVisible());
    click(kMap);
    EXPECT_TRUE(map->isVisible());
    QTest::keyClick(map, Qt::Key_Escape);
    EXPECT_FALSE(map->isVisible());
    chapter(12);
    click(kMap);
    EXPECT_EQ(page->mapWindow(), map);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->shownChapter(), 12);
    // Dragging the picture moves the window.
    const QPoint start = map->pos();
    QWidget* label = map->control(mapid::kPicture);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), map->mapToGlobal(QPointF(50, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(90, 70), map->mapToGlobal(QPointF(90, 70)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(90, 70),
                        map->mapToGlobal(QPointF(90, 70)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(map, &release);
    EXPECT_EQ(map->pos(), start + QPoint(40, 20));
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(map->grab().save(QString::fromLocal8Bit(dir) + "/map_window.png"));
    }
}

TEST_F(EnemyPage, UserMapsReplaceTheGeneratedOnes) {
    QDir().mkpath(QString::fromStdString(home.file("maps")));
    QImage mine(240, 180, QImage::Format_RGB32);
    mine.fill(Qt::magenta);
    ASSERT_TRUE(mine.save(QString::fromStdString(home.file("maps/05.png"))));
    EXPECT_EQ(chapterMap(home.path(), 4).pixelColor(10, 10), QColor(Qt::magenta));
    EXPECT_NE(chapterMap(home.path(), 5).pixelColor(10, 10), QColor(Qt::magenta));
    for (int c = 0; c < kChapterMaps; ++c) {
        const QImage m = chapterMap(home.path(), c);
        if (c == 4) continue;
        EXPECT_GE(m.width(), 203);
        EXPECT_LE(m.width(), 500);
        EXPECT_GE(m.height(), 163);
        EXPECT_LE(m.height(), 335);
        EXPECT_EQ(m.format(), QImage::Format_Indexed8) << c;
    }
}

// A user map larger than the largest size taken is passed over with one message naming the
// file and the largest size, at the first chapter change that shows it and not again; a map
// of the largest size is shown.
TEST_F(EnemyPage, TooLargeUserMapsAreNamedOnceAndTheGeneratedOneShown) {
    QDir().mkpath(QString::fromStdString(home.file("maps")));
    QImage huge(6000, 6000, QImage::Format_Mono);  // 1 bit a pixel: small to make and to save
    huge.fill(0);
    ASSERT_TRUE(huge.save(QString::fromStdString(home.file("maps/03.png"))));
    QImage largest(kLargestMap, QImage::Format_Mono);
    largest.fill(1);
    ASSERT_TRUE(largest.save(QString::fromStdString(home.file("maps/04.png"))));
    EXPECT_EQ(chapterMap(home.path(), 3).size(), kLargestMap);

    // A small file whose body inflates to a gigabyte is passed over before it is decoded.
    writeAll(home.file("maps/05.png"), inflatingPng({333, 223}));
    QString bomb;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(chapterMap(home.path(), 4, &bomb), QImage(QStringLiteral(":/maps/05.png")));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(bomb.contains(QStringLiteral("无法读取"))) << bomb.toStdString();

    QString note;
    const QImage shown = chapterMap(home.path(), 2, &note);
    EXPECT_EQ(shown, QImage(QStringLiteral(":/maps/03.png")));
    EXPECT_TRUE(note.contains(QString::fromStdString(home.file("maps/03.png"))))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("6000 × 6000"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("4096 × 4096"))) << note.toStdString();

    chapter(2);
    click(kMap);
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], note);
    chapter(3);
    chapter(2);
    EXPECT_EQ(scripted.messages.size(), 1);  // once
}

// The portrait's frame lies clear of every control around it.
TEST_F(EnemyPage, ThePortraitFrameTouchesNoControl) {
    const QRect frame = CEnemy::kPortraitBox.adjusted(-2, -2, 1, 1);
    for (const ControlSpec& c : enemyTemplate().controls) {
        if (c.id == kNoId || c.kind == ControlKind::GroupBox) continue;
        EXPECT_FALSE(frame.intersects(page->control(c.id)->geometry())) << c.id;
    }
    for (const char* label : {"实际能力", "MHP"}) {
        for (const ControlSpec& c : enemyTemplate().controls) {
            if (c.caption && QString::fromUtf8(c.caption) == QString::fromUtf8(label)) {
                EXPECT_GT(dialogUnitsToPixels(c.x), frame.right()) << label;
            }
        }
    }
}

// The boxes take their ranges from the records' field lists, the same the command line checks
// against: one past each end is refused with that range, and nothing is written.
TEST_F(EnemyPage, EveryRangedBoxRefusesOnePastItsFieldsRange) {
    namespace unit = core::unitdefs;
    namespace enemydefs = core::enemydefs;
    std::vector<RangedBox> boxes = {
        {kExperience, enemydefs::kExperience},
        {kHorseHp, unit::kHorseHitPoints},
        {kHorseMaxHp, unit::kHorseMaxHitPoints},
        {kLevel, enemydefs::kLevel},
        {kAgility, unit::kAgility},
        {kDefence, unit::kDefence},
        {kMagic, unit::kMagic},
        {kStrength, unit::kStrength},
        {kMaxHp, enemydefs::kMaxHitPoints},
        {kHp, enemydefs::kHitPoints},
    };
    for (int id : kUses) boxes.push_back({id, enemydefs::kUses});
    for (std::size_t i = 0; i < kLevels.size(); ++i)
        boxes.push_back({kLevels[i], unit::kProficiencies[i]});
    chapter(2);
    enemy(0);
    const std::uint64_t r = recordOf(2, 0);
    const Bytes before = get(r, 256);
    expectRangesRefused(kConfirm, boxes);
    EXPECT_EQ(get(r, 256), before);
}

TEST_F(EnemyPage, EveryDropDownHoldsItsFieldsList) {
    std::vector<ListBox> boxes = {{kClass, core::unitdefs::kClass},
                                  {kHorse, core::unitdefs::kHorse}};
    // The item boxes write a few entries with their group letter: the same entries, other texts.
    for (int id : kItems) boxes.push_back({id, core::unitdefs::kSlotItem, false});
    for (int id : kBehaviours) boxes.push_back({id, core::enemydefs::kBehaviour});
    expectListsOf(boxes);
}

// No text of the page runs into a frame it does not lie in: every static text that meets a
// group box lies wholly inside it, and holds its text.
TEST_F(EnemyPage, NoTextTouchesAFrameItIsNotIn) {
    const QList<QGroupBox*> frames = page->findChildren<QGroupBox*>();
    ASSERT_FALSE(frames.isEmpty());
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible() || !label->pixmap().isNull()) continue;
        const QRect text = label->geometry();
        for (const QGroupBox* frame : frames) {
            const QRect box = frame->geometry();
            if (frame->isAncestorOf(label) || !text.intersects(box.adjusted(-1, -1, 1, 1)))
                continue;
            EXPECT_TRUE(box.contains(text)) << label->text().toStdString() << " meets the frame "
                                            << frame->title().toStdString();
        }
    }
    const auto found = page->findChildren<QLabel*>();
    const auto ability = std::find_if(found.begin(), found.end(), [](const QLabel* l) {
        return l->text() == QStringLiteral("实际能力");
    });
    ASSERT_NE(ability, found.end());
    EXPECT_LE((*ability)->fontMetrics().horizontalAdvance((*ability)->text()), (*ability)->width());
}
