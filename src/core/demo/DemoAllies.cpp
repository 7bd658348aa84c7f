// The demo image's ally data: the character table, the growth table and the personal weapon
// table, made to agree with the demo class and item tables (allies carry what their class may
// equip, riders have horses) and with the demo CharList.txt (an ally's name index is the line
// holding its name).
#include <algorithm>
#include <string>
#include <vector>

#include "core/character/CharacterRecord.h"
#include "core/character/CharacterTable.h"
#include "core/class/ClassRecord.h"
#include "core/demo/DemoData.h"
#include "core/demo/DemoTables.h"
#include "core/item/ItemRecord.h"
#include "core/item/PersonalWeapons.h"
#include "core/lists/NameLists.h"
#include "core/unit/UnitRules.h"

namespace orvane::core {
namespace {

// One class per ally, in the order of the ally list: lords, knights, archers, mages, clerics.
constexpr int kAllyClasses[chartable::kAllies] = {
    0,  12, 24, 14,  17, 5,  31, 115, 86, 112, 64, 78,  59,  28, 116, 18,  109, 79,
    62, 20, 92, 117, 65, 85, 35, 110, 49, 83,  84, 106, 121, 29, 67,  113, 43};
constexpr int kBag = 474;  // "携帯袋"
constexpr int kFirstHorse = 517;

// Builds one ally's block in layers: filler in every byte, then the character values, slot entries
// and inventory entries encoded over it. What the encoders leave alone keeps the filler.
void writeAlly(const DemoData& data, int ally, std::span<std::uint8_t> block) {
    const AllyRow& row = chartable::kRows[static_cast<std::size_t>(ally)];
    // The seed depends on the ally number alone, so an extra roll shifts that ally's later values
    // but not another ally's.
    Dice dice{static_cast<std::uint32_t>(ally) * 7919u + 17};
    for (std::uint8_t& b : block) b = static_cast<std::uint8_t>(dice.roll(256));
    const auto record = block.subspan(chartable::kRecordInBlock).first<unitrecord::kBytes>();
    // Fields the editor does not show keep the filler; skills start clean.
    std::fill_n(record.begin() + unitrecord::kSkillByte, SkillFlags::kFieldBytes, 0);

    const int classIndex = kAllyClasses[ally];
    const auto classRecord = data.classRecord(classIndex);
    const EquippableSet set = equippableSet(classRecord, {});
    const ClassValues cls = decodeClass(classRecord.first<classtable::kEditedBytes>());

    // Values not assigned below stay as decoded from the filler. The skill bytes have to be zeroed
    // before this call, or random flags would join the ones set here.
    CharacterValues v = decodeCharacter(record);
    v.nameIndex = row.growthIndex;
    // The largest sum is 34 × 19 + 3 = 649, so the remainder changes nothing for 35 allies and no
    // two share a portrait.
    v.portrait = (ally * 19 + 3) % 687;
    v.classIndex = classIndex;
    v.level = 1 + dice.roll(20);
    v.experience = dice.roll(100);
    v.personalHitPoints = dice.roll(8);
    v.strength = dice.roll(7) - 2;
    v.agility = dice.roll(7) - 2;
    v.defence = dice.roll(7) - 2;
    v.magic = dice.roll(7) - 3;
    for (int k = 0; k < 2; ++k)
        SkillFlags::set(v.skills, SkillFlags::bitOfSkill(1 + dice.roll(SkillFlags::kSkills)), true);
    v.proficiencies.fill(0);
    // Maps an item type to its proficiency: types 1 to 3 share index 1, 4 to 6 share index 2, and
    // −1 means type 10 has none. Where a class may use several types of one index, each rolls
    // again and the last value stays.
    static constexpr int kProficiencyOfType[18] = {0, 1,  1, 1, 2, 2, 2,  3, 4,
                                                   5, -1, 6, 7, 8, 9, 10, 9, 10};
    auto may = [&set](int type) { return set[static_cast<std::size_t>(type)]; };
    for (int t = 0; t < 18; ++t) {
        if (may(t) && kProficiencyOfType[t] >= 0)
            v.proficiencies[static_cast<std::size_t>(kProficiencyOfType[t])] =
                50 + 10 * dice.roll(30);
    }
    // Types 18, 19 and 20 go to indexes 11, 12 and 13, directly after the eleven weapon entries.
    for (int t = 18; t <= 20; ++t) {
        if (may(t)) v.proficiencies[static_cast<std::size_t>(t - 7)] = 50 + 10 * dice.roll(20);
    }

    // Slots: a weapon the class may wield, a spare weapon or a staff, something to use, then a
    // shield or an accessory where the class may have one.
    std::array<SlotEntry, unitrecord::kSlotCount> slots{};
    slots[0].item = pickItem(data, dice, 1, 327, [&](int t) { return t <= 17 && may(t); });
    slots[1].item = pickItem(data, dice, 1, 327, [&](int t) { return t <= 17 && may(t); });
    const bool bag = row.inventoryKind == 1 || row.inventoryKind == 2;  // allies 0 and 3
    slots[2].item = bag ? kBag : pickItem(data, dice, 461, 516, [](int t) { return t == 24; });
    slots[3].item = pickItem(data, dice, 329, 460, [&](int t) {
        return t >= 18 && t <= 23 && may(t) && t != 21 && t != 22;
    });
    if (may(21) || may(22)) slots[4].item = pickItem(data, dice, 401, 428, may);
    if (ally % 3 == 0)
        slots[5].item = pickItem(data, dice, 461, 516, [](int t) { return t == 24; });
    std::array<SlotState, unitrecord::kSlotCount> states{};
    for (std::size_t k = 0; k < slots.size(); ++k) {
        SlotEntry& s = slots[k];
        // An empty slot keeps zero uses, no lock and its default state; it is still encoded below,
        // which replaces the filler in its item number.
        if (s.item == 0) continue;
        s.uses = data.usesOf(s.item);
        s.locked = k == 0 && ally < 2;
        const int type = data.typeOf(s.item);
        // Slot 1 is held back so that the spare weapon does not compete with slot 0. The bound on
        // the type comes before the lookup and keeps higher types from indexing the set.
        states[k] = {k != 1 && type <= 23 && set[static_cast<std::size_t>(type)], type};
    }
    v.equipped = equippedSlots(states);
    v.horseItem = 0;
    v.horseHitPoints = v.horseMaxHitPoints = 0;
    if (cls.moveMode == 1) {
        v.horseItem = kFirstHorse + dice.roll(12);
        // Needs the horse chosen just above. With 20 uses and a roll of 5 the maximum is 200 + 40
        // + 50 = 290; the fixed 40 keeps it above the few points taken off next.
        v.horseMaxHitPoints = 10 * data.usesOf(v.horseItem) + 40 + 10 * dice.roll(20);
        v.horseHitPoints = v.horseMaxHitPoints - 10 * dice.roll(3);
    }
    encodeCharacter(v, record);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto entry = record.data() + unitrecord::kSlotsAt + k * unitrecord::kSlotStride;
        encodeSlot(slots[k],
                   std::span<std::uint8_t, unitrecord::kSlotBytes>(entry, unitrecord::kSlotBytes));
    }
    for (int k = 0; k < chartable::inventoryEntries(row.inventoryKind); ++k) {
        // Inventory entries lie past the slots, 252 bytes into the record; blocksHoldTheirEntries
        // checks at compile time that the block is long enough for them.
        const auto entry = record.data() + chartable::kInventoryAt + k * inventory::kEntryBytes;
        const int item = k == 0 ? 0 : pickItem(data, dice, 461, 516, [](int t) { return t == 24; });
        encodeInventoryEntry(
            {item, item ? data.usesOf(item) : 0},
            std::span<std::uint8_t, inventory::kEntryBytes>(entry, inventory::kEntryBytes));
    }
}

std::vector<std::uint8_t> demoCharacterTable(const DemoData& data) {
    std::vector<std::uint8_t> table(chartable::kTableBytes);
    for (int ally = 0; ally < chartable::kAllies; ++ally) {
        const AllyRow& row = chartable::kRows[static_cast<std::size_t>(ally)];
        // Ally 1 starts at 0x8E62948 − 0x8E6282C = 284, the length of ally 0's block. As the
        // blocks are contiguous, they fill the whole table.
        writeAlly(data, ally,
                  std::span(table).subspan(row.blockOffset() - chartable::kTableOffset,
                                           static_cast<std::size_t>(row.blockLength)));
    }
    return table;
}

// Growth records for every unit: rates that suit fighters, some skills learned on the way.
std::vector<std::uint8_t> demoGrowthTable() {
    std::vector<std::uint8_t> table(chartable::kGrowthTableBytes);
    for (int i = 0; i < chartable::kGrowthCount; ++i) {
        Dice dice{static_cast<std::uint32_t>(i) * 104729u + 5};
        const auto record = std::span(table)
                                .subspan(static_cast<std::size_t>(i) * chartable::kGrowthStride)
                                .first<growthfield::kBytes>();
        for (std::uint8_t& b : record) b = static_cast<std::uint8_t>(dice.roll(256));
        GrowthValues g;
        g.rates = {40 + 5 * dice.roll(11), 20 + 5 * dice.roll(11), 20 + 5 * dice.roll(11),
                   10 + 5 * dice.roll(11), 5 + 5 * dice.roll(12)};
        g.sex = dice.roll(3) == 0 ? 1 : 0;
        for (int& p : g.proficiencies) p = dice.roll(4) == 0 ? 0 : 1 + dice.roll(10);
        int level = 1;
        for (std::size_t k = 0; k < g.learnedLevels.size(); ++k) {
            const bool learns = k < 2 || dice.roll(3) == 0;
            // The level climbs even where no skill is learned, so learned levels never decrease
            // along the entries. Six steps of up to 6 from level 1 could reach 37, hence the cap;
            // two entries may then share level 30.
            level = std::min(30, level + 1 + dice.roll(6));
            g.learnedLevels[k] = learns ? level : 0;
            // Skill 0 means none and is stored as 0xFF.
            g.learnedSkills[k] = learns ? 1 + dice.roll(SkillFlags::kSkills) : 0;
        }
        encodeGrowth(g, record);
    }
    return table;
}

}  // namespace

