// Random edits of the weapons and items made twice: through the item page's boxes and 修改确定
// on one demo image, and through apply of the same values on another. Every byte of the two
// images must agree after each edit.
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/demo/DemoImage.h"
#include "gui/item/Item.h"
#include "gui/item/ItemFlags.h"
#include "support/BothWays.h"
#include "support/PageFixture.h"

using namespace orvane::gui;
using namespace orvane::gui::itemid;
using namespace orvane::test;
namespace core = orvane::core;
namespace tables = orvane::core::tables;
namespace defs = orvane::core::itemdefs;

namespace {

struct ItemEditsBothWays : PageFixture<CItem> {
    std::string demo = image.dir().file("demo.iso");
    std::string other = image.dir().file("other.iso");
    const tables::Table& table = tables::itemsTable();
    std::mt19937 random;

    ItemEditsBothWays() {
        std::string error;
        EXPECT_TRUE(core::createDemoImage(demo, &error)) << error;
        EXPECT_TRUE(core::createDemoImage(other, &error)) << error;
        context.setImagePath(demo);
        context.checkSize();
        page = std::make_unique<CItem>(context);
        page->show();
        QApplication::setActiveWindow(page.get());
    }

    int below(int n) { return orvane::test::below(random, n); }
    bool usable(int id) const {
        return page->control(id)->isVisible() && page->control(id)->isEnabled();
    }
    // The field of edit box `i` of the bindings, and its value as the box shows it.
    FieldSet boxAsShown(std::size_t i) const {
        return {std::string(core::itemfield::kNumbers[i].name),
                page->text(kItemBindings[i].id).toLongLong()};
    }
    // A combo's entry as the page leaves it; nothing set where it has none.
    void comboAsShown(int id, const core::FieldDef& field, std::vector<FieldSet>& sets) const {
        if (const int entry = page->curSel(id); entry >= 0)
            sets.push_back({std::string(field.name), entry});
    }
    void choose(int id, const core::FieldDef& field, std::vector<FieldSet>& sets) {
        auto* combo = page->controlAs<QComboBox>(id);
        const int entry = below(combo->count());
        combo->setCurrentIndex(entry);
        emit combo->activated(entry);
        sets.push_back({std::string(field.name), entry});
    }

    // Makes one to six random changes on the page, as a user would, and says what they set.
    std::vector<FieldSet> editOnThePage() {
        std::vector<FieldSet> sets;
        for (int n = 1 + below(6); n > 0; --n) {
            switch (below(8)) {
                case 0: {
                    const auto i = static_cast<std::size_t>(below(kItemBindings.size() - 1));
                    const ItemBinding& b = kItemBindings[i];
                    if (!usable(b.id)) break;
                    const int value = b.min + below(b.max - b.min + 1);
                    type(b.id, QString::number(value));
                    sets.push_back({std::string(core::itemfield::kNumbers[i].name), value});
                    break;
                }
                case 1:
                    // A new type resets the effect list it no longer shows.
                    choose(kType, defs::kType, sets);
                    comboAsShown(kWeaponEffect, defs::kWeaponEffect, sets);
                    comboAsShown(kAccessoryEffect, defs::kAccessoryEffect, sets);
                    break;
                case 2:
                    if (usable(kRank)) choose(kRank, defs::kRank, sets);
                    break;
                case 3:
                    if (usable(kWeaponEffect)) choose(kWeaponEffect, defs::kWeaponEffect, sets);
                    if (usable(kAccessoryEffect))
                        choose(kAccessoryEffect, defs::kAccessoryEffect, sets);
                    break;
                case 4: {
                    // The maximum range box follows: 30 when unlimited, else 0.
                    click(kUnlimitedRange);
                    sets.push_back({"unlimited_range", page->isChecked(kUnlimitedRange)});
                    for (std::size_t i = 0; i < kItemBindings.size(); ++i) {
                        if (kItemBindings[i].id == kMaxRange) sets.push_back(boxAsShown(i));
                    }
                    break;
                }
                case 5:
                    click(kWomenOnly);
                    sets.push_back({"women_only", page->isChecked(kWomenOnly)});
                    break;
                case 6: {
                    // A flag the page shows; "实数武器/道具" takes the rank away or gives rank 0.
                    const auto f = static_cast<std::size_t>(below(kItemFlags.size()));
                    if (!page->control(kItemFlags[f].id)->isVisible()) break;
                    click(kItemFlags[f].id);
                    sets.push_back(
                        {"flag_" + std::to_string(f), page->isChecked(kItemFlags[f].id)});
                    comboAsShown(kRank, defs::kRank, sets);
                    break;
                }
                default:
                    break;  // now and then a confirm that changes nothing
            }
        }
        return sets;
    }
};

TEST_F(ItemEditsBothWays, ThePageAndApplyWriteTheSameBytes) {
    editBothWays(random, table, demo, other, home.path(), 300,
                 [this](int index, std::vector<FieldSet>& sets) {
                     pickRow(kItemList, index);
                     sets = editOnThePage();
                     click(kConfirm);
                     ASSERT_TRUE(scripted.messages.isEmpty())
                         << scripted.messages.join("|").toStdString();
                 });
}

}  // namespace
