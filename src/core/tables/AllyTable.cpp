// The allies table as data: each ally's character record, its eight item slots, its inventory
// where it has one and its growth record, with the ranges of the ally page. A record is the
// ally's whole block followed by its growth record, so that restoring one copies what the
// page's "还原" copies and a diff sees every byte of the block.
#include "character/CharacterRecord.h"
#include "character/CharacterTable.h"
#include "lists/NameLists.h"
#include "tables/GrowthFields.h"

namespace orvane::core::tables {
namespace {

namespace u = unitfield;
using chartable::kRecordInBlock;

constexpr int kNameLines = 1566;  // lines of CharList.txt the page offers
constexpr int kPortraits = 687;
constexpr const char* kProficiencyNames[unitrecord::kProficiencyCount] = {
    "dagger",  "sword", "spear", "axe",  "bow",          "crossbow",      "fire",
    "thunder", "wind",  "holy",  "dark", "small_shield", "medium_shield", "large_shield"};

std::int64_t last(const std::vector<std::string>& list) {
    return static_cast<std::int64_t>(list.size()) - 1;
}

// The values before the slots, in the order of the fields.
enum Head : std::size_t {
    kName, kPortrait, kClass, kLevel, kExperience, kPersonalHp, kStrength, kDefence, kAgility,
    kMagic, kShieldSlot, kWeaponSlot, kArrowSlot, kAccessorySlot, kHorse, kHorseHp, kHorseMaxHp,
    kProficiencies, kSkills = kProficiencies + unitrecord::kProficiencyCount,
    kSlots = kSkills + SkillFlags::kSkills,
    kInventory = kSlots + 3 * unitrecord::kSlotCount,
    kGrowth = kInventory + 2 * inventory::kMaxEntries,
};

std::vector<Field> fields() {
    std::vector<Field> out = {
        {"name_index", 0, kNameLines - 1},
        {"portrait", 0, kPortraits - 1},
        {"class", 0, last(classNames()), &classNames()},
        {"level", 1, 30},
        {"experience", 0, 99},
        {"personal_hp", 0, 50},
        {"strength", -15, 15},
        {"defence", -15, 15},
        {"agility", -15, 15},
        {"magic", -15, 15},
        {"shield_slot", 0, 8},
        {"weapon_slot", 0, 8},
        {"arrow_slot", 0, 8},
        {"accessory_slot", 0, 8},
        {"horse", 0, last(horseNames()), &horseNames()},
        {"horse_hp", 0, 1010},
        {"horse_max_hp", 0, 1010},
    };
    for (const char* p : kProficiencyNames) out.push_back({p, 0, 600});
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        out.push_back({"skill_" + std::to_string(skill), 0, 1});
    for (int k = 1; k <= unitrecord::kSlotCount; ++k) {
        const std::string slot = "slot" + std::to_string(k);
        out.push_back({slot + "_item", 0, last(itemNames()), &itemNames()});
        out.push_back({slot + "_uses", 0, k == 1 ? 255 : 101});  // only the first slot holds more
        out.push_back({slot + "_locked", 0, 1});
    }
    for (int k = 1; k <= inventory::kMaxEntries; ++k) {
        const std::string entry = "inventory" + std::to_string(k);
        out.push_back({entry + "_item", 0, last(itemNames()), &itemNames()});
        out.push_back({entry + "_uses", 0, 101});
    }
    growth::appendFields(out);
    return out;
}

const AllyRow& row(int ally) { return chartable::kRows[static_cast<std::size_t>(ally)]; }

// Offsets inside the joined record: the block, then the growth record.
std::size_t recordAt() { return kRecordInBlock; }
std::size_t slotAt(int k) {
    return recordAt() + unitrecord::kSlotsAt + static_cast<std::size_t>(k) * unitrecord::kSlotStride;
}
std::size_t inventoryAt(int k) {
    return recordAt() + chartable::kInventoryAt + static_cast<std::size_t>(k) * inventory::kEntryBytes;
}
std::size_t growthAt(int ally) { return static_cast<std::size_t>(row(ally).blockLength); }

std::vector<Region> layout(int ally) {
    const AllyRow& r = row(ally);
    const std::uint64_t growth = chartable::growthOffset(r.growthIndex);
    return {{r.blockOffset(), r.blockOffset() - chartable::kBackupDistance,
             static_cast<std::size_t>(r.blockLength)},
            {growth, growth + chartable::kGrowthBackupDistance, growthfield::kBytes}};
}

Values decode(int ally, std::span<const std::uint8_t> bytes) {
    const CharacterValues v =
        decodeCharacter(bytes.subspan(recordAt()).first<unitrecord::kBytes>());
    Values out{v.nameIndex,  v.portrait,  v.classIndex,         v.level,
               v.experience, v.personalHitPoints, v.strength,   v.defence,
               v.agility,    v.magic,     v.equipped.shield,    v.equipped.weapon,
               v.equipped.arrow, v.equipped.accessory, horseEntryOf(v.horseItem),
               v.horseHitPoints, v.horseMaxHitPoints};
    out.insert(out.end(), v.proficiencies.begin(), v.proficiencies.end());
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        out.push_back(SkillFlags::test(v.skills, SkillFlags::bitOfSkill(skill)));
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        const SlotEntry s = decodeSlot(bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
        out.insert(out.end(), {s.item, s.uses, s.locked});
    }
    const int entries = chartable::inventoryEntries(row(ally).inventoryKind);
    for (int k = 0; k < inventory::kMaxEntries; ++k) {
        if (k >= entries) {
            out.insert(out.end(), {kAbsent, kAbsent});
            continue;
        }
        const InventoryEntry e =
            decodeInventoryEntry(bytes.subspan(inventoryAt(k)).first<inventory::kEntryBytes>());
        out.insert(out.end(), {e.item, e.uses});
    }
    growth::appendValues(out, bytes.subspan(growthAt(ally)).first<growthfield::kBytes>());
    return out;
}

void encode(int ally, std::span<std::uint8_t> bytes, const Values& values) {
    const auto record = bytes.subspan(recordAt()).first<unitrecord::kBytes>();
    CharacterValues v = decodeCharacter(record);
    auto at = [&values](std::size_t i) { return static_cast<int>(values[i]); };
    v.nameIndex = at(kName);
    v.portrait = at(kPortrait);
    v.classIndex = at(kClass);
    v.level = at(kLevel);
    v.experience = at(kExperience);
    v.personalHitPoints = at(kPersonalHp);
    v.strength = at(kStrength);
    v.defence = at(kDefence);
    v.agility = at(kAgility);
    v.magic = at(kMagic);
    v.equipped = {at(kShieldSlot), at(kWeaponSlot), at(kArrowSlot), at(kAccessorySlot)};
    // A horse number the list has no entry for stays as read until another horse is chosen.
    if (at(kHorse) != horseEntryOf(v.horseItem)) v.horseItem = horseItemOf(at(kHorse));
    v.horseHitPoints = at(kHorseHp);
    v.horseMaxHitPoints = at(kHorseMaxHp);
    for (std::size_t i = 0; i < v.proficiencies.size(); ++i) v.proficiencies[i] = at(kProficiencies + i);
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        SkillFlags::set(v.skills, SkillFlags::bitOfSkill(skill),
                        values[kSkills + static_cast<std::size_t>(skill) - 1] != 0);
    encodeCharacter(v, record);
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        const std::size_t i = kSlots + 3 * static_cast<std::size_t>(k);
        encodeSlot({at(i), at(i + 1), values[i + 2] != 0},
                   bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    }
    const int entries = chartable::inventoryEntries(row(ally).inventoryKind);
    for (int k = 0; k < entries; ++k) {
        const std::size_t i = kInventory + 2 * static_cast<std::size_t>(k);
        encodeInventoryEntry({at(i), at(i + 1)},
                             bytes.subspan(inventoryAt(k)).first<inventory::kEntryBytes>());
    }
    growth::encode(values, kGrowth, bytes.subspan(growthAt(ally)).first<growthfield::kBytes>());
}

std::vector<BitField> knownBits(int ally) {
    const int record = static_cast<int>(recordAt()) * 8;
    std::vector<BitField> bits;
    auto add = [&bits](const BitField& f, int at) { bits.push_back({f.start + at, f.width}); };
    for (const BitField& f : u::kShared) add(f, record);
    add(u::kExperience, record);
    add(u::kPersonalHitPoints, record);
    for (const BitField& f : u::kProficiencies) add(f, record);
    for (int skill = 1; skill <= SkillFlags::kSkills; ++skill)
        bits.push_back({record + unitrecord::kSkillByte * 8 + SkillFlags::bitOfSkill(skill), 1});
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        const int slot = static_cast<int>(slotAt(k)) * 8;
        for (const BitField& f : {slotfield::kItem, slotfield::kUses, slotfield::kLockByte}) add(f, slot);
    }
    for (int k = 0; k < chartable::inventoryEntries(row(ally).inventoryKind); ++k) {
        const int entry = static_cast<int>(inventoryAt(k)) * 8;
        for (const BitField& f : {slotfield::kItem, slotfield::kUses}) add(f, entry);
    }
    growth::appendKnownBits(bits, static_cast<int>(growthAt(ally)) * 8);
    return bits;
}

}  // namespace

const Table& alliesTable() {
    static const Table t{
        .name = "allies",
        .count = chartable::kAllies,
        .firstNumber = 0,
        .layout = &layout,
        .restoreAll = {{chartable::kTableOffset, chartable::kBackupOffset, chartable::kTableBytes},
                       {chartable::kGrowthOffset, chartable::kGrowthBackupOffset,
                        chartable::kGrowthTableBytes}},
        .fields = fields(),
        .displayName = [](int number) { return nameAt(allyNames(), number); },
        .decode = &decode,
        .encode = &encode,
        .knownBits = &knownBits,
    };
    return t;
}

}  // namespace orvane::core::tables
