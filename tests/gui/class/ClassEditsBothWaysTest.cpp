// Random edits of the classes made twice: through the class page's boxes and 修改确定 on one
// demo image, and through apply of the same values on another. Every byte of the two images
// must agree after each edit.
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/demo/DemoImage.h"
#include "core/lists/NameLists.h"
#include "gui/class/Class.h"
#include "support/BothWays.h"
#include "support/PageFixture.h"

using namespace orvane::gui::classid;
using namespace orvane::test;
namespace core = orvane::core;
namespace tables = orvane::core::tables;
namespace defs = orvane::core::classdefs;

namespace {

// Adds two demo images to the fixture and points the page at the first, leaving the second for
// apply. The generator is default-constructed, so it starts from the standard's fixed seed and
// draws the same sequence in the next run.
struct ClassEditsBothWays : PageFixture<orvane::gui::CClass> {
    std::string demo = image.dir().file("demo.iso");
    std::string other = image.dir().file("other.iso");
    const tables::Table& table = tables::classesTable();
    std::mt19937 random;

    ClassEditsBothWays() {
        std::string error;
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion returns from its
        // function and cannot be used in a constructor.
        EXPECT_TRUE(core::createDemoImage(demo, &error)) << error;
        EXPECT_TRUE(core::createDemoImage(other, &error)) << error;
        // Path first, then the size of that image, then a new page built on the finished context.
        context.setImagePath(demo);
        context.checkSize();
        page = std::make_unique<orvane::gui::CClass>(context);
        page->show();
        // Qt gives keyboard focus only inside the active window, so the new page has to become it.
        QApplication::setActiveWindow(page.get());
    }

    int below(int n) { return orvane::test::below(random, n); }
    // One drawn value goes both to the box and to the list, so the two routes cannot get different
    // numbers. A field drawn twice in a round leaves two entries while the box keeps the later
    // value, so the list must stay in order.
    void typeInto(int id, const std::string& field, std::vector<FieldSet>& sets) {
        const std::int64_t v = orvane::test::inRange(random, table, field);
        type(id, QString::number(v));
        sets.push_back({field, v});
    }
    // The weapon and shield boxes as the page leaves them after a click (one may untick others).
    void equipmentAsShown(std::vector<FieldSet>& sets) {
        // Entry t of both arrays has to mean the same weapon type, as one index gives the field
        // name and its box.
        for (std::size_t t = 0; t < kWeaponBoxOfType.size(); ++t)
            sets.push_back({"weapon_" + std::string(defs::kWeaponTypes[t].name),
                            page->isChecked(kWeaponBoxOfType[t])});
        // The bracelet gets no entry: what it does shows only in the boxes it unticks.
        sets.push_back({"small_shield", page->isChecked(kSmallShield)});
        sets.push_back({"medium_shield", page->isChecked(kMediumShield)});
        sets.push_back({"large_shield", page->isChecked(kLargeShield)});
    }

    // Makes one to six random changes on the page, as a user would, and says what they set.
    std::vector<FieldSet> editOnThePage() {
        std::vector<FieldSet> sets;
        for (int n = 1 + below(6); n > 0; --n) {
            // The draw is 0 to 7 and the cases take 0 to 6, so a 7 changes nothing. A round of one
            // step that draws 7 returns an empty list.
            switch (below(8)) {
                case 0: {
                    const int boxes[] = {kHitPoints, kStrength, kDefence,
                                         kAgility,   kMagic,    kMovement};
                    const char* fields[] = {"hit_points", "strength", "defence",
                                            "agility",    "magic",    "movement"};
                    // One index reads both arrays, so their order must match: 3 gives kAgility and
                    // "agility".
                    const int i = below(6);
                    typeInto(boxes[i], fields[i], sets);
                    break;
                }
                case 1: {
                    const auto i = static_cast<std::size_t>(below(14));
                    typeInto(kProficiencies[i], "max_" + std::string(defs::kProficiencies[i].name),
                             sets);
                    break;
                }
                case 2: {
                    const int mode = below(3);
                    // The number drawn is also the field's value: 0 walks, 1 rides, 2 flies.
                    click(mode == 0 ? kWalk : mode == 1 ? kRide : kFly);
                    sets.push_back({"move_mode", mode});
                    break;
                }
                case 3: {
                    auto* combo = page->controlAs<QComboBox>(kMoveType);
                    const int entry = below(combo->count());
                    combo->setCurrentIndex(entry);
                    // Qt sends activated only for a choice made by the user, not for
                    // setCurrentIndex, so it is sent by hand.
                    emit combo->activated(entry);
                    sets.push_back({"move_type", entry});
                    break;
                }
                case 4: {
                    const auto t = static_cast<std::size_t>(below(16));
                    click(kWeaponBoxOfType[t]);
                    equipmentAsShown(sets);
                    break;
                }
                case 5: {
                    // The bracelet is drawn too, though it has no field, because ticking it clears
                    // the bow, the crossbow and the shields.
                    const int shields[] = {kSmallShield, kMediumShield, kLargeShield, kBracelet};
                    click(shields[below(4)]);
                    equipmentAsShown(sets);
                    break;
                }
                case 6: {
                    // Skills count from 1 and their bits have gaps, so the box is found by way of
                    // the bit: skill 2 is bit 1, but skill 90 is bit 93.
                    const int skill = 1 + below(core::SkillFlags::kSkills);
                    const int box =
                        core::SkillFlags::checkBoxOfBit(core::SkillFlags::bitOfSkill(skill));
                    click(box);
                    // Read after the click, since a click flips whatever state the class had.
                    sets.push_back({"skill_" + std::to_string(skill), page->isChecked(box)});
                    break;
                }
                default:
                    break;  // now and then a confirm that changes nothing
            }
        }
        return sets;
    }
};

TEST_F(ClassEditsBothWays, ThePageAndApplyWriteTheSameBytes) {
    editBothWays(random, table, demo, other, home.path(), 300,
                 [this](int index, std::vector<FieldSet>& sets) {
                     pickRow(kClassList, index);
                     // A failed ASSERT leaves only this lambda, not the whole test.
                     ASSERT_EQ(page->curSel(kClassCombo), index);
                     sets = editOnThePage();
                     click(kConfirm);
                     // The typed values are drawn from their fields' ranges, so a message here
                     // means the page objected to an edit it should take.
                     ASSERT_TRUE(scripted.messages.isEmpty())
                         << scripted.messages.join("|").toStdString();
                 });
}

}  // namespace
