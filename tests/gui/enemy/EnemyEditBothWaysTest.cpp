// The enemy page's 修改确定 and `apply` write a unit through one encoder: the same random edits
// made both ways, on the page of one demo image and by applying the same values to a second,
// leave the two images equal in every byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "core/demo/DemoCharList.h"
#include "core/demo/DemoEnemies.h"
#include "core/demo/DemoImage.h"
#include "core/enemy/ChapterTable.h"
#include "core/enemy/EnemyList.h"
#include "core/image/ImageFile.h"
#include "core/lists/NameLists.h"
#include "core/lists/SkillFlags.h"
#include "core/tables/ApplyEdit.h"
#include "core/tables/EnemyUnits.h"
#include "core/tables/TableOps.h"
#include "gui/enemy/Enemy.h"
#include "gui/enemy/EnemyPageFixture.h"

using namespace orvane::gui;
using namespace orvane::test;
using namespace orvane::gui::enemyid;
namespace core = orvane::core;
namespace tables = orvane::core::tables;

namespace {

// How a field of the enemies table is set on the page.
enum class Box { Text, Check, Combo };
// How one table field is reached on the page: the control's id, and which setter takes the rolled
// value (setText, setChecked or a combo choice).
struct Control {
    int id;
    Box box;
};

// Every field the page edits without a rule of its own changing other fields (the class, the
// slot items, the horse and the three skills that widen what may be equipped do).
std::map<std::string, Control> editedFields() {
    // Keyed by the field names of the enemies table. The test looks each field up here, so a name
    // missing from the map is never edited.
    std::map<std::string, Control> out{
        {"name_index", {kNameList, Box::Combo}},
        {"level", {kLevel, Box::Text}},
        {"hp", {kHp, Box::Text}},
        {"experience", {kExperience, Box::Text}},
        {"max_hp", {kMaxHp, Box::Text}},
        {"strength", {kStrength, Box::Text}},
        {"defence", {kDefence, Box::Text}},
        {"agility", {kAgility, Box::Text}},
        {"magic", {kMagic, Box::Text}},
        {"horse_hp", {kHorseHp, Box::Text}},
        {"horse_max_hp", {kHorseMaxHp, Box::Text}},
        {"unable_to_fight", {kUnableToFight, Box::Check}},
        {"light_wound", {kLightWound, Box::Check}},
        {"unknown_status", {kUnknownStatus, Box::Check}},
    };
    const auto& fields = tables::enemiesTable().fields;
    // The weapon levels are matched by position, not by name: kLevels[0] goes to "dagger",
    // kLevels[1] to the field after it, and so on. A field inserted among them in the table, or a
    // changed order in kLevels, would pair boxes with the wrong fields.
    const int dagger = tables::enemiesTable().fieldIndex("dagger");
    for (std::size_t i = 0; i < kLevels.size(); ++i)
        out[fields[static_cast<std::size_t>(dagger) + i].name] = {kLevels[i], Box::Text};
    for (std::size_t k = 0; k < 8; ++k) {
        // Field names count slots from 1 and the control arrays from 0: k = 0 gives "slot1_uses"
        // with kUses[0] and "behaviour1" with kBehaviours[0].
        const std::string slot = "slot" + std::to_string(k + 1) + "_";
        out[slot + "uses"] = {kUses[k], Box::Text};
        out[slot + "drop"] = {kDrop[k], Box::Check};
        out[slot + "locked"] = {kLocked[k], Box::Check};
        out[slot + "special"] = {kSpecial[k], Box::Check};
        out["behaviour" + std::to_string(k + 1)] = {kBehaviours[k], Box::Combo};
    }
    for (int skill = 1; skill <= core::SkillFlags::kSkills; ++skill) {
        // A skill's box is found through its bit in the flags, so the field's number and the
        // control's id need not run in the same order.
        const int id = core::SkillFlags::checkBoxOfBit(core::SkillFlags::bitOfSkill(skill));
        if (id == kLanceBox || id == kGreatSwordBox || id == kForkBox) continue;
        out["skill_" + std::to_string(skill)] = {id, Box::Check};
    }
    return out;
}

// The unit at `address` of an image bound to its block, with its records.
struct BoundUnit {
    std::optional<tables::Table> table;
    tables::TableData data;
    int index = 0;
};
// Binds only the block that holds the unit, so the index belongs to the returned table and must be
// used with it. The address has to name a known block, as the block lookup is dereferenced
// unchecked.
BoundUnit bindUnit(core::ImageFile& file, const core::UnitAddress& address,
                   const std::string& home) {
    const std::size_t only[] = {*core::unitBlockIndex(address.chapter, address.block)};
    BoundUnit out;
    out.table = tables::bindEnemies(
        [&file](std::uint64_t at, std::span<std::uint8_t> bytes) { return file.read(at, bytes); },
        0, home, only);
    // The index is still 0 here, which looks like a valid unit, so callers must test the table as
    // well as the index. A bound table without the unit gives -1.
    if (!out.table) return out;
    out.index = tables::unitsOf(*out.table).indexOf(address).value_or(-1);
    auto data = tables::readTableData(
        *out.table, false,
        [&file](std::uint64_t at, std::span<std::uint8_t> bytes) { return file.read(at, bytes); });
    if (data) out.data = std::move(*data);
    return out;
}

// The runs of a sparse file that hold data (a hole reads as zeros).
std::vector<std::pair<off_t, off_t>> dataRuns(int fd) {
    std::vector<std::pair<off_t, off_t>> runs;
    const off_t size = lseek(fd, 0, SEEK_END);
    for (off_t at = 0; at < size;) {
        // SEEK_DATA fails once only a hole is left before the end. With size 100 and data in 40 to
        // 60, the first pass stores (40, 60) and the second, starting from 60, ends the loop.
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) break;
        off_t hole = lseek(fd, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        runs.emplace_back(data, hole);
        at = hole;
    }
    return runs;
}

// Where two images of one size differ first; nothing when they are equal. Only the runs either
// holds data in are read: elsewhere both read as zeros.
std::optional<std::uint64_t> firstDifference(const std::string& a, const std::string& b) {
    const int fa = ::open(a.c_str(), O_RDONLY), fb = ::open(b.c_str(), O_RDONLY);
    std::optional<std::uint64_t> found;
    // A file that won't open and a difference in size are both reported as a difference at byte 0.
    // The optional then holds a value, even though it is 0, so no runs are collected and the loop
    // below is skipped.
    if (fa < 0 || fb < 0 || lseek(fa, 0, SEEK_END) != lseek(fb, 0, SEEK_END)) found = 0;
    auto runs = found ? decltype(dataRuns(fa)){} : dataRuns(fa);
    if (!found) {
        const auto more = dataRuns(fb);
        runs.insert(runs.end(), more.begin(), more.end());
        // Runs of the two files may overlap and be read twice, which does no harm. Sorting by
        // start makes the first mismatch found the lowest one: a lower one would lie at or after
        // the current run's start, and so inside that run.
        std::sort(runs.begin(), runs.end());
    }
    std::vector<char> ba, bb;
    for (const auto& [from, to] : runs) {
        ba.resize(static_cast<std::size_t>(to - from));
        bb.resize(ba.size());
        // pread takes its own offset, so the lseek calls made while collecting the runs don't
        // matter. A short read counts as a difference at the start of the run.
        if (pread(fa, ba.data(), ba.size(), from) != static_cast<ssize_t>(ba.size()) ||
            pread(fb, bb.data(), bb.size(), from) != static_cast<ssize_t>(bb.size())) {
            found = static_cast<std::uint64_t>(from);
            break;
        }
        const auto m = std::mismatch(ba.begin(), ba.end(), bb.begin());
        if (m.first != ba.end()) {
            found = static_cast<std::uint64_t>(from + (m.first - ba.begin()));
            break;
        }
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return found;
}

}  // namespace

TEST_F(EnemyPage, RandomEditsOnThePageAndByApplyLeaveEqualImages) {
    // The page edits the demo image; apply, a second one made alike.
    const std::string& onPage = demo;
    const std::string byApply = image.dir().file("apply.iso");
    ASSERT_TRUE(core::createDemoImage(byApply, nullptr));
    // The fixed default makes every ordinary run draw the same edits; the variable tries others or
    // repeats a failure.
    const unsigned seed = std::getenv("ORVANE_EDIT_SEED")
                              ? static_cast<unsigned>(std::atoi(std::getenv("ORVANE_EDIT_SEED")))
                              : 20270103u;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ORVANE_EDIT_SEED repeats it)");
    std::mt19937 dice(seed);
    const auto roll = [&dice](std::int64_t from, std::int64_t to) {
        // Both ends are included. The standard fixes the numbers mt19937 yields but not how this
        // distribution maps them, so a seed repeats its edits only with the same standard library.
        return std::uniform_int_distribution<std::int64_t>(from, to)(dice);
    };
    const std::map<std::string, Control> controls = editedFields();
    const tables::Table& plain = tables::enemiesTable();
    constexpr int kEdits = 300;
    int made = 0;
    for (int edit = 0; edit < kEdits; ++edit) {
        SCOPED_TRACE("edit " + std::to_string(edit));
        const int chapter = static_cast<int>(roll(0, core::kChapterCount - 1));
        const auto section = core::readEnemySection(
            home.path(), core::chapterNames()[static_cast<std::size_t>(chapter)]);
        ASSERT_TRUE(section);
        // Rounds that meet an empty chapter, or an entry with no place in a block, edit nothing;
        // the count checked at the end allows for them.
        if (section->entries.empty()) continue;
        const int entry = static_cast<int>(roll(0, static_cast<int>(section->entries.size()) - 1));
        const auto place = section->locate(entry);
        if (!place) continue;
        // The chapter comes first because choosing it fills the list the row is picked from.
        choose(kChapter, chapter);
        pickRow(kEnemyList, entry);
        ASSERT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();
        const core::UnitAddress address{chapter, place->first, place->second};

        auto applied = core::ImageFile::open(byApply, core::OpenMode::ReadWrite);
        ASSERT_TRUE(applied);
        BoundUnit unit = bindUnit(*applied, address, home.path());
        ASSERT_TRUE(unit.table && unit.index >= 0);
        const auto before = unit.data.record(unit.index);
        // Read from the apply image only, yet it stands for the page's unit too: every earlier
        // round ended with the edited block equal in both images.
        const tables::Values current = unit.table->decode(unit.index, before);
        // Starting from the current values leaves every field that isn't rolled unchanged in the
        // plan.
        tables::Values wanted = current;
        // Each field edited with one chance in five, to a value of its range.
        for (std::size_t f = 0; f < plain.fields.size(); ++f) {
            // One index f serves the unbound table's fields and the values decoded through the
            // bound one, so both must list the fields in the same order.
            const tables::Field& field = plain.fields[f];
            const auto control = controls.find(field.name);
            // The die is thrown last, only for fields that have a control and are present in this
            // unit. Adding or removing a control therefore shifts all later rolls of the same
            // seed.
            if (control == controls.end() || current[f] == tables::kAbsent || roll(0, 4) != 0)
                continue;
            std::int64_t value = roll(field.min, field.max);
            const int id = control->second.id;
            switch (control->second.box) {
                case Box::Text:
                    page->setText(id, QString::number(value));
                    break;
                case Box::Check:
                    page->setChecked(id, value != 0);
                    break;
                case Box::Combo:
                    // A field's range may reach past the combo's last entry: with 10 entries a
                    // roll of 12 becomes 9. The capped value is also the one stored in wanted, so
                    // both ways get the same edit.
                    value =
                        std::min<std::int64_t>(value, page->controlAs<QComboBox>(id)->count() - 1);
                    choose(id, static_cast<int>(value));
                    break;
            }
            wanted[f] = value;
        }
        click(kConfirm);
        // A message here would mean the page refused a value from the table's own range, so the
        // page and the table disagree on it.
        ASSERT_TRUE(scripted.messages.isEmpty()) << scripted.messages.join("|").toStdString();

        tables::ApplyPlan plan;
        tables::planRecord(plan, *unit.table, unit.index, before, current, wanted);
        const tables::PlannedTable planned[] = {{&*unit.table, &unit.data, &plan}};
        ASSERT_TRUE(tables::commitPlans(*applied, home.path(), "apply", 0, planned).ok);
        // Closes the image before its block is read back by path below.
        applied.reset();
        // Adds 1 only when the plan holds a change; a round where nothing was rolled, or each roll
        // hit the current value, adds 0.
        made += !plan.changes.empty();

        // The unit's block, where either way writes: equal after every edit, field by field
        // where not.
        const core::UnitBlock& block =
            core::kUnitBlocks[*core::unitBlockIndex(address.chapter, address.block)];
        const std::string pageBytes = readRange(onPage, block.working, block.length);
        const std::string applyBytes = readRange(byApply, block.working, block.length);
        // The bytes decide; decoding only names the fields for the message. An empty list after
        // "differs:" means the bytes differ where no field decodes them.
        if (pageBytes != applyBytes) {
            auto a = core::ImageFile::open(onPage, core::OpenMode::Read);
            auto b = core::ImageFile::open(byApply, core::OpenMode::Read);
            BoundUnit ua = bindUnit(*a, address, home.path());
            BoundUnit ub = bindUnit(*b, address, home.path());
            const tables::Values va = ua.table->decode(ua.index, ua.data.record(ua.index));
            const tables::Values vb = ub.table->decode(ub.index, ub.data.record(ub.index));
            std::string differing;
            for (std::size_t f = 0; f < va.size(); ++f) {
                if (va[f] != vb[f])
                    differing += " " + plain.fields[f].name + " page " + std::to_string(va[f]) +
                                 " apply " + std::to_string(vb[f]);
            }
            // FAIL leaves the test at the first differing round, so later edits can't blur which
            // one caused it.
            FAIL() << core::unitKey(address) << " differs:" << differing;
        }
    }
    // Keeps the test from passing on rounds that did nothing: at least 151 of the 300 must have
    // changed a unit.
    EXPECT_GT(made, kEdits / 2);
    // Every byte, the reference copies and the other tables too.
    const auto difference = firstDifference(onPage, byApply);
    // The streamed message is evaluated only when the check fails, so the optional is dereferenced
    // only when it holds a value.
    EXPECT_FALSE(difference) << "first difference at " << *difference;
}
