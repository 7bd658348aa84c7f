// Random edits of the allies made twice: through the ally page's boxes and 修改确定 on one demo
// image, and through apply of the same values on another. Every byte of the two images must
// agree after each edit.
#include <gtest/gtest.h>

#include <QListWidget>

#include "core/demo/DemoImage.h"
#include "core/lists/NameLists.h"
#include "gui/character/AllyPageFixture.h"
#include "support/BothWays.h"

using namespace orvane::gui::charid;
using namespace orvane::test;
namespace core = orvane::core;
namespace tables = orvane::core::tables;

namespace {

// Drives the ally page with random edits and records each one as a field name and value, so that
// the same list can be applied to a second demo image. A round picks an ally, changes boxes
// through editOnThePage, hands the list back by reference and then confirms. The edits and
// editBothWays draw from one shared random engine, so adding or moving a single draw changes all
// the draws after it. The box and the recorded field must always name the same thing, or the two
// images part for no fault of the page.
struct AllyEditsBothWays : AllyPage {
    std::string other = image.dir().file("other.iso");
    const tables::Table& table = tables::alliesTable();
    std::mt19937 random;

    AllyEditsBothWays() {
        std::string error;
        EXPECT_TRUE(core::createDemoImage(other, &error)) << error;
    }

    // The qualified name is needed, since this member hides the free function. Callers use the
    // result as an index from 0 to n - 1.
    int below(int n) { return orvane::test::below(random, n); }
    std::int64_t inRange(const std::string& field) {
        return orvane::test::inRange(random, table, field);
    }
    static std::string numbered(const char* group, std::size_t k, const char* name) {
        // k counts from zero and the field names from one: "slot", 0 and "uses" give "slot1_uses".
        return group + std::to_string(k + 1) + "_" + name;
    }

    // Types a value in range into box `id` for `field`.
    void typeInto(int id, const std::string& field, std::vector<FieldSet>& sets) {
        // The range comes from the field itself, so the page should take the value without a
        // message.
        const std::int64_t v = inRange(field);
        type(id, QString::number(v));
        sets.push_back({field, v});
    }

