// The ally page on the demo data: what it shows, what its handlers do, the bytes it writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <functional>

#include "core/character/AllyPeak.h"
#include "core/character/CharacterTable.h"
#include "core/class/ClassRecord.h"
#include "core/demo/DemoCharList.h"
#include "core/demo/DemoImage.h"
#include "core/item/ItemRecord.h"
#include "core/journal/Undo.h"
#include "core/lists/NameLists.h"
#include "core/unit/UnitRules.h"
#include "gui/art/PortraitArt.h"
#include "gui/character/AllyPageFixture.h"
#include "gui/character/Character.h"
#include "gui/character/Face.h"
#include "gui/dialog/ImageAccess.h"
#include "gui/dialog/WindowMessages.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::charid;
namespace core = orvane::core;
namespace chartable = core::chartable;

// Works the ally page as a user would and compares its controls with the bytes of the demo image.
// A test picks an ally to load it, changes boxes so that the page's handlers run, and clicks
// confirm or restore; expected values come from the image, from the core's decoders or from bits
// set by hand. The page keeps state from the last load, so a test that writes to the image
// directly must pick the ally again, or refresh, before the page can show it. Until an ally is
// picked the buttons that act on one are hidden.
TEST_F(AllyPage, StartsWithTheAlliesAndNothingLoaded) {
    auto* list = page->controlAs<QListWidget>(kAllyList);
    ASSERT_EQ(list->count(), 35);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("リース"));
    EXPECT_EQ(page->controlAs<QListWidget>(kSkillList)->count(), 90);
    EXPECT_EQ(page->controlAs<QComboBox>(kNameList)->count(), 1566);
    for (int id :
         {kConfirm, kChangePortrait, kRestore, kBag, kNamesSource, kNameList, kNameIndex,
          kRecordWord0, kPositionBox, kGrowthBox, kPositionLabel, kGrowthLabel, kNameLabel})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(shown(kRestoreAll));
    EXPECT_EQ(page->text(kLevel), "0");
    EXPECT_TRUE(scripted.messages.isEmpty());
    // Labels of the boxes, caption and range as the fields state them.
    QStringList labels;
    for (const QLabel* label : page->findChildren<QLabel*>()) labels << label->text();
    for (const char* text :
         {"等级[1,30]", "经验[0,99]", "生命[0,50]", "筋力[-15,15]", "魔力[-15,15]", "骑乘马匹",
          "人物头像", "马匹生命值[0,1010]", "登场职业"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
}

TEST_F(AllyPage, LoadShowsRecordSlotsGrowthAbilitiesAndPeaks) {
    pick(3);
    // The expected values come from the core's decoder and not from literals, so they follow the
    // demo data. The span has a fixed length: the record must hold at least 66 bytes.
    const core::CharacterValues v =
        core::decodeCharacter(std::span<const std::uint8_t, 66>(record(3).data(), 66));
    EXPECT_EQ(page->shownAlly(), 3);
    EXPECT_EQ(page->curSel(kClass), v.classIndex);
    EXPECT_EQ(page->text(kLevel), QString::number(v.level));
    EXPECT_EQ(page->text(kStrength), QString::number(v.strength));
    EXPECT_EQ(page->curSel(kNameList), v.nameIndex);
    EXPECT_EQ(page->text(kPositionBox), QString::number(row(3).recordOffset, 16));
    // Index 2 is the third slot, the one that decides whether the inventory button shows.
    EXPECT_EQ(page->curSel(kSlotItems[2]), kBagItem);
    EXPECT_TRUE(shown(kBag));
    EXPECT_TRUE(shown(kConfirm));
    EXPECT_TRUE(page->isChecked(kFemale));
    EXPECT_FALSE(page->isChecked(kMale));
    // Ability: class stat + modifier, as "%2d"; peak as "%2d-%2d".
    EXPECT_EQ(page->text(kAbilities[0]).size(), 2);
    EXPECT_TRUE(page->text(kPeaks[1]).contains('-'));
    // A picture is saved only when the variable names a directory; an ordinary run skips this.
    if (const QByteArray dir = qgetenv("ORVANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(page->grab().save(QString::fromLocal8Bit(dir) + "/ally_page.png"));
    }
}

// The growth projection of every demo ally ends at the peaks the page shows.
TEST_F(AllyPage, TheProjectionEndsAtThePagesPeaks) {
    for (int ally = 0; ally < chartable::kAllies; ++ally) {
        SCOPED_TRACE(ally);
        pick(ally);
        const Bytes r = record(ally), g = growth(ally);
        const core::CharacterValues v =
            core::decodeCharacter(std::span<const std::uint8_t, 66>(r.data(), 66));
        // Class records are 100 bytes long, so index 3 lies 300 bytes into the table. An index
        // outside 0 to 243 gives empty bytes, which stand for no class.
        auto classBytes = [&](int index) {
            return index < 0 || index >= 244
                       ? Bytes{}
                       : get(core::classtable::kOffset + static_cast<std::uint64_t>(index) * 100,
                             100);
        };
        const Bytes current = classBytes(v.classIndex);
        // The peak class is stored counting from one, with 0 for none: 5 means class index 4.
        const Bytes peak = row(ally).peakClass != 0 ? classBytes(row(ally).peakClass - 1) : Bytes{};
        const auto rows = core::projection(core::allyPeakInputs(
            ally, v, core::decodeGrowth(std::span<const std::uint8_t, 32>(g.data(), 32)), current,
            peak));
        for (std::size_t s = 0; s < 5; ++s) {
            // The page and the data order the five stats differently; this finds the data's place
            // for box s.
            const auto data = static_cast<std::size_t>(kDataOfPageStat[s]);
            // The last row of the projection is the end of the growth, the same moment the peak
            // boxes describe.
            EXPECT_EQ(page->text(kPeaks[s]).toStdString(), core::peakText(rows.back().range[data]))
                << s;
        }
    }
}

TEST_F(AllyPage, BagShowsOnlyForAnInventoryAllyWithTheBagInSlotThree) {
    pick(0);
    EXPECT_TRUE(shown(kBag));
    pick(3);
    EXPECT_TRUE(shown(kBag));
    pick(6);  // an inventory, but no bag in slot 3
    EXPECT_FALSE(shown(kBag));
    // The button follows the drop-down at once, without a confirm.
    choose(kSlotItems[2], kBagItem);
    EXPECT_TRUE(shown(kBag));
    choose(kSlotItems[1], kBagItem);  // only slot 3 counts
    EXPECT_TRUE(shown(kBag));
    choose(kSlotItems[2], 0);
    EXPECT_FALSE(shown(kBag));
    pick(1);  // no inventory at all
    // The bag in the right slot is not enough: the ally must own an inventory too.
    choose(kSlotItems[2], kBagItem);
    EXPECT_FALSE(shown(kBag));
}

TEST_F(AllyPage, SlotItemChangeSetsUsesAndTheEquipBox) {
    pick(0);
    // The sword must start out usable and ticked, or the checks that follow would prove nothing.
    ASSERT_TRUE(shown(kEquipped[0]));
    ASSERT_TRUE(page->isChecked(kEquipped[0]));
    choose(kSlotItems[0], 0);  // the empty entry
    EXPECT_FALSE(shown(kEquipped[0]));
    EXPECT_FALSE(page->isChecked(kEquipped[0]));
    EXPECT_EQ(page->text(kSlotUses[0]), "0");
    // The item of slot 2 is known to suit this class, so choosing it should bring the equip box
    // back.
    const int sword = page->curSel(kSlotItems[1]);
    choose(kSlotItems[0], sword);
    EXPECT_TRUE(shown(kEquipped[0]));
    EXPECT_EQ(page->text(kSlotUses[0]), QString::number(maxUses(sword)));
    // An item the class may not use: hidden and unticked.
    const int bow = itemOfType(8);
    // Ticked beforehand, so that the handler has a tick to take away.
    page->setChecked(kEquipped[4], true);
    choose(kSlotItems[4], bow);
    EXPECT_FALSE(shown(kEquipped[4]));
    EXPECT_FALSE(page->isChecked(kEquipped[4]));
    EXPECT_EQ(page->text(kSlotUses[4]), QString::number(maxUses(bow)));
}

TEST_F(AllyPage, TickingOneUnticksTheOthersOfItsCategory) {
    pick(4);  // a sword class without shields: accessories allowed
    // The arguments are the type numbers in the item records; the names say what this test uses
    // each item as.
    const int shield = itemOfType(18), accessory = itemOfType(23), sword = itemOfType(1);
    choose(kSlotItems[4], shield);
    choose(kSlotItems[5], accessory);
    choose(kSlotItems[6], sword);
    // The shield's box is hidden for this class; data may still hold it ticked.
    page->setChecked(kEquipped[4], true);
    page->setChecked(kEquipped[0], true);
    // click() toggles the box and runs the handler, whereas setChecked above only sets up the
    // state.
    page->controlAs<QCheckBox>(kEquipped[5])->click();  // the accessory
    // Shield and accessory share a category here, so ticking one unticks the other.
    EXPECT_FALSE(page->isChecked(kEquipped[4]));
    EXPECT_TRUE(page->isChecked(kEquipped[0]));  // a weapon: another category
    page->setChecked(kEquipped[4], true);
    page->controlAs<QCheckBox>(kEquipped[4])->click();  // now unticked by the click: nothing
    EXPECT_TRUE(page->isChecked(kEquipped[5]));
    page->controlAs<QCheckBox>(kEquipped[4])->click();  // ticked: the accessory goes
    EXPECT_FALSE(page->isChecked(kEquipped[5]));
    page->controlAs<QCheckBox>(kEquipped[6])->click();  // the second sword unticks the first
    EXPECT_FALSE(page->isChecked(kEquipped[0]));
}

TEST_F(AllyPage, ClassChangeUsesTheRecordsSkillsItemChangeTheLists) {
    pick(0);  // ロード: swords, no lances
    const int lance = itemOfType(5);
    ASSERT_GT(lance, 0);
    choose(kSlotItems[4], lance);
    EXPECT_FALSE(shown(kEquipped[4]));
    // Skill 59 "ランス" ticked in the list since the load.
    page->controlAs<QListWidget>(kSkillList)->item(58)->setSelected(true);
    // The same class is chosen again on purpose: that runs the class handler without changing the
    // class.
    choose(kClass, page->curSel(kClass));
    EXPECT_FALSE(shown(kEquipped[4]));  // the record as read has no lance skill
    // The same item once more, to run the item handler, which reads the list as it is ticked now.
    choose(kSlotItems[4], lance);
    EXPECT_TRUE(shown(kEquipped[4]));  // the list's skills count here
}

TEST_F(AllyPage, UsesAboveTheRangeOfTheirSlotAreRefused) {
    pick(1);
    // The first slot allows more uses than the others, so 200 is accepted here.
    type(kSlotUses[0], "200");
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    // The slots start at byte 176 of the record and the uses at byte 2 of a slot. 200 × 16 = 3200
    // is 0x0C80, stored as 80 0C.
    EXPECT_EQ(get(row(1).recordOffset + 176 + 2, 2),
              (Bytes{static_cast<std::uint8_t>(200 << 4), 200 >> 4}));
    // Read after the accepted confirm, so the 200 belongs to the state that must stay.
    const Bytes accepted = block(1), growthBefore = growth(1);
    // The same number in the second slot is past its limit of 101.
    type(kSlotUses[1], "200");
    type(kGrowthRates[0], "7");  // a growth change does not land either
    click(kConfirm);
    ASSERT_EQ(scripted.messages.size(), 1);
    EXPECT_EQ(scripted.messages[0], QString::fromUtf8("“请填入一个在0和101之间的整数。”"));
    EXPECT_EQ(block(1), accepted);
    EXPECT_EQ(growth(1), growthBefore);
}

TEST_F(AllyPage, ConfirmKeepsAbilitiesAndPeaksOfTheLoad) {
    pick(2);
    QStringList before;
    for (int id : kAbilities) before << page->text(id);
    for (int id : kPeaks) before << page->text(id);
    // Class and strength both enter the abilities, so a page that worked them out again on confirm
    // would show other numbers.
    choose(kClass, 0);
    type(kStrength, "15");
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    QStringList after;
    for (int id : kAbilities) after << page->text(id);
    for (int id : kPeaks) after << page->text(id);
    EXPECT_EQ(after, before);
    // Another ally is picked in between, so that ally 2 is loaded afresh.
    pick(3);
    pick(2);  // a new load shows the new values
    // Index 1 is the ability that strength adds to; the abilities were collected before the peaks,
    // so the same index fits both.
    EXPECT_NE(page->text(kAbilities[1]), before[1]);
}

TEST_F(AllyPage, RestoreAllAsksFirst) {
    pick(5);
    type(kLevel, "30");
    click(kConfirm);
    const Bytes edited = record(5);
    // The answers are set before the click, because the question is asked while the click is
    // handled.
    scripted.yesNoAnswers = {false};
    click(kRestoreAll);
    EXPECT_EQ(scripted.messages.last(), QString::fromUtf8(kRestoreAllAlliesQuestion));
    EXPECT_EQ(record(5), edited);
    scripted.yesNoAnswers = {true};
    click(kRestoreAll);
    // The whole table must match its backup, not only the ally that was edited.
    EXPECT_EQ(get(chartable::kTableOffset, chartable::kTableBytes),
              get(chartable::kBackupOffset, chartable::kTableBytes));
    // After restoring everything the page starts again from the first ally.
    EXPECT_EQ(page->shownAlly(), 0);
    EXPECT_EQ(page->curSel(kAllyList), 0);
}

TEST_F(AllyPage, AHeldImageLeavesThePageOnTheAllyShown) {
    pick(2);
    const QString level = page->text(kLevel);
    {
        ForeignLock lock(demo);
        pick(7);
        ASSERT_EQ(scripted.messages.size(), 1);
        EXPECT_EQ(scripted.messages[0], QString::fromUtf8(kImageMissingMessage));
        // The selection had already moved to 7 when the load failed. If it stayed there, confirm
        // would seem to act on an ally that is not shown.
        EXPECT_EQ(page->curSel(kAllyList), 2);  // back on the ally still shown
        EXPECT_EQ(page->shownAlly(), 2);
        EXPECT_EQ(page->text(kLevel), level);
    }
    // Confirm and restore act on the ally shown.
    type(kLevel, "29");
    click(kConfirm);
    // Byte 8 of the record holds the level.
    EXPECT_EQ(record(2)[8], 29);
    click(kRestore);
    // Each block has its original copy a fixed distance before it in the image.
    EXPECT_EQ(block(2), get(row(2).blockOffset() - chartable::kBackupDistance,
                            static_cast<std::size_t>(row(2).blockLength)));
    // With no ally shown yet, a failed load clears the selection.
    page = std::make_unique<CCharacter>(context);
    page->show();
    ForeignLock lock(demo);
    pick(4);
    EXPECT_EQ(page->curSel(kAllyList), -1);
    EXPECT_FALSE(shown(kConfirm));
}

TEST_F(AllyPage, PortraitFromThePickerIsShownAndWrittenAgainByConfirm) {
    pick(8);
    // The picker hands over its choice through this shared number and then sends the message; the
    // page reads the number when the message arrives.
    chosenPortrait() = 321;
    EXPECT_TRUE(page->userMessage(WM_PORTRAIT_ALLY));
    const QImage shot = page->grab().toImage();
    // The sheet's cell is converted to the screenshot's format so that the two pictures can be
    // compared.
    EXPECT_EQ(shot.copy(CCharacter::kPortraitBox),
              art::sheets().portraits.copy(art::portraitCell(321)).convertToFormat(shot.format()));
    // The picker wrote 321 already; another program changes it meanwhile, confirm writes 321.
    put(row(8).recordOffset + 4, {0x11, 0x00});
    click(kConfirm);
    // 321 is 0x0141, so 41 comes first and then 01.
    EXPECT_EQ(get(row(8).recordOffset + 4, 2), (Bytes{321 & 0xFF, 321 >> 8}));
}

// One field of each kind edited: exactly its bits change, as the core's encoder says.
TEST_F(AllyPage, ConfirmChangesExactlyTheEditedFields) {
    // One case: `edit` works the page, and `expect` makes the same change by hand in copies of the
    // bytes taken beforehand.
    struct Edit {
        const char* what;
        std::function<void(AllyPage&)> edit;
        std::function<void(Bytes& record, std::array<Bytes, 8>& entries, Bytes& growth)> expect;
    };
    const Edit edits[] = {
        {"strength", [](AllyPage& t) { t.type(kStrength, "-7"); },
         [](Bytes& r, auto&, Bytes&) {
             // Strength fills the upper five bits of byte 11 in two's complement: -7 & 0x1F is 25,
             // and 25 << 3 is 0xC8. The lower three bits are kept.
             r[11] = static_cast<std::uint8_t>((r[11] & 0x07) | ((-7 & 0x1F) << 3));
         }},
        {"experience", [](AllyPage& t) { t.type(kExperience, "99"); },
         [](Bytes& r, auto&, Bytes&) {
             // Experience is split over two bytes: 99 & 7 = 3 goes to the top three bits of byte
             // 9, giving 0x60, and 99 >> 3 = 12 to the low four bits of byte 10.
             r[9] = static_cast<std::uint8_t>((99 & 7) << 5);
             r[10] = static_cast<std::uint8_t>((r[10] & 0xF0) | (99 >> 3));
         }},
        {"dark proficiency", [](AllyPage& t) { t.type(kProficiencies[10], "600"); },
         [](Bytes& r, auto&, Bytes&) {
             std::span<std::uint8_t, 66> s(r.data(), 66);
             // This value is put in by the core's own field writer, so the case checks which box
             // maps to which field rather than the bit positions.
             core::unitfield::kProficiencies[10].write(s, 600);
         }},
        {"lock of slot 8", [](AllyPage& t) { t.page->setChecked(kLocked[7], true); },
         [](Bytes&, auto& entries, Bytes&) { entries[7][4] = 4; }},
        {"uses of slot 2", [](AllyPage& t) { t.type(kSlotUses[1], "101"); },
         [](Bytes&, auto& entries, Bytes&) {
             // 101 × 16 = 1616 is 0x0650, so the bytes are 50 and 06.
             entries[1][2] = static_cast<std::uint8_t>((101 << 4) & 0xFF);
             entries[1][3] = static_cast<std::uint8_t>(101 >> 4);
         }},
        {"skill 90",
         [](AllyPage& t) {
             // Skill 90 is row 89. Its bit is number 93 counted from byte 44 of the record: 93 / 8
             // = 11 and 93 % 8 = 5, so bit 5 of byte 55.
             t.page->controlAs<QListWidget>(kSkillList)->item(89)->setSelected(true);
         },
         [](Bytes& r, auto&, Bytes&) { r[44 + 93 / 8] |= 1 << (93 % 8); }},
        {"defence growth", [](AllyPage& t) { t.type(kGrowthRates[2], "100"); },
         [](Bytes&, auto&, Bytes& g) {
             // The rate is split as well: 100 & 3 = 0 fills the top two bits of byte 1, and 100 >>
             // 2 = 25 the low five bits of byte 2. The other bits are kept.
             g[1] = static_cast<std::uint8_t>((g[1] & 0x3F) | ((100 & 3) << 6));
             g[2] = static_cast<std::uint8_t>((g[2] & 0xE0) | (100 >> 2));
         }},
        {"sex", [](AllyPage& t) { t.click(kFemale); }, [](Bytes&, auto&, Bytes& g) { g[4] |= 1; }},
        {"learned skill 6", [](AllyPage& t) { t.choose(kLearnedSkills[5], 0); },
         [](Bytes&, auto&, Bytes& g) { g[31] = 0xFF; }},
        {"shield growth", [](AllyPage& t) { t.type(kProficiencyGrowths[11], "10"); },
         [](Bytes&, auto&, Bytes& g) { g[13] = static_cast<std::uint8_t>((g[13] & 0x0F) | 0xA0); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        pick(11);  // a man, without the skill 90, all learned skills set
        // These copies are read before the edit; `expect` changes them later to what the image
        // should then hold.
        Bytes rec = record(11), gr = growth(11);
        std::array<Bytes, 8> entries;
        for (std::size_t k = 0; k < 8; ++k) entries[k] = get(row(11).recordOffset + 176 + 8 * k, 8);
        const Bytes blockBefore = block(11);
        e.edit(*this);
        click(kConfirm);
        EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        e.expect(rec, entries, gr);
        EXPECT_EQ(record(11), rec);
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(get(row(11).recordOffset + 176 + 8 * k, 8), entries[k]) << k;
        EXPECT_EQ(growth(11), gr);
        // Nothing else in the block moved.
        Bytes expectedBlock = blockBefore;
        // Inside the block the record starts at byte 16 and the slots at 16 + 176 = 192, so slot 8
        // starts at 192 + 56 = 248.
        std::copy(rec.begin(), rec.end(), expectedBlock.begin() + 16);
        for (std::size_t k = 0; k < 8; ++k)
            std::copy(entries[k].begin(), entries[k].end(),
                      expectedBlock.begin() + 16 + 176 + static_cast<std::ptrdiff_t>(8 * k));
        EXPECT_EQ(block(11), expectedBlock);
        // Puts the ally back to its original bytes, so that the next case does not build on this
        // one.
        click(kRestore);
    }
}

TEST_F(AllyPage, ValuesWithoutAnEntryAreWrittenBackAsRead) {
    const std::uint64_t r = row(9).recordOffset;
    // 1600 is 0x0640, low byte first.
    put(r + 2, {0x40, 0x06});        // name index 1600: past the list
    // The byte is one more than the class index, so 0 means no class and the drop-down shows no
    // selection.
    put(r + 7, {0});                 // class byte 0
    put(r + 64, {0x11, 0x02});       // horse item 529
    put(r + 176 + 8, {0xBC, 0x02});  // slot 2: item 700
    const std::uint64_t g = chartable::growthOffset(row(9).growthIndex);
    put(g + 26, {95});  // learned skill byte 95
    pick(9);
    EXPECT_EQ(page->curSel(kNameList), -1);
    EXPECT_EQ(page->curSel(kClass), -1);
    // An unlisted horse shows as "no horse" instead of an empty selection, though the record still
    // holds 529. The page has to tell this from a choice by the user.
    EXPECT_EQ(page->curSel(kHorse), 0);
    EXPECT_EQ(page->curSel(kSlotItems[1]), -1);
    EXPECT_EQ(page->curSel(kLearnedSkills[0]), -1);
    // Without a class there is no class stat to add, so the ability is the strength alone, and not
    // below 0.
    EXPECT_EQ(page->text(kAbilities[1]).trimmed().toInt(),
              std::max(0, static_cast<int>(core::decodeCharacter(std::span<const std::uint8_t, 66>(
                                                                     record(9).data(), 66))
                                               .strength)));
    // A change elsewhere, so that confirm has something to write while the odd values must come
    // through untouched.
    type(kLevel, "20");
    click(kConfirm);
    EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
    EXPECT_EQ(get(r + 2, 2), (Bytes{0x40, 0x06}));
    EXPECT_EQ(get(r + 7, 1), (Bytes{0}));
    EXPECT_EQ(get(r + 8, 1), (Bytes{20}));
    EXPECT_EQ(get(r + 64, 2), (Bytes{0x11, 0x02}));
    EXPECT_EQ(get(r + 176 + 8, 2), (Bytes{0xBC, 0x02}));
    EXPECT_EQ(get(g + 26, 1), (Bytes{95}));
    // Choosing "no horse" writes 0.
    choose(kHorse, 0);
    click(kConfirm);
    EXPECT_EQ(get(r + 64, 2), (Bytes{0, 0}));
}

TEST_F(AllyPage, HorseChoiceSetsItsHitPoints) {
    pick(1);
    choose(kHorse, 3);
    // Horse entry 3 is item 516 + 3 = 519, and a horse has ten hit points for each of the item's
    // uses.
    const int hp = 10 * maxUses(516 + 3);
    EXPECT_EQ(page->text(kHorseHp), QString::number(hp));
    EXPECT_EQ(page->text(kHorseMaxHp), QString::number(hp));
    click(kConfirm);
    const auto v = core::decodeCharacter(std::span<const std::uint8_t, 66>(record(1).data(), 66));
    EXPECT_EQ(v.horseItem, 519);
    EXPECT_EQ(v.horseHitPoints, hp);
    // Entry 0 is no horse, so there are no hit points to fill in.
    choose(kHorse, 0);
    EXPECT_EQ(page->text(kHorseHp), "0");
}

TEST_F(AllyPage, ThePagesOwnChangesRunNoHandlersAndSkillsToggleOnClick) {
    // Uses below the item's maximum: an item handler run by the load would set the maximum.
    const std::uint64_t slot = row(2).recordOffset + 176;
    // 0x30 is 3 × 16.
    put(slot + 2, {0x30, 0x00});  // 3 uses
    pick(2);
    EXPECT_EQ(page->text(kSlotUses[0]), "3");
    // Makes sure the case can tell the difference: with a maximum of 3, a handler that ran by
    // mistake would go unseen.
    EXPECT_NE(maxUses(page->curSel(kSlotItems[0])), 3);
    auto* list = page->controlAs<QListWidget>(kSkillList);
    const QRect rect = list->visualItemRect(list->item(3));
    const bool before = list->item(3)->isSelected();
    // A real click is sent to the viewport, where item views receive the mouse. It has no modifier
    // key, so a plain click must toggle one skill and leave it at that.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_NE(list->item(3)->isSelected(), before);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(list->item(3)->isSelected(), before);
    EXPECT_TRUE(scripted.messages.isEmpty());
}

TEST_F(AllyPage, AnUndoneConfirmIsShownAgainAfterRefresh) {
    pick(12);
    const Bytes before = block(12), growthBefore = growth(12);
    const QString level = page->text(kLevel);
    type(kLevel, "30");
    type(kGrowthRates[0], "99");
    click(kConfirm);
    // The confirm must really have changed the block, or the undo would have nothing to show.
    ASSERT_NE(block(12), before);
    // One journal entry for record, slots and growth record: one undo takes all back.
    ASSERT_TRUE(core::journal::undo(demo, home.path(), 1).ok);
    EXPECT_EQ(block(12), before);
    EXPECT_EQ(growth(12), growthBefore);
    // The undo changes the image without the page's knowledge, so the page has to read it again.
    page->refresh();
    EXPECT_EQ(page->text(kLevel), level);
}

// An item the class cannot equip is never written as equipped: the refresh unticks its hidden
// box, and a later failing take (a horse HP out of range) must not bring the tick back.
TEST_F(AllyPage, AnUntickedHiddenBoxStaysUntickedAfterAFailingTake) {
    // Two different handlers that both take over the page's values, and both fail here on the
    // horse's hit points.
    const std::vector<std::pair<const char*, std::function<void(AllyPage&)>>> failingTakes = {
        {"another row's item", [](AllyPage& t) { t.choose(kSlotItems[4], t.itemOfType(23)); }},
        {"a horse", [](AllyPage& t) { t.choose(kHorse, 2); }},
    };
    const std::uint64_t r = row(1).recordOffset;
    for (const auto& [name, failingTake] : failingTakes) {
        SCOPED_TRACE(name);
        Bytes rec = record(1);
        core::CharacterValues v =
            core::decodeCharacter(std::span<const std::uint8_t, 66>(rec.data(), 66));
        const std::uint64_t cls =
            core::classtable::kOffset + 100u * static_cast<unsigned>(v.classIndex);
        Bytes classRecord = get(cls, 41);
        // With no weapon types left, the class cannot equip the sword that goes into slot 1.
        core::classfield::kWeaponTypes.write(classRecord, 0);
        put(cls, classRecord);
        // Names slot 1 as the equipped weapon, which the class does not allow; the load has to
        // untick it.
        v.equipped.weapon = 1;
        core::encodeCharacter(v, std::span<std::uint8_t, 66>(rec.data(), 66));
        put(r, rec);
        Bytes slot = get(r + core::unitrecord::kSlotsAt, core::unitrecord::kSlotBytes);
        core::encodeSlot(
            {itemOfType(1), 5, false},
            std::span<std::uint8_t, core::unitrecord::kSlotBytes>(slot.data(), slot.size()));
        put(r + core::unitrecord::kSlotsAt, slot);
        // Ally 1 may already be shown from the round before, so another is picked first to make
        // the page load the new bytes.
        pick(0);
        pick(1);
        ASSERT_FALSE(shown(kEquipped[0]));
        ASSERT_FALSE(page->isChecked(kEquipped[0]));

        // 2000 is past the limit of 1010, so the take in the handler must fail with one message.
        page->setText(kHorseHp, "2000");
        failingTake(*this);
        ASSERT_EQ(scripted.messages.size(), 1);
        // Cleared so that the check after confirm sees only new messages.
        scripted.messages.clear();
        EXPECT_FALSE(page->isChecked(kEquipped[0]));
        // Both hit point boxes get valid values again, or the confirm would be refused for them.
        page->setText(kHorseHp, "0");
        page->setText(kHorseMaxHp, "0");
        click(kConfirm);
        EXPECT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        rec = record(1);
        // 0 means no equipped weapon, although the image was set up with 1.
        EXPECT_EQ(core::decodeCharacter(std::span<const std::uint8_t, 66>(rec.data(), 66))
                      .equipped.weapon,
                  0);
    }
}

// The boxes take their ranges from the records' field lists, the same the command line checks
// against: one past each end is refused with that range, and nothing is written.
TEST_F(AllyPage, EveryRangedBoxRefusesOnePastItsFieldsRange) {
    namespace unit = core::unitdefs;
    namespace ally = core::allydefs;
    namespace growthdefs = core::growthdefs;
    // Each box is paired with the field definition whose range it must enforce. A new ranged box
    // on the page needs a pair here to be covered.
    std::vector<RangedBox> boxes = {
        {kHorseHp, unit::kHorseHitPoints},
        {kHorseMaxHp, unit::kHorseMaxHitPoints},
        {kLevel, ally::kLevel},
        {kExperience, ally::kExperience},
        {kPersonalHp, ally::kPersonalHitPoints},
        {kStrength, unit::kStrength},
        {kDefence, unit::kDefence},
        {kAgility, unit::kAgility},
        {kMagic, unit::kMagic},
    };
    for (std::size_t i = 0; i < kProficiencies.size(); ++i)
        boxes.push_back({kProficiencies[i], unit::kProficiencies[i]});
    // The first slot has a range of its own, wider than that of the other slots.
    for (std::size_t k = 0; k < kSlotUses.size(); ++k)
        boxes.push_back({kSlotUses[k], k == 0 ? ally::kFirstSlotUses : ally::kSlotUses});
    for (std::size_t s = 0; s < kGrowthRates.size(); ++s)
        boxes.push_back(
            {kGrowthRates[s], growthdefs::kRates[static_cast<std::size_t>(kDataOfPageStat[s])]});
    for (int id : kLearnedLevels) boxes.push_back({id, growthdefs::kLearnedLevel});
    for (std::size_t i = 0; i < kProficiencyGrowths.size(); ++i)
        boxes.push_back({kProficiencyGrowths[i], growthdefs::kProficiencies[i]});
    pick(1);
    // Read once before all the refusals: if any one of them wrote something, the comparison at the
    // end would show it.
    const Bytes blockBefore = block(1), growthBefore = growth(1);
    expectRangesRefused(kConfirm, boxes);
    EXPECT_EQ(block(1), blockBefore);
    EXPECT_EQ(growth(1), growthBefore);
}

TEST_F(AllyPage, EveryDropDownHoldsItsFieldsList) {
    std::vector<ListBox> boxes = {{kClass, core::unitdefs::kClass},
                                  {kHorse, core::unitdefs::kHorse}};
    // All the slot boxes share one item list, and all the learned skill boxes one skill list.
    for (int id : kSlotItems) boxes.push_back({id, core::unitdefs::kSlotItem});
    for (int id : kLearnedSkills) boxes.push_back({id, core::growthdefs::kLearnedSkill});
    expectListsOf(boxes);
}

// The captions over the proficiency growth boxes, left to right, as the page shows them: the
// weapon levels' up to dark, then one for all shields.
TEST(AllyPageTemplate, ProficiencyGrowthCaptions) {
    // Collected in the order the template lists its controls, so the expected order below is the
    // template's.
    std::vector<std::string> shown;
    for (const ControlSpec& c : characterTemplate().controls) {
        // The vertical position 266 picks out this row of captions, so moving the row means
        // changing the number here. The null check comes before the string is built from the
        // caption.
        if (c.kind == ControlKind::Static && c.y == 266 && c.caption) shown.emplace_back(c.caption);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"短剑", "剑", "枪", "斧", "弓", "石弓", "炎", "雷",
                                               "风", "神圣", "黑暗", "盾"}));
}
