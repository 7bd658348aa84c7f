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

using chartable::kRecordInBlock;

const AllyRow& row(int ally) { return chartable::kRows[static_cast<std::size_t>(ally)]; }

// Offsets inside the joined record: the block, then the growth record.
std::size_t recordAt() { return kRecordInBlock; }
std::size_t slotAt(int k) {
    return recordAt() + unitrecord::kSlotsAt +
           static_cast<std::size_t>(k) * unitrecord::kSlotStride;
}
std::size_t inventoryAt(int k) {
    return recordAt() + chartable::kInventoryAt +
           static_cast<std::size_t>(k) * inventory::kEntryBytes;
}
std::size_t growthAt(int ally) { return static_cast<std::size_t>(row(ally).blockLength); }

std::vector<Region> layout(const Table&, int ally) {
    const AllyRow& r = row(ally);
    const std::uint64_t growth = chartable::growthOffset(r.growthIndex);
    return {{r.blockOffset(), r.blockOffset() - chartable::kBackupDistance,
             static_cast<std::size_t>(r.blockLength)},
            {growth, growth + chartable::kGrowthBackupDistance, growthfield::kBytes}};
}

// An ally decoded: its record, slots, inventory (the entries it has) and growth record.
struct Ally {
    CharacterValues unit;
    std::array<SlotEntry, unitrecord::kSlotCount> slots{};
    std::array<InventoryEntry, inventory::kMaxEntries> inventory{};
    int entries = inventory::kMaxEntries;
    GrowthValues growth;
    std::size_t growthAt = 0;  // where the growth record follows the block
};

// The ally's fields in the table's order, each bound to its decoded value.
void walk(FieldWalk& w, Ally& a) {
    w.at(static_cast<int>(recordAt()) * 8);
    unit::walkIdentity(w, a.unit);
    w(allydefs::kLevel, a.unit.level);
    w(allydefs::kExperience, a.unit.experience);
    w(allydefs::kPersonalHitPoints, a.unit.personalHitPoints);
    unit::walkModifiersSlotsAndHorse(w, a.unit);
    unit::walkProficienciesAndSkills(w, a.unit);
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        SlotEntry& s = a.slots[static_cast<std::size_t>(k)];
        w.at(static_cast<int>(slotAt(k)) * 8);
        w("slot", k + 1, unitdefs::kSlotItem, s.item);
        w("slot", k + 1, k == 0 ? allydefs::kFirstSlotUses : allydefs::kSlotUses, s.uses);
        w("slot", k + 1, allydefs::kLocked, s.locked);
    }
    for (int k = 0; k < inventory::kMaxEntries; ++k) {
        InventoryEntry& e = a.inventory[static_cast<std::size_t>(k)];
        w.at(static_cast<int>(inventoryAt(k)) * 8);
        if (k < a.entries) {
            w("inventory", k + 1, unitdefs::kSlotItem, e.item);
            w("inventory", k + 1, allydefs::kInventoryUses, e.uses);
        } else {
            w.absent("inventory", k + 1, unitdefs::kSlotItem);
            w.absent("inventory", k + 1, allydefs::kInventoryUses);
        }
    }
    w.at(static_cast<int>(a.growthAt) * 8);
    growth::walk(w, a.growth);
}

Ally read(int ally, std::span<const std::uint8_t> bytes) {
    Ally a;
    a.unit = decodeCharacter(bytes.subspan(recordAt()).first<unitrecord::kBytes>());
    for (int k = 0; k < unitrecord::kSlotCount; ++k)
        a.slots[static_cast<std::size_t>(k)] =
            decodeSlot(bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    a.entries = chartable::inventoryEntries(row(ally).inventoryKind);
    for (int k = 0; k < a.entries; ++k)
        a.inventory[static_cast<std::size_t>(k)] =
            decodeInventoryEntry(bytes.subspan(inventoryAt(k)).first<inventory::kEntryBytes>());
    a.growthAt = growthAt(ally);
    a.growth = decodeGrowth(bytes.subspan(a.growthAt).first<growthfield::kBytes>());
    return a;
}

void decode(const Table&, int ally, std::span<const std::uint8_t> bytes, Values& out) {
    Ally a = read(ally, bytes);
    FieldWalk w(out);
    walk(w, a);
}

void encode(const Table&, int ally, std::span<std::uint8_t> bytes, const Values& values) {
    Ally a = read(ally, bytes);
    FieldWalk w(values);
    walk(w, a);
    encodeCharacter(a.unit, bytes.subspan(recordAt()).first<unitrecord::kBytes>());
    for (int k = 0; k < unitrecord::kSlotCount; ++k)
        encodeSlot(a.slots[static_cast<std::size_t>(k)],
                   bytes.subspan(slotAt(k)).first<unitrecord::kSlotBytes>());
    for (int k = 0; k < a.entries; ++k)
        encodeInventoryEntry(a.inventory[static_cast<std::size_t>(k)],
                             bytes.subspan(inventoryAt(k)).first<inventory::kEntryBytes>());
    encodeGrowth(a.growth, bytes.subspan(growthAt(ally)).first<growthfield::kBytes>());
}

std::vector<BitField> knownBits(const Table&, int ally) {
    Ally a;
    a.entries = chartable::inventoryEntries(row(ally).inventoryKind);
    a.growthAt = growthAt(ally);
    std::vector<BitField> bits = fieldBits([&a](FieldWalk& w) { walk(w, a); });
    // The lock is a byte that holds 4, not a bit of its own.
    for (int k = 0; k < unitrecord::kSlotCount; ++k) {
        const BitField& lock = slotfield::kLockByte;
        bits.push_back({lock.start + static_cast<int>(slotAt(k)) * 8, lock.width});
    }
    return bits;
}

}  // namespace

const Table& alliesTable() {
    static const Table t{
        .name = "allies",
        .count = chartable::kAllies,
        .firstNumber = 0,
        .restoreAll = {{chartable::kTableOffset, chartable::kBackupOffset, chartable::kTableBytes},
                       {chartable::kGrowthOffset, chartable::kGrowthBackupOffset,
                        chartable::kGrowthTableBytes}},
        .fields = listFields([](FieldWalk& w) {
            Ally a;
            walk(w, a);
        }),
        .functions = {
            .layout = &layout,
            .displayName = [](const Table&, int number) { return nameAt(allyNames(), number); },
            .decode = &decode,
            .encode = &encode,
            .knownBits = &knownBits,
            .part = [](std::size_t run) -> std::pair<std::string, int> {
                // Bytes counted from the character record, as the page counts them.
                if (run == 0) return {"record", -static_cast<int>(recordAt())};
                return {"growth record", 0};
            }},
    };
    return t;
}

}  // namespace orvane::core::tables