    // Makes one to six random changes on the page, as a user would, and says what they set.
    std::vector<FieldSet> editOnThePage() {
        std::vector<FieldSet> sets;
        const auto& unit = core::unitdefs::kProficiencies;
        // One to six passes. A pass may record nothing, so the list can come back empty.
        for (int n = 1 + below(6); n > 0; --n) {
            switch (below(14)) {
                case 0: {
                    // The two arrays run in parallel: one index must pick a box and its own field.
                    const int boxes[] = {kLevel,   kExperience, kPersonalHp, kStrength,
                                         kDefence, kAgility,    kMagic};
                    const char* fields[] = {"level",   "experience", "personal_hp", "strength",
                                            "defence", "agility",    "magic"};
                    const int i = below(7);
                    typeInto(boxes[i], fields[i], sets);
                    break;
                }
                case 1: {
                    const auto i = static_cast<std::size_t>(below(14));
                    typeInto(kProficiencies[i], std::string(unit[i].name), sets);
                    break;
                }
                case 2: {
                    const auto k = static_cast<std::size_t>(below(8));
                    // The range is looked up for each slot by name, because the first slot's uses
                    // may go higher than the others'.
                    typeInto(kSlotUses[k], numbered("slot", k, "uses"), sets);
                    break;
                }
                case 3: {
                    const auto k = static_cast<std::size_t>(below(8));
                    const bool locked = below(2) == 1;
                    page->setChecked(kLocked[k], locked);
                    sets.push_back({numbered("slot", k, "locked"), locked});
                    break;
                }
                case 4: {
                    // An item for a row without the "装着" tick (a ticked row's item decides the
                    // equipped slot, by the equip rules); its uses typed after.
                    const auto k = static_cast<std::size_t>(below(8));
                    // Leaves the switch with nothing chosen or recorded; the pass is spent all the
                    // same.
                    if (page->isChecked(kEquipped[k])) break;
                    const int item = below(static_cast<int>(core::itemNames().size()));
                    choose(kSlotItems[k], item);
                    sets.push_back({numbered("slot", k, "item"), item});
                    // Choosing an item makes the page fill in the uses by itself, so a value typed
                    // afterwards gives both ways the same known number.
                    typeInto(kSlotUses[k], numbered("slot", k, "uses"), sets);
                    break;
                }
                case 5: {
                    // A skill of the list, ticked or unticked.
                    const int skill = 1 + below(core::SkillFlags::kSkills);
                    auto* item = page->controlAs<QListWidget>(kSkillList)->item(skill - 1);
                    // Toggled first and read after, so the list records the new state. Skill 1 is
                    // row 0.
                    item->setSelected(!item->isSelected());
                    sets.push_back({"skill_" + std::to_string(skill), item->isSelected()});
                    break;
                }
                case 6: {
                    const int horse = below(static_cast<int>(core::horseNames().size()));
                    choose(kHorse, horse);
                    sets.push_back({"horse", horse});
                    // The choice of a horse fills both hit point boxes, so both are typed over and
                    // recorded.
                    typeInto(kHorseHp, "horse_hp", sets);
                    typeInto(kHorseMaxHp, "horse_max_hp", sets);
                    break;
                }
                case 7: {
                    const auto s = static_cast<std::size_t>(below(5));
                    // The page shows the growth rates in another order than the data; the map
                    // finds the field that belongs to box s.
                    const auto stat = static_cast<std::size_t>(kDataOfPageStat[s]);
                    typeInto(kGrowthRates[s], std::string(core::growthdefs::kRates[stat].name),
                             sets);
                    break;
                }
                case 8: {
                    const bool female = below(2) == 1;
                    click(female ? kFemale : kMale);
                    sets.push_back({"sex", female});
                    break;
                }
                case 9: {
                    const auto i = static_cast<std::size_t>(below(12));
                    typeInto(kProficiencyGrowths[i],
                             std::string(core::growthdefs::kProficiencies[i].name), sets);
                    break;
                }
                case 10: {
                    const auto k = static_cast<std::size_t>(below(6));
                    typeInto(kLearnedLevels[k], numbered("learned", k, "level"), sets);
                    break;
                }
                case 11: {
                    const auto k = static_cast<std::size_t>(below(6));
                    const int skill = below(static_cast<int>(core::skillNames().size()));
                    choose(kLearnedSkills[k], skill);
                    sets.push_back({numbered("learned", k, "skill"), skill});
                    break;
                }
                case 12: {
                    // Every "装着" box unticked, as the user may, then another class (the class
                    // decides what may stay equipped): nothing is equipped.
                    for (int id : kEquipped) page->setChecked(id, false);
                    // On the page the unticked boxes say this by themselves; apply has to be told
                    // each of the four slots.
                    for (const char* slot :
                         {"shield_slot", "weapon_slot", "arrow_slot", "accessory_slot"})
                        sets.push_back({slot, 0});
                    const auto cls = static_cast<int>(inRange("class"));
                    choose(kClass, cls);
                    sets.push_back({"class", cls});
                    break;
                }
                default:
                    break;  // now and then a confirm that changes nothing
            }
        }
        // A field can occur more than once. The page ends with the last value, so the order of the
        // list matters.
        return sets;
    }
};

TEST_F(AllyEditsBothWays, ThePageAndApplyWriteTheSameBytes) {
    editBothWays(random, table, demo, other, home.path(), 300,
                 [this](int index, std::vector<FieldSet>& sets) {
                     pick(index);
                     // An ASSERT leaves only this lambda, so after a failed load nothing is edited
                     // or confirmed in this round.
                     ASSERT_EQ(page->shownAlly(), index);
                     sets = editOnThePage();
                     click(kConfirm);
                     // A refused confirm would write nothing and show up only as differing bytes;
                     // the message names the cause.
                     ASSERT_TRUE(scripted.messages.isEmpty())
                         << scripted.messages.join("|").toStdString();
                 });
}

}  // namespace