// The growth table is built first because the sex rolled there has to be replaced for the allies
// before the table is written.
bool writeDemoAllyTables(ImageFile& image) {
    const DemoData data;
    std::vector<std::uint8_t> growth = demoGrowthTable();
    // The allies' sex agrees with their class.
    for (std::size_t a = 0; a < chartable::kRows.size(); ++a) {
        const bool female = classNames()[static_cast<std::size_t>(kAllyClasses[a])].find(
                                "【女】") != std::string::npos;
        auto& byte4 = growth[static_cast<std::size_t>(chartable::kRows[a].growthIndex) *
                                 chartable::kGrowthStride +
                             4];
        // Bit 0 of byte 4 is growthfield::kSex; the mask leaves the agility bits in the same byte
        // as encoded.
        byte4 = static_cast<std::uint8_t>((byte4 & ~1u) | (female ? 1u : 0u));
    }
    // The chain stops at the first write that fails and returns false; nothing here takes back the
    // tables written before it.
    return writeDemoTable(image, chartable::kTableOffset, chartable::kBackupOffset,
                          demoCharacterTable(data)) &&
           writeDemoTable(image, chartable::kGrowthOffset, chartable::kGrowthBackupOffset,
                          growth) &&
           writeDemoBytes(image, personalweapons::kOffset, personalweapons::defaultBytes());
}

}  // namespace orvane::core
