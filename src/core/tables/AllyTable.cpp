// The allies table as data: each ally's character record, its eight item slots, its inventory
// where it has one and its growth record, with the ranges of the ally page. A record is the
// ally's whole block followed by its growth record, so that restoring one copies what the
// page's "还原" copies and a diff sees every byte of the block.
#include "core/character/CharacterRecord.h"
#include "core/character/CharacterTable.h"
#include "core/lists/NameLists.h"
#include "core/tables/GrowthFields.h"
#include "core/tables/UnitFields.h"

namespace orvane::core::tables {
namespace {

namespace u = unitfield;
using chartable::kRecordInBlock;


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
    std::vector<Field> out;
    unit::appendIdentity(out);
    out.push_back({"level", 1, 30});
    out.push_back({"experience", 0, 99});
    out.push_back({"personal_hp", 0, 50});
    unit::appendModifiersSlotsAndHorse(out);
    unit::appendProficienciesAndSkills(out);
    for (int k = 1; k <= unitrecord::kSlotCount; ++k) {
        const std::string slot = "slot" + std::to_string(k);
        out.push_back({slot + "_item", 0, unit::lastEntry(itemNames()), &itemNames()});
        out.push_back({slot + "_uses", 0, k == 1 ? 255 : 101});  // only the first slot holds more
        out.push_back({slot + "_locked", 0, 1});
    }
    for (int k = 1; k <= inventory::kMaxEntries; ++k) {
        const std::string entry = "inventory" + std::to_string(k);
        out.push_back({entry + "_item", 0, unit::lastEntry(itemNames()), &itemNames()});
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
    Values out{v.nameIndex, v.portrait, v.classIndex, v.level, v.experience, v.personalHitPoints};
    unit::appendModifiersSlotsAndHorse(out, v);
    unit::appendProficienciesAndSkills(out, v);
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
    unit::takeModifiersSlotsAndHorse(v, values, kStrength);
    unit::takeProficienciesAndSkills(v, values, kProficiencies);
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
